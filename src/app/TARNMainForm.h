#pragma once
// The main window: ribbon, probability-paper chart, data tab and status bar. It keeps the current
// curve (the one selected in the chart) to which the parameter boxes and the curve commands apply.
//
// Every command is registered once by id with its flags (MainFormCommands.cpp); command groups live in
// their own source files (MainForm*.cpp), each defining the bodies of its commands declared here, and
// the ribbon (MainFormRibbon.cpp) places the commands' actions.
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/TarnDocument.h"
#include "chart/TarnChart.h"
#include "fitting/Bootstrap.h"
#include "fitting/MethodFit.h"
#include "statistics/GoodnessOfFit.h"
#include "statistics/MathLib.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

namespace tarn {

class TRibbon;
class TRibbonGroup;
class TColorBox;
class TCurveParamBoxes;
class TDocumentHistory;
class TBandPanel;
class TSeriesReviewPanel;
class TCommandRegistry;
struct TDesignInterval;
class TConfidenceBand;
class TFitSettingsPanel;
class TdlgRegion;
class TBandFollower;

// What a curve's bootstrap band runs: the core's input and settings, and the window's method they stand
// for.
struct TBandBootstrap {
    TBootstrapInput Input;
    TBootstrapSettings Settings;
    TFitMethod Method = TFitMethod::Optimise;
};

class TTARNMainForm : public QMainWindow {
    Q_OBJECT
  public:
    // Builds the window and runs the start-up sequence; `arguments` are the program's command-line
    // arguments without the program name (the first may name a document to open).
    explicit TTARNMainForm(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TTARNMainForm() override;

    // ---- state shared by the commands
    // The document the window works on (its content, file, unsaved changes and history); the window
    // owns it for its whole life, and the chart shows its content.
    TTarnDocument& Document() { return *FDocument; }
    const TTarnDocument& Document() const { return *FDocument; }
    TTarnChart* chart = nullptr;
    TCustomMatchLineSeries* _currentMatchLine = nullptr;
    // The settings' `tips` array itself (shared, so a refresh of the settings shows at once), or null.
    nlohmann::ordered_json* _tips = nullptr;
    nlohmann::ordered_json _titles = nlohmann::ordered_json::array();
    int _currentTipIndex = 0;
    TMatchLineType FMatchLineType = mltP3;

    // ---- documents
    // Opens the file as the window's document; false (after the warning) when it cannot be read.
    bool OpenFile(const QString& fileName);
    // Writes the document to the file; false (after an error message) when writing fails.
    bool SaveFile(const QString& fileName);
    // The file last opened or saved: "保存" writes it again, "另存为" offers it.
    QString CurrentFileName() const { return FDocument->FileName(); }
    // Saves to the current file, or asks for a name when there is none or `askForName`; false when
    // nothing was saved (cancelled or failed).
    bool SaveDocument(bool askForName);
    // Before unsaved changes would be lost: asks save / discard / cancel. True when the work may go on.
    bool MaybeSave();
    // The window title: the document's file name (or 未命名) and the mark of unsaved changes.
    void UpdateWindowTitle();
    // Marks the document (and so the window title) as changed or not.
    void SetDocumentModified(bool modified);

    // After a fit (finished or stopped): the status bar says how it went and the results panel shows
    // the curve's design values at the standard frequencies.
    void ShowFitResult(const TCustomMatchLineSeries& curve, bool stopped, double objective,
                       long long evaluations, double milliseconds);
    // After an estimation method gave the curve its parameters: the status bar names the method and the
    // goodness of fit, the results panel shows the design values.
    void ShowEstimateResult(const TCustomMatchLineSeries& curve, const QString& method,
                            const TGoodnessOfFit& fit);
    // The design values of the curve in the results panel (shown if hidden).
    void ShowDesignValues(const TCustomMatchLineSeries& curve);
    // The frequencies of the results panel, per cent.
    static const QList<double>& ResultFrequencies();
    // The status-bar text of the cursor readout.
    static QString ReadoutText(const TCursorReadout& readout);

    // ---- the ribbon and its commands (public so that tests and command files reach them)
    TRibbon* ribbon = nullptr;
    TRibbonGroup* grpNotice = nullptr;      // "提示"
    TRibbonGroup* grpCrossLookup = nullptr; // "互查"

    // tab "主菜单"
    QAction* actAddSourceSeries = nullptr;
    QComboBox* cbbMatchLineType = nullptr;
    QAction* actAddMatchLineFromParams = nullptr;
    QDoubleSpinBox* spAddEx = nullptr;
    QDoubleSpinBox* spAddCv = nullptr;
    QDoubleSpinBox* spAddCs_Cv = nullptr;
    QAction* actAddMatchLine = nullptr; // "添加" in the drop-down panel
    QMenu* mnuAddFromSource = nullptr;  // "从原始系列添加曲线"
    QAction* actDelete = nullptr;
    QAction* actCompareCurves = nullptr; // "比较曲线"
    QAction* actRegion = nullptr;        // "区域分析"
    QAction* actLandscape = nullptr;     // "拟合景观"
    QAction* actUndo = nullptr;          // "撤销(&Z)"
    QAction* actRedo = nullptr;          // "重做(&Y)"
    QMenu* mnuShowHide = nullptr;        // "显示/隐藏"
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actSave = nullptr;
    QAction* actSaveAs = nullptr;
    QAction* actSavePicture = nullptr;
    QAction* actPrint = nullptr;
    QAction* actReport = nullptr;         // never shown
    QAction* actDxf = nullptr;            // never shown
    QAction* actSelfTest = nullptr;       // never shown
    QAction* actBatchFrequency = nullptr; // never shown
    QAction* actFiveCurves = nullptr;     // never shown
    QAction* actNewVersion = nullptr;
    // tab "帮助"
    QAction* actHelpTopics = nullptr;
    QAction* actVisitWeb = nullptr;
    QAction* actSendMail = nullptr;
    QAction* actAbout = nullptr;
    QAction* actRegisterFileType = nullptr; // "关联 .hfrq 文件"
    // tab "频率曲线": the parameter boxes and the optimise settings are panels of their own (below)
    QAction* actCrossLookup = nullptr; // toggle "互查(&S)"
    QDoubleSpinBox* spXp = nullptr;    // "设计值"
    QSpinBox* spT = nullptr;           // "重现期"
    QLineEdit* edXp2T = nullptr;       // "->重现期"
    QLineEdit* edT2Xp = nullptr;       // "->设计值"
    QAction* actBatchLookup = nullptr; // caption button "多值批量互查"
    QAction* actOptimize = nullptr;    // "开始优化(&G)"
    QLineEdit* edT2Range = nullptr;    // "->置信区间" of the design value, when the curve shows a band
    // tab "编辑"
    QAction* actHide = nullptr;
    QAction* actSeriesReview = nullptr; // "序列审查": the panel of the same name
    TColorBox* cbSeriesColor = nullptr; // "颜色"
    QComboBox* cbbTitle = nullptr;      // "标题"

    // The parameter boxes of the current curve, and the settings of the optimise command.
    TCurveParamBoxes& ParamBoxes() { return *FParamBoxes; }
    TFitSettingsPanel& FitSettings() { return *FFitSettings; }
    // Group "置信区间": the band settings of the current curve.
    TBandPanel& BandPanel() { return *FBandPanel; }
    // Panel "序列审查": the review of an observed series before a fit.
    TSeriesReviewPanel& ReviewPanel() { return *FReviewPanel; }
    // "区域分析": the region view, made when first asked for and kept with its last analysis.
    TdlgRegion& RegionDialog();

    // ---- confidence bands
    // Gives the curve the band its settings ask for, from the points of the series it refers to: the
    // analytic band at once, a bootstrap band only when `runBootstrap` (it runs with the progress bar and
    // can be stopped; a stopped run leaves no band). A curve whose band is off loses its band. When the
    // band cannot be computed the curve has none, and the reason goes to a message box, or with `quiet`
    // to the status bar. True when the curve has the band it asks for.
    bool ComputeBand(TCustomMatchLineSeries& curve, bool runBootstrap, bool quiet);
    // The bootstrap a curve's band runs, with the window's method and the band's settings and a fixed
    // seed (the same curve, series and settings give the same band every time). Raises EInputError for a
    // curve without a series.
    TBandBootstrap BandBootstrapOf(const TCustomMatchLineSeries& curve);
    // Gives the curve the band of a finished bootstrap and says so in the status bar.
    void TakeBootstrapBand(TCustomMatchLineSeries& curve, const TBandBootstrap& run,
                           const TBootstrapResult& result);
    // Recomputes moved curves' bootstrap bands in the background.
    TBandFollower& BandFollower() { return *FBandFollower; }
    // The interval text of a design value, "下限 ~ 上限", with the level and method for a tooltip.
    static QString IntervalText(const TDesignInterval& d);
    // "90 % 置信区间，解析法 (n = 40)" or "... 自助法 (1000 次抽样，2 次失败)".
    static QString BandDescription(const TConfidenceBand& band);

    // ---- docking area and status bar
    QTabWidget* tabs = nullptr;
    QWidget* pageChart = nullptr;
    QWidget* pageData = nullptr;
    QTabWidget* dataLevels = nullptr;   // one tab per point series
    QWidget* pageBatchLookup = nullptr; // never shown
    QWidget* pnlProgress = nullptr;     // "优化进度"
    QLabel* lblProgress = nullptr;      // the caption of the run in progress
    QProgressBar* progressBar = nullptr;
    QLabel* lblVersion = nullptr;
    QToolButton* btnPrevTip = nullptr;
    QToolButton* btnNextTip = nullptr;
    QLabel* lblTip = nullptr;
    QLabel* lblReadout = nullptr;       // P, T and the design value under the mouse
    QDockWidget* dockResults = nullptr; // "设计值成果": design values after a fit
    QLabel* lblResultsCaption = nullptr;
    QTableWidget* tblResults = nullptr;

    static constexpr double Version = 2.0;
    static const QString ContextCurve;  // "频率曲线"
    static const QString ContextSeries; // "图表系列"

    // The selection handler of the chart.
    void ChartSelectionChanged(const TChartSelection& selection);
    // Rebuilds the data tab from the chart's point series.
    void RebuildDataTab();
    // Recomputes both cross-lookup results from the parameter boxes.
    void RefreshCrossLookup();

    // The window's commands by id, with their flags.
    TCommandRegistry& Commands() { return *FCommands; }

    // Runs a command or an event handler. A command reports the failures it expects itself; anything
    // that escapes it is unexpected: the command ends there, the log gets the reason, and the user a
    // message naming the command (`name`, an action's text) and the reason.
    void RunCommand(const std::function<void()>& command, const QString& name = QString());
    // The same for what the window does by itself at start-up (registering the document type, asking
    // for the add-in information), which works silently: a failure goes to the log only.
    static void RunQuietly(const std::function<void()>& command, const char* what);
    // Runs a command as above and records what it changed in the document as one step of the undo
    // history, named `text`; commands with the same non-zero merge key that follow each other make one
    // step.
    void RunRecorded(const QString& text, const std::function<void()>& command, int mergeKey = 0);
    TDocumentHistory& History() { return FDocument->History(); }

  public slots:
    // history
    void actUndoExecute();
    // The hidden diagnostic: both kernel sets on fixed curves, written to the log.
    void actSelfTestExecute();
    void actRedoExecute();
    // documents
    void actNewExecute();
    void actOpenExecute();
    void actSaveExecute();
    void actSaveAsExecute();
    // curve type and parameter boxes
    void cbbMatchLineTypeChange(int index);
    void spParamsChange();
    // series commands
    void actAddSourceSeriesExecute();
    void actAddMatchLineFromParamsExecute();
    void actAddMatchLineExecute();
    void mnuAddFromSourcePopup();
    void actDeleteExecute();
    void actCompareCurvesExecute();
    void actRegionExecute();
    void actLandscapeExecute();
    void actHideExecute();
    void actSeriesReviewExecute();
    void mnuShowHidePopup();
    void cbSeriesColorChange();
    void cbbTitleChange(const QString& text);
    // optimisation and cross-lookup
    void actOptimizeExecute();
    void actCrossLookupToggle(bool down);
    void spXpChange();
    void spTChange();
    void actBatchLookupExecute();
    // confidence bands
    void BandSettingsEdited();
    void actComputeBandExecute();
    // output, tips, help
    void actSavePictureExecute();
    void actPrintExecute();
    void actReportExecute();
    void actNewVersionExecute();
    void actHelpTopicsExecute();
    void actVisitWebExecute();
    void actSendMailExecute();
    void actAboutExecute();
    // "关联 .hfrq 文件": registers the document type with the desktop for this user, and says what it did.
    void actRegisterFileTypeExecute();
    void btnNextTipClick();
    void btnPrevTipClick();
    // Title suggestions of the title box from the settings (start-up and after the add-in exchange);
    // what the user typed stays.
    void LoadTitlesFromSettings();

    // Writes the curve's parameters into the boxes without touching the curve (after a selection
    // and after a fit), widening the Cv and Cs/Cv boxes where the curve lies outside their usual range.
    void ShowCurveParams(const TCustomMatchLineSeries& curve);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Makes every command's action and registers it with its flags and body (before the ribbon).
    void RegisterCommands();
    std::unique_ptr<TCommandRegistry> FCommands;
    void BuildRibbon();
    void BuildDocking();
    void BuildStatusBar();
    void StartUp(const QStringList& arguments);
    // Tips, title suggestions and version notice from the settings (start-up).
    void LoadTipsFromSettings();
    // Shows the first tip and starts the tip rotation (start-up, after the settings are read).
    void StartTips();
    // Starts the add-in information request (start-up).
    void RequestAddInInfo();
    // Writes the settings file (closing the window).
    void SaveSettingsAtClose();
    void BuildResultsPanel();
    std::unique_ptr<TTarnDocument> FDocument;
    int FContentListener = -1;
    TCurveParamBoxes* FParamBoxes = nullptr;
    // The window's part in the document: the undo and redo commands, the title and its mark of
    // changes, the selection and the data tab when undo, redo, new or open replace the content
    // (after the chart exists).
    void ConnectDocument();
    // Merge keys of the history: edits of the same kind on the same series.
    enum TMergeKind { MergeParams = 1, MergeTitle = 2 };
    int MergeKeyOfCurrent(TMergeKind kind) const;
    TFitSettingsPanel* FFitSettings = nullptr;
    TBandPanel* FBandPanel = nullptr;
    TSeriesReviewPanel* FReviewPanel = nullptr;
    TdlgRegion* FRegionDialog = nullptr;
    // After changes of the content: analytic bands that no longer belong to their curve are computed
    // again, once for a burst of changes.
    void QueueBandRefresh();
    void RefreshStaleBands();
    bool FBandRefreshQueued = false;
    TBandFollower* FBandFollower = nullptr;
};

} // namespace tarn
