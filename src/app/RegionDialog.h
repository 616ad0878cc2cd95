#pragma once
// "区域分析": regional frequency analysis of many stations by the index-flood method with L-moments,
// as tarn-cli region does it. The input is what the command takes (a long CSV station,label,value, a
// folder of station files, or a table of at-site summaries name,n,mean,t,t3,t4[,t5]); the options are
// the command's, read by its own parser, so the window has its defaults and its refusals; the sites
// are read and the region analysed by the command's library on a thread of their own, so the window
// stays responsive while the regions are simulated. The window shows the L-moment ratio diagram, the
// discordancy of every site, the heterogeneity and goodness-of-fit measures, the growth curve with its
// bounds on probability paper and the site quantiles; the charts go to pictures and paper as the
// main chart does.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <thread>

#include "cli/Region.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QCustomPlot;

namespace tarn {

class TRatioDiagram;
class TGrowthChart;

class TdlgRegion : public QDialog {
    Q_OBJECT
  public:
    explicit TdlgRegion(QWidget* parent = nullptr);
    // Waits for an analysis still running: its thread reads the dialog's job.
    ~TdlgRegion() override;

    // Takes `input` (a file or a folder) and starts its analysis with the options of the boxes.
    void Open(const QString& input);
    // Starts the analysis of the input in the box; false (with the reason shown) when the options are
    // refused or an analysis is running.
    bool Run();
    bool Running() const { return FWorker.joinable() && !FDone; }

    // The command line the boxes stand for, without the program name: "region INPUT --sims N ...".
    QStringList Arguments() const;
    // The last analysis: its options and run, or the reason it failed (then there is no run).
    const std::optional<cli::RegionRun>& Result() const { return FResult; }
    const cli::RegionOptions& ResultOptions() const { return FResultOptions; }
    const QString& Failure() const { return FFailure; }

    // The charts and tables.
    TRatioDiagram* Diagram() const { return FDiagram; }
    TGrowthChart* GrowthChart() const { return FGrowth; }
    QTableWidget* SitesTable() const { return FSites; }
    QTableWidget* HeterogeneityTable() const { return FHeterogeneity; }
    QTableWidget* FitTable() const { return FFit; }
    QTableWidget* GrowthTable() const { return FGrowthTable; }
    QTableWidget* SiteQuantileTable() const { return FSiteQuantiles; }
    // The chart in front ("L-矩比图" or "增长曲线"): the one pictures and printing take.
    QCustomPlot* CurrentChart() const;

    // Columns of the site table.
    enum TSiteColumn { scName, scN, scMean, scT, scT3, scT4, scT5, scD, scDiscordant, SiteColumnCount };
    // Columns of the goodness-of-fit table.
    enum TFitColumn { fcDist, fcT4, fcZ, fcAcceptable, fcUsed, FitColumnCount };

  public slots:
    void SavePicture();
    void Print();

  signals:
    // An analysis has ended, with a run or a failure.
    void Finished();

  private:
    struct TJob;
    void Build();
    void BrowseFile();
    void BrowseFolder();
    void StartJob(cli::RegionOptions options);
    void JobDone();
    void ShowTheory();
    void ShowResult();
    void ClearResult();
    void SetBusy(bool busy);

    QLineEdit* FInput = nullptr;
    QComboBox* FDist = nullptr;
    QSpinBox* FSims = nullptr;
    QLineEdit* FSeed = nullptr;
    QDoubleSpinBox* FLevel = nullptr;
    QDoubleSpinBox* FCorrelation = nullptr;
    QLineEdit* FSitesFilter = nullptr;
    QPushButton* FRun = nullptr;
    QPushButton* FBrowseFile = nullptr;
    QPushButton* FBrowseFolder = nullptr;
    QPushButton* FPicture = nullptr;
    QPushButton* FPrint = nullptr;
    QProgressBar* FProgress = nullptr;
    QLabel* FSummary = nullptr;
    QLabel* FProblems = nullptr;
    QTabWidget* FCharts = nullptr;
    QTabWidget* FTables = nullptr;
    TRatioDiagram* FDiagram = nullptr;
    TGrowthChart* FGrowth = nullptr;
    QTableWidget* FSites = nullptr;
    QLabel* FSitesNote = nullptr;
    QTableWidget* FHeterogeneity = nullptr;
    QLabel* FHeterogeneityNote = nullptr;
    QTableWidget* FFit = nullptr;
    QLabel* FFitNote = nullptr;
    QTableWidget* FGrowthTable = nullptr;
    QLabel* FGrowthNote = nullptr;
    QTableWidget* FSiteQuantiles = nullptr;

    std::thread FWorker;
    std::shared_ptr<TJob> FJob;
    bool FDone = true;
    std::optional<cli::RegionRun> FResult;
    cli::RegionOptions FResultOptions;
    QString FFailure;
};

} // namespace tarn
