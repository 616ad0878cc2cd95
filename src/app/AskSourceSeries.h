#pragma once
// The dialog in which the user enters an observed series: values with their years, optionally surveyed
// (historical) groups with their survey periods. "经验频率计算(&P)" computes the empirical frequency of
// every value and the sample statistics; the user may then change the fitting weight of each value; OK
// writes the series as entered, with the weights, into the typed value the dialog was given.
//
// Entry sheet: row 0 holds the headings, data start at row 1; columns "年份", "系列*", "考证期(年)",
// "考证系列点子数目". Result grid: "序号", "年份", "系列", "经验频率(%)", "权重", "组"; only "权重"
// can be edited.
//
// A cell that does not convert, or survey rows that break the data model, never fail silently: the
// reason and the cell are shown in the dialog, what was typed stays, and OK does not close.
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "series/SourceSeries.h"
#include "statistics/EmpiricalFrequency.h"
#include "statistics/MathLib.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarn {

class TPasteTable;

class TdlgAskSourceSeries : public QDialog {
    Q_OBJECT
  public:
    static constexpr int SheetColumns = 5;
    enum TResultColumn { rcSerial, rcLabel, rcValue, rcP, rcWeight, rcGroup, rcCount };

    explicit TdlgAskSourceSeries(QWidget* parent = nullptr);

    // Keeps the series to write on OK; takes the curve type (marking the input modified when it differs
    // from the dialog's) and the plotting position and sample treatment of the series.
    void SetRefSeries(TSourceSeries& series, TMatchLineType type);
    void SetModified(bool Value) { FModified = Value; }
    bool Modified() const { return FModified; }
    TMatchLineType MatchLineType() const { return FMatchLineType; }
    TPlottingPosition PlottingPosition() const { return FPlottingPosition; }
    TSampleTreatment SampleTreatment() const { return FSampleTreatment; }

    // "经验频率计算(&P)". Returns false, shows the reason and leaves the results as they were when the
    // sheet cannot be computed.
    bool Calculate();
    // The series the sheet holds: the survey rows and the values, blank rows passed over, converted
    // from their text (a year without a value is refused). Returns false and shows the cell and the reason
    // when a cell does not convert.
    bool ReadSheet(TObservedSeries& series);
    // "导入CSV(&I)…": reads the file with tarn-cli's CSV reader and puts its labels and values in the sheet
    // in place of those it held (the survey columns stay). A file the reader refuses changes nothing
    // and shows its message with the line. Returns whether the sheet took the file.
    bool ImportCsv(const QString& file);
    // The reason shown for the last failure, empty after a computation that succeeded.
    QString ErrorText() const;

    // Shows the dialog with the caption for the series and the curve type; returns 1 (OK: the series
    // and the type chosen are written) or 2 (Cancel: both are left as they were).
    static int Execute(TSourceSeries& series, TMatchLineType& type, const QString& caption,
                       QWidget* parent = nullptr);
    // Tests install a hook that drives the dialog instead of running a modal loop; it returns the
    // modal result (QDialog::Accepted / Rejected).
    using TShowModalHook = std::function<int(TdlgAskSourceSeries& dialog)>;
    static void SetShowModalHook(TShowModalHook hook);

    TPasteTable* Sheet() const { return FSheet; }
    QTableWidget* Grid() const { return FGrid; }

    QLineEdit* edTitle = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnCalc = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QComboBox* cbbMatchLineType = nullptr;
    QComboBox* cbbPlottingPosition = nullptr; // the empirical-frequency formula, Weibull first
    QComboBox* cbbSampleTreatment = nullptr;  // the treatment of the surveyed groups, unified first
    QLineEdit* edEx = nullptr;
    QLineEdit* edCv = nullptr;
    QLineEdit* edCs = nullptr;
    QLabel* lblError = nullptr;
    QLabel* lblPasteInfo = nullptr;

  public slots:
    // OK: computes first when the input changed, commits an open weight edit, checks the weights and
    // writes the series; stays open when any of that fails.
    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ShowError(const QString& text, int sheetRow = -1, int sheetColumn = -1,
                   QTableWidget* table = nullptr);
    void FillGrid(const TEmpiricalFrequencyResult& result);
    bool ReadWeights(std::vector<double>& weights);
    void WriteOutput(std::vector<double> weights);

    TSourceSeries* FSeries = nullptr;
    bool FModified = false;
    TMatchLineType FMatchLineType = mltNormal;
    // The series of the last computation and the type its statistics were computed for.
    TObservedSeries FObserved;
    TMatchLineType FStatisticsType = mltNormal;
    TPlottingPosition FPlottingPosition = TPlottingPosition::Weibull;
    TSampleTreatment FSampleTreatment = TSampleTreatment::Unified;
    TPasteTable* FSheet = nullptr;
    QTableWidget* FGrid = nullptr;
    bool FFilling = false;
};

} // namespace tarn
