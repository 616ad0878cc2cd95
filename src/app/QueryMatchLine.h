#pragma once
// The batch lookup of a curve: a small sheet that turns a column of exceedance frequencies (per cent)
// into design values and a column of design values into frequencies, for the curve whose type and
// parameters the dialog was opened with.
//
// Sheet layout: row 0 holds the headings; columns 0 ("频率(%)*") and 2 ("设计值*") are inputs, columns
// 1 ("->设计值") and 3 ("->频率(%)") their results, and with a confidence band columns 4 and 5 the limits
// of the design values of column 1.
#include <QDialog>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "statistics/ConfidenceBand.h"
#include "statistics/MathLib.h"

class QLineEdit;
class QPushButton;
class QLabel;
class QTableWidget;

namespace tarn {

class TdlgQueryMatchLine : public QDialog {
    Q_OBJECT
  public:
    static constexpr int SheetColumns = 4;
    // Columns 4 and 5 ("->下限", "->上限"): the confidence limits of the design values of column 1, shown
    // when the dialog is given the curve's band.
    static constexpr int LimitColumns = 2;
    static constexpr int SheetRows = 200;

    explicit TdlgQueryMatchLine(QWidget* parent = nullptr);

    // Keeps the object and reads `Ex`, `Cv`, `Cs_Cv` and `MatchLineType` from it; the three numbers are
    // shown in the read-only boxes. An unknown curve-type name gives the Pearson type III curve.
    void SetRefProperties(nlohmann::ordered_json& _prop);

    // The confidence band of the curve (computed for the same parameters): the limit columns appear and
    // the calculation fills them.
    void SetBand(const TConfidenceBand& band);

    // "进行计算(&P)": fills the result columns. A cell of an input column that is not a number stops
    // the calculation there (a bad frequency also skips the design-value column); a curve function
    // that fails for a row empties that row's result cell.
    void Calculate();

    // Fills the sheet with the headings and the 13 default frequencies, all else empty.
    void LoadDefaultSheet();

    QTableWidget* Sheet() const { return FSheet; }
    // What the last calculation could not read (row and text of each cell), or empty.
    QString Report() const;
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    bool Modified() const { return FModified; }

    QLineEdit* edEx = nullptr;
    QLineEdit* edCv = nullptr;
    QLineEdit* edCs_Cv = nullptr;
    QPushButton* btnCalc = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Shows the dialog modally; returns the modal result. Tests install a hook that drives the dialog
    // and returns a result instead of running a modal loop.
    int ShowModal();
    using TShowModalHook = std::function<int(TdlgQueryMatchLine& dialog)>;
    static void SetShowModalHook(TShowModalHook hook);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Rows 1 .. n before the first blank cell of the column (blanks around the text ignored).
    int FilledRows(int column) const;
    void PasteFromClipboard();
    void ClearSelectedCells();

    nlohmann::ordered_json* _so = nullptr;
    bool FModified = false;
    double FEx = 0, FCv = 0, FCs_Cv = 0;
    TMatchLineType FMatchLineType = mltP3;
    std::optional<TConfidenceBand> FBand;
    QTableWidget* FSheet = nullptr;
    QLabel* lblReport = nullptr;
};

} // namespace tarn
