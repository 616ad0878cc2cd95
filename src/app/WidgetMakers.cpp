/*
 * Makes widgets with their settings already applied, and sizes table rows and columns to their
 * captions. Each maker hands its new object to the given owner or parent, which deletes it; with a
 * null one the caller has to.
 */
#include "app/WidgetMakers.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>

namespace tarn {

QAction* MakeAction(QObject* owner, const QString& text, const QIcon& icon, const QString& hint) {
    auto* action = new QAction(icon, text, owner);
    if (!hint.isEmpty())
        action->setToolTip(hint);
    return action;
}

QLabel* Separator(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(
        QStringLiteral("background:#dde8f5; color:#15428b; font-weight:bold; padding:2px 4px;"));
    return label;
}

QSpinBox* IntBox(int minimum, int maximum, int value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    // The range must come before the value, which is clamped to it: under the default 0 to 99, a
    // value of 500 would become 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setAccelerated(true);
    return box;
}

QLineEdit* ResultBox(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setMinimumWidth(90);
    return edit;
}

void FitHeadingRow(QTableWidget* sheet, int row) {
    int needed = sheet->rowHeight(row);
    for (int c = 0; c < sheet->columnCount(); ++c) {
        const QTableWidgetItem* item = sheet->item(row, c);
        if (!item || sheet->isColumnHidden(c))
            continue;
        // At least 1, as a column narrower than the margins would give a negative width.
        const int width = std::max(1, sheet->columnWidth(c) - 8); // the cell's margins
        const QRect text =
            QFontMetrics(item->font())
                .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignCenter, item->text());
        needed = std::max(needed, text.height() + 8);
    }
    sheet->setRowHeight(row, needed);
}

// `widths` must hold `count` entries. The gain is measured against them and not against the
// present columns, so a second call widens the table again.
void FitColumnsToHeader(QTableWidget* table, const int* widths, int count) {
    int gained = 0;
    for (int c = 0; c < count; ++c) {
        const int width = std::max(widths[c], table->horizontalHeader()->sectionSizeHint(c));
        table->setColumnWidth(c, width);
        // Widths 60 and 80 with captions needing 75 and 50 give columns of 75 and 80, a gain of
        // 15.
        gained += width - widths[c];
    }
    if (gained > 0)
        table->setFixedWidth(table->width() + gained);
}

} // namespace tarn
