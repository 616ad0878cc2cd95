/*
 * Fits each curve type by each method that takes it and lists the results in a sortable table, one
 * row per combination, failures included. Run fills the table and FFits side by side; every row
 * carries its index into FFits, because sorting moves rows but not fits. Selecting a row decides
 * whether the add button is enabled, and choosing one copies its fit to FChosen and accepts the
 * dialog. Run has to be called before showing the dialog, as the constructor leaves the table
 * empty.
 */
#include "app/CompareCurvesDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/InterfaceLanguage.h"
#include "app/SeriesSample.h"
#include "app/TableCopy.h"
#include "series/SourcePointSeries.h"
#include "solvers/RegisterSolvers.h"

namespace tarn {

namespace {

// In the order of the headings 1%, 0.1% and 0.01%; Run pairs them with the columns by position.
constexpr double DesignP[] = {0.01, 0.001, 0.0001};

// A number cell that sorts by its value. A cell without a number sorts as the worst value of its column
// (the largest, or the smallest where bigger is better), so rows that could not be fitted fall to the end
// of a sort best first.
class TNumberCell : public QTableWidgetItem {
  public:
    TNumberCell(std::optional<double> value, int decimals, bool biggerIsBetter = false)
        : QTableWidgetItem(value ? QString::number(*value, 'f', decimals) : QString()),
          FValue(value ? *value
                       : (biggerIsBetter ? -std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::infinity())) {
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setFlags(flags() & ~Qt::ItemIsEditable);
    }
    // Comparing the texts would put "10.00" before "9.00". The stored value also has more digits
    // than the cell shows, so rows that look equal can still have an order.
    bool operator<(const QTableWidgetItem& other) const override {
        if (const auto* cell = dynamic_cast<const TNumberCell*>(&other))
            return FValue < cell->FValue;
        return QTableWidgetItem::operator<(other);
    }

  private:
    double FValue;
};

QTableWidgetItem* TextCell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// An exception, a result that is not finite or one of 1e30 and more in magnitude all end as no
// value, so one impossible design value blanks its cell and the rest of the row remains.
std::optional<double> DesignValue(const TMethodFit& fit, double P) {
    try {
        const double Xp = MatchLineP2Xp(fit.Type, P, fit.Params.Ex, fit.Params.Cv, fit.Params.Cs_Cv);
        if (std::isfinite(Xp) && std::fabs(Xp) < 1e30)
            return Xp;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The hook lives in a function so that it is constructed at its first use, whatever the order in
// which static objects are initialised.
TdlgCompareCurves::TShowModalHook& ShowModalHook() {
    static TdlgCompareCurves::TShowModalHook hook;
    return hook;
}

} // namespace

void TdlgCompareCurves::SetShowModalHook(TShowModalHook hook) {
    ShowModalHook() = std::move(hook);
}

// A hook replaces exec() and its result is returned as the dialog's; setting an empty hook brings
// exec() back.
int TdlgCompareCurves::ShowModal() {
    return ShowModalHook() ? ShowModalHook()(*this) : exec();
}

TdlgCompareCurves::TdlgCompareCurves(const TSourcePointSeries& points, const QString& seriesName,
                                     QWidget* parent)
    : QDialog(parent), FPoints(points) {
    setObjectName(QStringLiteral("dlgCompareCurves"));
    setWindowTitle(tr("比较曲线 - %1").arg(seriesName));
    resize(1100, 640);
    auto* layout = new QVBoxLayout(this);
    FNote = new QLabel(this);
    FNote->setWordWrap(true);
    layout->addWidget(FNote);
    FTable = new QTableWidget(0, ColumnCount, this);
    FTable->setObjectName(QStringLiteral("tblCompare"));
    FTable->setHorizontalHeaderLabels({tr("线型"), tr("方法"), QStringLiteral("Ex"), QStringLiteral("Cv"),
                                       QStringLiteral("Cs/Cv"), QStringLiteral("1%"), QStringLiteral("0.1%"),
                                       QStringLiteral("0.01%"), QStringLiteral("PPCC"), QStringLiteral("KS"),
                                       QStringLiteral("AD"), QStringLiteral("AIC"), QStringLiteral("BIC"),
                                       QStringLiteral("OLS"), tr("说明")});
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTable->verticalHeader()->setVisible(false);
    FTable->horizontalHeader()->setStretchLastSection(true);
    EnableBlockCopy(FTable);
    layout->addWidget(FTable, 1);

    auto* buttons = new QDialogButtonBox(this);
    FAdd = buttons->addButton(tr("添加曲线(&A)"), QDialogButtonBox::AcceptRole);
    FAdd->setObjectName(QStringLiteral("btnAddCurve"));
    FCopy = buttons->addButton(tr("复制表格(&C)"), QDialogButtonBox::ActionRole);
    buttons->addButton(tr("关闭"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // The button box's accepted signal is left unconnected, so the dialog is accepted only through
    // ChooseCurrentRow, which refuses a row without a fit and keeps the dialog open.
    connect(FAdd, &QPushButton::clicked, this, [this] { ChooseCurrentRow(); });
    connect(FCopy, &QPushButton::clicked, this, [this] {
        // The whole table with its headings, so that the columns say what they hold in a spreadsheet.
        FTable->selectAll();
        CopySelectedCells(FTable, true);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FTable, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(FTable, &QTableWidget::cellDoubleClicked, this, [this] { ChooseCurrentRow(); });
    UpdateButtons();
}

bool TdlgCompareCurves::Run(std::optional<std::uint64_t> seed) {
    RegisterSolvers();
    // With sorting on, setting a cell of the sort column could move the row at once, and the
    // following setItem calls would write into a different row. Sorting returns after the last row
    // is complete.
    FTable->setSortingEnabled(false);
    FTable->setRowCount(0);
    FFits.clear();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    int fitted = 0;
    for (int t = 0; t < MatchLineTypeCount; ++t) {
        const auto type = static_cast<TMatchLineType>(t);
        // The statistics of the series for the type: the start of the optimiser and the moments.
        std::optional<TEmpiricalFrequencyResult> sample;
        QString sampleFailure;
        try {
            // Computed once per type and shared by its methods. If it fails, each of these methods
            // still gets a row, with this failure as its reason.
            sample = SampleOfPoints(FPoints, type);
        } catch (const std::exception& e) {
            sampleFailure = QString::fromUtf8(e.what());
        }
        for (const TFitMethod method : AllFitMethods) {
            if (!FitMethodTakesType(method, type))
                continue; // the expected moments fit the two Pearson types only
            std::optional<TMethodFit> fit;
            QString reason = sampleFailure;
            if (sample) {
                try {
                    TFitChoices choices;
                    choices.Type = type;
                    choices.Seed = seed;
                    fit = FitByMethod(*sample, method, choices);
                    // Reached only when FitByMethod did not throw, so the count covers the
                    // successful fits alone.
                    ++fitted;
                } catch (const std::exception& e) {
                    reason = QString::fromUtf8(e.what());
                }
            }
            const int row = FTable->rowCount();
            FTable->insertRow(row);
            auto* typeCell = TextCell(CurveTypeText(type));
            // The size before the push_back at the end of this pass is the index this row's fit
            // will get.
            typeCell->setData(Qt::UserRole, static_cast<int>(FFits.size()));
            FTable->setItem(row, colType, typeCell);
            FTable->setItem(row, colMethod, TextCell(FitMethodText(method)));
            if (fit) {
                FTable->setItem(row, colEx, new TNumberCell(fit->Params.Ex, 2));
                FTable->setItem(row, colCv, new TNumberCell(fit->Params.Cv, 3));
                // Normal, log-normal and Gumbel curves have no Cs/Cv of their own.
                FTable->setItem(row, colCs_Cv,
                                new TNumberCell(MatchLineUsesSkew(type)
                                                    ? std::optional<double>(fit->Params.Cs_Cv)
                                                    : std::nullopt,
                                                2));
                const int designColumns[] = {colX1, colX01, colX001};
                for (int k = 0; k < 3; ++k)
                    FTable->setItem(row, designColumns[k], new TNumberCell(DesignValue(*fit, DesignP[k]), 2));
                FTable->setItem(row, colPpcc, new TNumberCell(fit->Fit.Ppcc, 4, true));
                FTable->setItem(row, colKs, new TNumberCell(fit->Fit.KS, 4));
                FTable->setItem(row, colAd, new TNumberCell(fit->Fit.AD, 3));
                FTable->setItem(row, colAic, new TNumberCell(fit->Fit.AIC, 2));
                FTable->setItem(row, colBic, new TNumberCell(fit->Fit.BIC, 2));
                FTable->setItem(row, colOls, new TNumberCell(fit->Fit.Ols, 2));
                // A blank measure says why it is blank: most often the curve's lower bound lies above
                // the smallest flood, which gives that flood a probability (or density) of 0.
                // Measures missing for the same reason (AIC and BIC share the likelihood's) are named
                // together.
                QStringList reasons;
                // Runs parallel to reasons: names[k] holds the measures missing for reasons[k]. If
                // AIC and BIC both give the text R, the lists are {R} and {{AIC, BIC}}, and the
                // row reads "AIC, BIC: R".
                QList<QStringList> names;
                const struct {
                    int Column;
                    const char* Key;
                    const char* Name;
                } measures[] = {{colPpcc, "ppcc", "PPCC"}, {colKs, "ks", "KS"},    {colAd, "ad", "AD"},
                                {colAic, "aic", "AIC"},    {colBic, "bic", "BIC"}, {colOls, "ols", "OLS"}};
                for (const auto& m : measures) {
                    const auto missing = fit->Fit.Missing.find(m.Key);
                    if (missing == fit->Fit.Missing.end())
                        continue;
                    const QString reason = QString::fromStdString(missing->second);
                    // item() returns null for a cell that was never set, so the cells of all six
                    // measures must be in place before this loop.
                    FTable->item(row, m.Column)->setToolTip(reason);
                    const qsizetype k = reasons.indexOf(reason);
                    if (k < 0) {
                        reasons << reason;
                        names << QStringList{QString::fromLatin1(m.Name)};
                    } else {
                        names[k] << QString::fromLatin1(m.Name);
                    }
                }
                QStringList why;
                for (qsizetype k = 0; k < reasons.size(); ++k)
                    why << names[k].join(QStringLiteral(", ")) + QStringLiteral(": ") + reasons[k];
                FTable->setItem(row, colReason,
                                TextCell(why.isEmpty()
                                             ? QString()
                                             : tr("无值 - %1").arg(why.join(QStringLiteral("; ")))));
            } else {
                // Covers every column between the method and the reason, so these must stay
                // contiguous. PPCC alone gets the flag for bigger is better, which keeps failed
                // rows at the end of the descending sort below.
                for (int c = colEx; c < colReason; ++c)
                    FTable->setItem(row, c, new TNumberCell(std::nullopt, 0, c == colPpcc));
                FTable->setItem(row, colReason, TextCell(tr("无法拟合：%1").arg(reason)));
            }
            // Failed combinations are stored as empty entries; leaving them out would shift the
            // indices of the rows that follow.
            FFits.push_back(std::move(fit));
        }
    }
    QGuiApplication::restoreOverrideCursor();
    FTable->setSortingEnabled(true);
    // Descending, because a larger PPCC is better. The selection of row 0 comes after the sort and
    // therefore lands on the best fit by this measure.
    FTable->sortByColumn(colPpcc, Qt::DescendingOrder);
    FTable->resizeColumnsToContents();
    FNote->setText(tr("%1种线型 × %2种方法，%3个组合得到曲线。点击列标题排序；选中一行后“添加曲线”把它"
                      "加到图中，与本系列关联。")
                       .arg(MatchLineTypeCount)
                       .arg(std::size(AllFitMethods))
                       .arg(fitted));
    if (FTable->rowCount() > 0)
        FTable->selectRow(0);
    // Needed for an empty table as well, where no selection change would trigger it.
    UpdateButtons();
    // False means that no combination could be fitted; the table then still shows the reasons.
    return fitted > 0;
}

void TdlgCompareCurves::UpdateButtons() {
    const int row = FTable->currentRow();
    bool usable = false;
    if (row >= 0 && FTable->item(row, colType)) {
        // The row number says nothing about the fit after sorting, so the index stored in the type
        // cell is used. A failed row can be selected, but its empty entry keeps the button
        // disabled.
        const int index = FTable->item(row, colType)->data(Qt::UserRole).toInt();
        usable = index >= 0 && index < static_cast<int>(FFits.size()) && FFits[index].has_value();
    }
    FAdd->setEnabled(usable);
}

void TdlgCompareCurves::ChooseCurrentRow() {
    const int row = FTable->currentRow();
    if (row < 0 || !FTable->item(row, colType))
        return;
    const int index = FTable->item(row, colType)->data(Qt::UserRole).toInt();
    // The button's state does not cover this: a double click arrives here directly, also on a row
    // that failed.
    if (index < 0 || index >= static_cast<int>(FFits.size()) || !FFits[index])
        return;
    // Stored before accept() ends the dialog, so the choice is ready when ShowModal returns.
    FChosen = FFits[index];
    accept();
}

} // namespace tarn
