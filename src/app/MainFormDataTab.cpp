// The data tab: one read-only table per observed series, rebuilt each time the tab is shown so
// that it always reflects the chart.
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

#include "app/InterfaceLanguage.h"
#include "app/TARNMainForm.h"
#include "app/TableCopy.h"

namespace tarn {

namespace {

// The value goes in as a variant under the display role, so an int or double stays a number in the
// item instead of becoming text. Leaving ItemIsEditable out of the flags makes the cell read-only
// yet still selectable.
QTableWidgetItem* Cell(const QVariant& value) {
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, value);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Copies the series into a new table owned by parent, one row per point. Labels, Y values and P
// values are read at the same index, so each must hold at least Count() entries. P values are
// fractions: 0.05 is shown as "5.00".
QWidget* PointTable(const TSourcePointSeries& series, QWidget* parent) {
    auto* table = new QTableWidget(int(series.Count()), 4, parent);
    table->setHorizontalHeaderLabels({QCoreApplication::translate("tarn::MainFormDataTab", "序号"),
                                      SheetColumnText(scLabel),
                                      QCoreApplication::translate("tarn::MainFormDataTab", "流量"),
                                      QCoreApplication::translate("tarn::MainFormDataTab", "频率(%)")});
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(22);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    // With sorting on, setItem could move a row while it is being filled, and the remaining cells
    // would land in the wrong one.
    table->setSortingEnabled(false);
    table->horizontalHeader()->setSectionsMovable(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setDefaultSectionSize(110);
    // A caption longer than the column (the English ones) widens it.
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, std::max(110, table->horizontalHeader()->sectionSizeHint(c)));
    for (std::size_t i = 0; i < series.Count(); ++i) {
        const int row = int(i);
        table->setItem(row, 0, Cell(row + 1));
        auto* label = Cell(QString::fromStdString(series.Labels()[i]));
        // Overrides the right alignment that Cell gives, which suits numbers but not text.
        label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setItem(row, 1, label);
        table->setItem(row, 2, Cell(series.YValues()[i]));
        // Every frequency with the same two decimals, as a frequency table is printed.
        table->setItem(row, 3, Cell(QString::number(series.PValues()[i] * 100.0, 'f', 2)));
    }
    EnableBlockCopy(table);
    return table;
}

} // namespace

void TTARNMainForm::RebuildDataTab() {
    // removeTab only detaches the page, so its pointer is taken first and the page deleted
    // afterwards. Index 0 is used throughout because the remaining tabs shift down.
    while (dataLevels->count() > 0) {
        QWidget* page = dataLevels->widget(0);
        dataLevels->removeTab(0);
        delete page;
    }
    for (const TSourcePointSeries* series : Document().Content().SourceSeries()) {
        // A title of nothing but spaces counts as empty and falls back to the name.
        QString caption = QString::fromStdString(series->Title()).trimmed();
        if (caption.isEmpty())
            caption = QString::fromStdString(series->Name());
        // The tab widget takes ownership of the table until the next rebuild deletes it.
        dataLevels->addTab(PointTable(*series, dataLevels), caption);
    }
}

} // namespace tarn
