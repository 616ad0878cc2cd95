#pragma once
// "比较曲线": every curve type fitted by every method to one observed series of the chart, one row each
// with the parameters, the 1 %, 0.1 % and 0.01 % design values and the goodness of fit. Columns sort by
// a click on their header (PPCC, best first, to begin with); the table copies as tab-separated text;
// "添加曲线" adds the chosen row's curve to the chart, linked to the series. A combination that cannot
// be fitted keeps its row, with the reason and no numbers.
#include <QDialog>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <vector>

#include "fitting/MethodFit.h"

class QLabel;
class QPushButton;

namespace tarn {

class TSourcePointSeries;

class TdlgCompareCurves : public QDialog {
    Q_OBJECT
  public:
    TdlgCompareCurves(const TSourcePointSeries& points, const QString& seriesName, QWidget* parent = nullptr);

    // Fits every type by every method (the optimiser's runs seeded when a seed is given) and fills the
    // table. False, with the reason shown, when the series itself cannot be used.
    bool Run(std::optional<std::uint64_t> seed = {});

    // exec(), or the hook tests install to answer without a modal loop.
    int ShowModal();
    using TShowModalHook = std::function<int(TdlgCompareCurves&)>;
    static void SetShowModalHook(TShowModalHook hook);

    QTableWidget* Table() const { return FTable; }
    // Chooses the fit of a row of the table as "添加曲线" does.
    void ChooseRow(int row) {
        FTable->setCurrentCell(row, 0);
        ChooseCurrentRow();
    }
    // The fit of the row chosen when the dialog was accepted with "添加曲线".
    const std::optional<TMethodFit>& Chosen() const { return FChosen; }

    // Column of each measure.
    enum TColumn {
        colType,
        colMethod,
        colEx,
        colCv,
        colCs_Cv,
        colX1,
        colX01,
        colX001,
        colPpcc,
        colKs,
        colAd,
        colAic,
        colBic,
        colOls,
        colReason,
        ColumnCount
    };

  private:
    void ChooseCurrentRow();
    void UpdateButtons();

    const TSourcePointSeries& FPoints;
    QTableWidget* FTable;
    QLabel* FNote;
    QPushButton* FAdd;
    QPushButton* FCopy;
    std::vector<std::optional<TMethodFit>> FFits; // by the index stored in each row's first cell
    std::optional<TMethodFit> FChosen;
};

} // namespace tarn
