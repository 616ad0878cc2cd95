/*
 * Lets the user run the command line's regional frequency analysis from a window and shows its
 * outcome as two charts and a set of tables. The boxes are turned into the words of a command line
 * and read by the command's own parser, so window and command take their options the same way. The
 * parsed options go to a worker thread in a shared job; a queued call brings the window's thread
 * back to join the worker, take the result and fill the views. The result and the options it was
 * computed with are kept together, because the boxes may change afterwards. A failure, in parsing
 * or in the run, clears the views and leaves its reason in the problems label, and both ways end
 * with the Finished signal.
 */
#include "app/RegionDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/ChartExport.h"
#include "app/Prompter.h"
#include "app/TableCopy.h"
#include "chart/GrowthChart.h"
#include "chart/RatioDiagram.h"
#include "regional/Distributions.h"
#include "statistics/MathLib.h"

namespace tarn {

// The analysis handed to the worker thread: it reads only the options and writes only the outcome;
// the dialog reads the outcome once the thread has said it is done.
struct TdlgRegion::TJob {
    // Filled before the thread starts and not changed by it, so the window's thread may go on
    // reading it while the analysis runs.
    cli::RegionOptions Options;
    // Stays empty when reading the sites or the analysis throws; JobDone takes an empty value as
    // failure and then shows Error.
    std::optional<cli::RegionRun> Run;
    std::string Error;
};

namespace {

// NaN and infinities become "-", so a value that could not be computed still gives a readable
// cell; Fixed(1.23456, 2) gives "1.23".
QString Fixed(double v, int decimals) {
    return std::isfinite(v) ? QString::number(v, 'f', decimals) : QStringLiteral("-");
}

// The flags leave out Qt::ItemIsEditable, so the cell can be selected and copied but not typed
// into. The caller hands the new item to a table with setItem, and the table then owns it.
QTableWidgetItem* TextCell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// A number as the command prints it, the value itself kept for sorting and for the tests.
QTableWidgetItem* NumberCell(double v, int decimals) {
    auto* item = TextCell(Fixed(v, decimals));
    // The unrounded value goes under UserRole even when the text is "-", so a reader of the data
    // must expect NaN there.
    item->setData(Qt::UserRole, v);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The table starts with its columns and no rows: ShowResult sets the row count before it fills the
// cells, and ClearResult sets it back to 0, which deletes the items.
QTableWidget* MakeTable(const QString& name, const QStringList& headings, QWidget* parent) {
    auto* table = new QTableWidget(0, int(headings.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    EnableBlockCopy(table);
    return table;
}

// Wrapping lets the long explanations fit the width of their page; mouse selection lets the user
// copy the figures from them.
QLabel* Note(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The distributions as the diagram and the tables name them: the book's code with the name hydrologists
// here use beside it.
QString DistText(TRegionalDist d) {
    // Just two codes get a second name; the others pass through as RegionalDistName gives them.
    // The text is for display: the combo box keeps the bare code as its item data, since that is
    // what goes to the parser.
    switch (d) {
    case TRegionalDist::Gno:
        return QStringLiteral("GNO (LN3)");
    case TRegionalDist::Pe3:
        return QStringLiteral("PE3 (P-III)");
    default:
        return QString::fromStdString(RegionalDistName(d));
    }
}

// The verdicts of the heterogeneity measures in the interface language.
QString VerdictText(const std::string& verdict) {
    // The comparison is with the exact English wording, so a changed verdict text falls through to
    // the last line and appears untranslated instead of being lost.
    if (verdict == "acceptably homogeneous")
        return TdlgRegion::tr("可以认为均匀");
    if (verdict == "possibly heterogeneous")
        return TdlgRegion::tr("可能不均匀");
    if (verdict == "definitely heterogeneous")
        return TdlgRegion::tr("肯定不均匀");
    return QString::fromStdString(verdict);
}

// The theory of the diagram: the candidates' t4(t3) lines, the lower bound of t4 and the points of the
// two-parameter distributions, all from the regional layer. Made once: the quadratures of GNO and PE3
// along the lines take a moment.
struct TTheory {
    // One line for each entry of AllRegionalDists, in that order. T3 and T4 of a line have equal
    // length, a NaN in T4 standing for a gap.
    std::vector<TRatioLine> Lines;
    // Left without a name here, since its caption is translated; ShowTheory sets it on a copy.
    TRatioLine Bound;
    std::vector<TRatioMark> Marks;
};

const TTheory& Theory() {
    // A function-local static is initialised on the first call and kept for the life of the
    // program, so the first dialog pays for the curves and later ones reuse them. Nothing
    // translated may go in here, or it would stay in the language of that first call.
    static const TTheory theory = [] {
        TTheory t;
        constexpr int steps = 150;
        constexpr double from = -0.5, to = 0.95;
        for (TRegionalDist d : AllRegionalDists) {
            TRatioLine line;
            line.Name = DistText(d);
            for (int i = 0; i <= steps; ++i) {
                // 151 evenly spaced values with both ends included: i = 0 gives -0.5, i = 75 gives
                // 0.225 and i = 150 gives 0.95. Computing each from i instead of adding a step
                // keeps rounding errors from piling up.
                const double t3 = from + (to - from) * i / steps;
                // Starts as NaN so that a throw below still appends a point: T3 and T4 must grow
                // together or the later pairs would be shifted against each other.
                double t4 = std::nan("");
                try {
                    t4 = RegionalDistT4(d, t3);
                } catch (const std::exception&) {
                    // no member of the distribution has this t3: the line breaks here
                }
                line.T3 << t3;
                line.T4 << t4;
            }
            t.Lines.push_back(std::move(line));
        }
        // The bound is sampled on the same t3 grid as the distributions, so it spans the same
        // width of the diagram.
        for (int i = 0; i <= steps; ++i) {
            const double t3 = from + (to - from) * i / steps;
            t.Bound.T3 << t3;
            t.Bound.T4 << RegionalT4LowerBound(t3);
        }
        for (const TRatioPoint& m : TwoParameterRatioPoints())
            t.Marks.push_back({QString::fromLatin1(m.Letter), m.T3, m.T4});
        return t;
    }();
    return theory;
}

// The command's own parser on the words of a command line.
cli::RegionOptions ParseArguments(const QStringList& arguments) {
    // All words are stored before the first pointer is taken. Taking data() while the vector still
    // grew would leave pointers into strings that a reallocation had moved.
    std::vector<std::string> words;
    for (const QString& a : arguments)
        words.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    // Ends the array with a null pointer as C's argv does; the count passed to the parser leaves
    // it out.
    argv.push_back(nullptr);
    return cli::ParseRegionOptions(int(words.size()), argv.data());
}

} // namespace

// Build has to come first, as everything after it works on the widgets it creates. The setValue
// calls come after Build has set the ranges, and a spin box forces a value into its range, so a
// command default outside it would show as the nearest limit. ClearResult puts the dialog in the
// state without a result, with titles set and the picture and print buttons off.
TdlgRegion::TdlgRegion(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgRegion"));
    setWindowTitle(tr("区域分析（L-矩法）"));
    resize(1280, 800);
    Build();
    // The boxes start from the command's defaults, as its parser gives them for a bare input.
    const cli::RegionOptions defaults = ParseArguments({QStringLiteral("region"), QStringLiteral("INPUT")});
    FSims->setValue(defaults.Sim.Sims);
    FSeed->setText(QString::number(defaults.Sim.Seed));
    FLevel->setValue(defaults.Level);
    FCorrelation->setValue(defaults.Correlation);
    ShowTheory();
    ClearResult();
}

// Waits for a running analysis to finish, so closing down can take as long as the simulations do.
// Without the join the worker would go on using a destroyed dialog, and destroying a joinable
// std::thread ends the program. A JobDone call still queued at that point is dropped by Qt
// together with its receiver.
TdlgRegion::~TdlgRegion() {
    if (FWorker.joinable())
        FWorker.join();
}

// Creates the widgets and wires them; it starts no analysis. Object names are set on the widgets
// that need to be found from outside, and they are not translated, unlike the captions.
void TdlgRegion::Build() {
    auto* layout = new QVBoxLayout(this);

    auto* inputRow = new QHBoxLayout;
    auto* optionRow = new QHBoxLayout;
    FInput = new QLineEdit(this);
    FInput->setObjectName(QStringLiteral("edRegionInput"));
    FInput->setPlaceholderText(tr(
        "长表 CSV（station,label,value）、每站一个 CSV 文件的文件夹，或站点统计表 name,n,mean,t,t3,t4[,t5]"));
    FBrowseFile = new QPushButton(tr("打开文件(&F)..."), this);
    FBrowseFile->setObjectName(QStringLiteral("btnRegionFile"));
    FBrowseFolder = new QPushButton(tr("打开文件夹(&D)..."), this);
    FBrowseFolder->setObjectName(QStringLiteral("btnRegionFolder"));
    inputRow->addWidget(new QLabel(tr("输入"), this));
    inputRow->addWidget(FInput, 1);
    inputRow->addWidget(FBrowseFile);
    inputRow->addWidget(FBrowseFolder);

    FDist = new QComboBox(this);
    FDist->setObjectName(QStringLiteral("cbbRegionDist"));
    // The empty item data marks the automatic choice: Arguments then adds no --dist and the run
    // picks the distribution itself.
    FDist->addItem(tr("自动（|Z| 最小）"), QString());
    for (TRegionalDist d : AllRegionalDists)
        FDist->addItem(DistText(d), QString::fromStdString(RegionalDistName(d)));
    FSims = new QSpinBox(this);
    FSims->setObjectName(QStringLiteral("spRegionSims"));
    FSims->setRange(10, 100000);
    FSims->setSingleStep(100);
    FSeed = new QLineEdit(this);
    FSeed->setObjectName(QStringLiteral("edRegionSeed"));
    // Lets only digits be typed, at most 20 of them. An empty box is still possible while editing,
    // which is why Arguments puts "0" in its place.
    FSeed->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,20}")), FSeed));
    FSeed->setMaximumWidth(160);
    FLevel = new QDoubleSpinBox(this);
    FLevel->setObjectName(QStringLiteral("spRegionLevel"));
    FLevel->setRange(0.5, 0.999);
    FLevel->setDecimals(3);
    FLevel->setSingleStep(0.05);
    FCorrelation = new QDoubleSpinBox(this);
    FCorrelation->setObjectName(QStringLiteral("spRegionCorrelation"));
    FCorrelation->setRange(0, 0.99);
    FCorrelation->setDecimals(2);
    FCorrelation->setSingleStep(0.05);
    FSitesFilter = new QLineEdit(this);
    FSitesFilter->setObjectName(QStringLiteral("edRegionSites"));
    FSitesFilter->setPlaceholderText(tr("全部站点（或以逗号分隔的站名）"));
    FRun = new QPushButton(tr("计算(&R)"), this);
    FRun->setObjectName(QStringLiteral("btnRegionRun"));
    FRun->setDefault(true);
    // Puts a caption, its control and a small gap into the option row. Only the sites filter is
    // given a stretch, so it takes up the spare width.
    const auto add = [&](const QString& caption, QWidget* w, int stretch = 0) {
        optionRow->addWidget(new QLabel(caption, this));
        optionRow->addWidget(w, stretch);
        optionRow->addSpacing(8);
    };
    add(tr("分布"), FDist);
    add(tr("模拟次数"), FSims);
    add(tr("种子"), FSeed);
    add(tr("误差界水平"), FLevel);
    add(tr("站间相关"), FCorrelation);
    add(tr("站点"), FSitesFilter, 1);
    optionRow->addWidget(FRun);
    layout->addLayout(inputRow);
    layout->addLayout(optionRow);

    auto* status = new QHBoxLayout;
    FSummary = Note(this);
    FSummary->setObjectName(QStringLiteral("lblRegionSummary"));
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("barRegionProgress"));
    FProgress->setRange(0, 0); // the simulations report no steps: the bar shows that work goes on
    FProgress->setFixedWidth(160);
    // Hidden until SetBusy(true); the range 0 to 0 set above makes Qt draw a moving bar instead of
    // a percentage.
    FProgress->setVisible(false);
    status->addWidget(FSummary, 1);
    status->addWidget(FProgress);
    layout->addLayout(status);
    FProblems = Note(this);
    FProblems->setObjectName(QStringLiteral("lblRegionProblems"));
    FProblems->setStyleSheet(QStringLiteral("color: #a00000;"));
    layout->addWidget(FProblems);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    FCharts = new QTabWidget(splitter);
    FCharts->setObjectName(QStringLiteral("tabsRegionCharts"));
    FDiagram = new TRatioDiagram(FCharts);
    FCharts->addTab(FDiagram, tr("L-矩比图"));
    FGrowth = new TGrowthChart(FCharts);
    FCharts->addTab(FGrowth, tr("增长曲线"));

    FTables = new QTabWidget(splitter);
    FTables->setObjectName(QStringLiteral("tabsRegionTables"));
    auto* sitesPage = new QWidget(FTables);
    auto* sitesLayout = new QVBoxLayout(sitesPage);
    FSites =
        MakeTable(QStringLiteral("tblRegionSites"),
                  {tr("站点"), QStringLiteral("n"), tr("均值"), QStringLiteral("t"), QStringLiteral("t3"),
                   QStringLiteral("t4"), QStringLiteral("t5"), QStringLiteral("D"), tr("不和谐")},
                  sitesPage);
    FSitesNote = Note(sitesPage);
    sitesLayout->addWidget(FSites, 1);
    sitesLayout->addWidget(FSitesNote);
    FTables->addTab(sitesPage, tr("不和谐性"));

    auto* testsPage = new QWidget(FTables);
    auto* testsLayout = new QVBoxLayout(testsPage);
    FHeterogeneity = MakeTable(QStringLiteral("tblRegionHeterogeneity"),
                               {tr("均匀性指标"), tr("实测 V"), tr("模拟 V 均值"), tr("模拟 V 标准差"),
                                QStringLiteral("H"), tr("结论")},
                               testsPage);
    FHeterogeneityNote = Note(testsPage);
    FFit = MakeTable(QStringLiteral("tblRegionFit"),
                     {tr("分布"), tr("分布的 t4"), QStringLiteral("Z"), tr("|Z| ≤ 1.64"), tr("增长曲线")},
                     testsPage);
    FFitNote = Note(testsPage);
    testsLayout->addWidget(FHeterogeneity, 1);
    testsLayout->addWidget(FHeterogeneityNote);
    testsLayout->addWidget(FFit, 1);
    testsLayout->addWidget(FFitNote);
    FTables->addTab(testsPage, tr("均匀性与拟合优度"));

    auto* growthPage = new QWidget(FTables);
    auto* growthLayout = new QVBoxLayout(growthPage);
    // The column order here is the one ShowResult writes to by plain numbers 0 to 5, so a moved or
    // added heading needs the same change there.
    FGrowthTable = MakeTable(
        QStringLiteral("tblRegionGrowth"),
        {tr("频率 P(%)"), tr("重现期 T(年)"), tr("增长因子"), tr("下限"), tr("上限"), tr("均方根误差(%)")},
        growthPage);
    FGrowthNote = Note(growthPage);
    growthLayout->addWidget(FGrowthNote);
    growthLayout->addWidget(FGrowthTable, 1);
    FTables->addTab(growthPage, tr("增长曲线表"));

    // The site name, then one heading for each entry of RegionSiteFrequencies, which are in per
    // cent already; ShowResult goes through the same list to fill the row.
    QStringList quantileHeadings{tr("站点")};
    for (double P : cli::RegionSiteFrequencies)
        quantileHeadings << tr("P = %1%").arg(P);
    FSiteQuantiles = MakeTable(QStringLiteral("tblRegionSiteQuantiles"), quantileHeadings, FTables);
    FTables->addTab(FSiteQuantiles, tr("站点分位数"));
    splitter->addWidget(FCharts);
    splitter->addWidget(FTables);
    // Extra width is shared 3 to 2 between charts and tables; setSizes below gives the starting
    // widths.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({760, 500});
    layout->addWidget(splitter, 1);

    auto* buttons = new QDialogButtonBox(this);
    // An ActionRole button leaves the dialog open. The closing button has the RejectRole, which
    // reaches QDialog::reject through the box's rejected signal.
    FPicture = buttons->addButton(tr("保存为图片"), QDialogButtonBox::ActionRole);
    FPicture->setObjectName(QStringLiteral("btnRegionPicture"));
    FPicture->setToolTip(tr("把前面的图（L-矩比图或增长曲线）保存为图片"));
    FPrint = buttons->addButton(tr("打印(&P)"), QDialogButtonBox::ActionRole);
    FPrint->setObjectName(QStringLiteral("btnRegionPrint"));
    FPrint->setToolTip(tr("打印前面的图（L-矩比图或增长曲线）"));
    buttons->addButton(tr("关闭"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(FBrowseFile, &QPushButton::clicked, this, [this] { BrowseFile(); });
    connect(FBrowseFolder, &QPushButton::clicked, this, [this] { BrowseFolder(); });
    connect(FRun, &QPushButton::clicked, this, [this] { Run(); });
    connect(FInput, &QLineEdit::returnPressed, this, [this] { Run(); });
    connect(FPicture, &QPushButton::clicked, this, &TdlgRegion::SavePicture);
    connect(FPrint, &QPushButton::clicked, this, &TdlgRegion::Print);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The chart on the front tab, which is what saving and printing act on. The casts give both
// branches the common base type that the conditional operator needs.
QCustomPlot* TdlgRegion::CurrentChart() const {
    return FCharts->currentWidget() == FGrowth ? static_cast<QCustomPlot*>(FGrowth)
                                               : static_cast<QCustomPlot*>(FDiagram);
}

// An empty name means that the user cancelled; the input box and the shown result then stay as
// they were.
void TdlgRegion::BrowseFile() {
    const QString file =
        Prompter().OpenFileName(this, tr("打开区域"), tr("CSV 文件 (*.csv *.txt);;所有文件 (*)"));
    if (!file.isEmpty())
        Open(file);
}

void TdlgRegion::BrowseFolder() {
    const QString folder = Prompter().ExistingFolder(this, tr("打开区域：每站一个 CSV 文件的文件夹"));
    if (!folder.isEmpty())
        Open(folder);
}

// Starts the analysis at once with the options now in the boxes. Native separators are for reading
// only: Arguments passes the text through QFileInfo again.
void TdlgRegion::Open(const QString& input) {
    FInput->setText(QDir::toNativeSeparators(input));
    Run();
}

// Builds the words that the command would get, beginning with its name. Without an input the
// positional word is left out, and what happens then is up to the parser.
QStringList TdlgRegion::Arguments() const {
    // An absolute path, so that an input whose name starts with "--" is not taken for an option.
    const QString input = FInput->text().trimmed();
    QStringList args{QStringLiteral("region")};
    if (!input.isEmpty())
        args << QFileInfo(input).absoluteFilePath();
    // The four numeric options are passed each time, even at their defaults. QString::number
    // writes a decimal point whatever the system's locale, so a level of 0.9 becomes "0.9" and not
    // "0,9".
    args << QStringLiteral("--sims") << QString::number(FSims->value()) << QStringLiteral("--seed")
         << (FSeed->text().isEmpty() ? QStringLiteral("0") : FSeed->text()) << QStringLiteral("--level")
         << QString::number(FLevel->value(), 'g', 6) << QStringLiteral("--correlation")
         << QString::number(FCorrelation->value(), 'g', 6);
    if (const QString dist = FDist->currentData().toString(); !dist.isEmpty())
        args << QStringLiteral("--dist") << dist;
    if (const QString sites = FSitesFilter->text().trimmed(); !sites.isEmpty())
        args << QStringLiteral("--sites") << sites;
    return args;
}

// Returns true when a job was started, not when it succeeded; the outcome comes later with
// Finished. While an analysis is running the call does nothing and emits nothing. If the options
// cannot be parsed, Finished is emitted before this returns false, so a listener has to be
// connected before the call.
bool TdlgRegion::Run() {
    if (Running())
        return false;
    cli::RegionOptions options;
    try {
        options = ParseArguments(Arguments());
    } catch (const std::exception& e) {
        // Must precede the two lines below, because ClearResult empties both FFailure and the
        // problems label.
        ClearResult();
        FFailure = tr("无法分析该区域：%1").arg(QString::fromStdString(e.what()));
        FProblems->setText(FFailure);
        emit Finished();
        return false;
    }
    StartJob(std::move(options));
    return true;
}

// Replaces the status texts only: an earlier result stays in the tables and charts until JobDone
// puts the new one or a failure in its place.
void TdlgRegion::StartJob(cli::RegionOptions options) {
    // Assigning to a std::thread that is still joinable ends the program, so an earlier worker is
    // joined first. After a normal JobDone there is nothing left to join.
    if (FWorker.joinable())
        FWorker.join();
    FJob = std::make_shared<TJob>();
    FJob->Options = std::move(options);
    FDone = false;
    SetBusy(true);
    // Reads the count from the job because `options` has been moved from.
    FSummary->setText(tr("正在分析：读取站点，模拟 %1 个区域……").arg(FJob->Options.Sim.Sims));
    FProblems->clear();
    // The same calls as tarn-cli region, on a thread of their own; the result comes back to the
    // window's thread. The dialog waits for the thread before it goes, so `this` outlives it.
    FWorker = std::thread([this, job = FJob] {
        // An exception that left the thread's function would end the program, so it is turned into
        // a text that the window's thread can show. The sites are read inside the same try, so an
        // unreadable input is reported the same way as a failed analysis.
        try {
            job->Run = cli::RunRegion(job->Options, cli::ReadRegionSites(job->Options));
        } catch (const std::exception& e) {
            job->Error = e.what();
        }
        // Posted after success and failure alike, as the last use of the dialog by the worker. The
        // queued connection makes JobDone run in the window's thread, the one allowed to touch
        // widgets; a direct call would also make the worker try to join itself.
        QMetaObject::invokeMethod(
            this, [this] { JobDone(); }, Qt::QueuedConnection);
    });
}

// Runs in the window's thread after the worker has posted its last call, so the join waits only
// for the thread to wind up. Joining also guarantees that everything the worker wrote to the job
// is visible here.
void TdlgRegion::JobDone() {
    if (FWorker.joinable())
        FWorker.join();
    FDone = true;
    SetBusy(false);
    // Takes the job out of the member, so FJob is empty while the views are filled and a Finished
    // handler that starts another run finds it free.
    const std::shared_ptr<TJob> job = std::move(FJob);
    if (job->Run) {
        // The result is moved, not copied, and its options are stored beside it before ShowResult,
        // which reads both.
        FResult = std::move(*job->Run);
        FResultOptions = job->Options;
        FFailure.clear();
        ShowResult();
    } else {
        ClearResult();
        FFailure = tr("无法分析该区域：%1").arg(QString::fromStdString(job->Error));
        FProblems->setText(FFailure);
    }
    // Comes last, when the widgets are enabled again and either the result or the failure text is
    // in place for the listener.
    emit Finished();
}

// Locks the controls that could start another run or change its input. The option boxes stay
// usable, which is why ShowResult quotes FResultOptions and not the boxes. The list's type is
// spelled out because the elements are of different widget classes.
void TdlgRegion::SetBusy(bool busy) {
    FProgress->setVisible(busy);
    for (QWidget* w : std::initializer_list<QWidget*>{FRun, FBrowseFile, FBrowseFolder, FInput})
        w->setEnabled(!busy);
}

// Called once the diagram exists. ClearResult takes only the region off the diagram through
// ClearRegion, so the theory is not set again for each run.
void TdlgRegion::ShowTheory() {
    const TTheory& t = Theory();
    // The names are the interface language's when the view is made, the numbers the same in every one.
    TRatioLine bound = t.Bound;
    bound.Name = tr("t4 的下界（任何分布）");
    FDiagram->SetTheory(t.Lines, bound, t.Marks, tr("两参数分布：E 指数，G 耿贝尔，L 逻辑，N 正态，U 均匀"));
}

// Returns to the state without a result: no rows, no notes, neutral chart titles, and no picture
// or print. It wipes the failure text as well, so callers that report a failure set it afterwards.
void TdlgRegion::ClearResult() {
    FResult.reset();
    FFailure.clear();
    FDiagram->ClearRegion();
    FDiagram->SetTitle(tr("L-矩比图"));
    FGrowth->Clear();
    FGrowth->SetTitle(tr("区域增长曲线"));
    for (QTableWidget* table : {FSites, FHeterogeneity, FFit, FGrowthTable, FSiteQuantiles})
        table->setRowCount(0);
    for (QLabel* label : {FSummary, FProblems, FSitesNote, FHeterogeneityNote, FFitNote, FGrowthNote})
        label->clear();
    FPicture->setEnabled(false);
    FPrint->setEnabled(false);
}

// Needs FResult to hold a run, since it is dereferenced without a check; JobDone sets it just
// before. It overwrites every table, note and chart, so no ClearResult is needed between two
// successful runs.
void TdlgRegion::ShowResult() {
    const cli::RegionRun& run = *FResult;
    const TRegionTests& tests = run.Tests;
    const TGrowthResult& growth = run.Growth;
    const std::size_t ns = run.Sites.size();

    // Station-years, the sum of the record lengths: sites with 40, 35 and 25 values give 100.
    long years = 0;
    for (const TRegionSite& s : run.Sites)
        years += s.N;
    FSummary->setText(tr("%1：%2 个站点，%3 站年；%4 个模拟区域，种子 %5")
                          .arg(QFileInfo(QString::fromStdString(FResultOptions.Input)).fileName())
                          .arg(ns)
                          .arg(years)
                          .arg(FResultOptions.Sim.Sims)
                          .arg(FResultOptions.Sim.Seed));
    QStringList problems;
    for (const std::string& p : run.Problems)
        problems << QString::fromStdString(p);
    QStringList warnings;
    for (const std::string& w : tests.Warnings)
        warnings << QString::fromStdString(w);
    QString text;
    // Problems come first, then warnings on a line of their own; the line break is added only when
    // there is a problem above it. With neither, the label is set to an empty text, which removes
    // the message of an earlier run.
    if (!problems.isEmpty())
        text = tr("此增长曲线不宜采用：%1").arg(problems.join(QStringLiteral("；")));
    if (!warnings.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) +
                tr("注意：%1").arg(warnings.join(QStringLiteral("；")));
    FProblems->setText(text);

    // ---- sites and discordancy
    FSites->setRowCount(int(ns));
    QStringList discordant;
    std::vector<TRatioSite> points;
    for (std::size_t i = 0; i < ns; ++i) {
        const TRegionSite& s = run.Sites[i];
        // Asked once per site, so the table text, the row colour, the list in the note and the
        // marked point in the diagram cannot disagree.
        const bool flagged = cli::IsDiscordant(run, i);
        const int r = int(i);
        FSites->setItem(r, scName, TextCell(QString::fromStdString(s.Name)));
        FSites->setItem(r, scN, NumberCell(s.N, 0));
        FSites->setItem(r, scMean, NumberCell(s.Mean, 3));
        FSites->setItem(r, scT, NumberCell(s.T, 4));
        FSites->setItem(r, scT3, NumberCell(s.T3, 4));
        FSites->setItem(r, scT4, NumberCell(s.T4, 4));
        // A site without t5 gets a plain "-" and no UserRole value, so it cannot be mistaken for a
        // computed number.
        FSites->setItem(r, scT5, s.HasT5 ? NumberCell(s.T5, 4) : TextCell(QStringLiteral("-")));
        FSites->setItem(r, scD, NumberCell(tests.D[i], 2));
        FSites->setItem(r, scDiscordant, TextCell(flagged ? tr("不和谐") : QString()));
        if (flagged) {
            discordant << QString::fromStdString(s.Name);
            // item() returns null for a cell that was not set, so the colouring has to follow the
            // setItem calls for the whole row.
            for (int c = 0; c < SiteColumnCount; ++c)
                FSites->item(r, c)->setBackground(QColor(255, 215, 215));
        }
        points.push_back({QString::fromStdString(s.Name), s.T3, s.T4, s.N, flagged});
    }
    FSites->resizeColumnsToContents();
    QString average =
        tr("区域加权平均（按记录长度）：t = %1，t3 = %2，t4 = %3")
            .arg(Fixed(tests.Average.T, 4), Fixed(tests.Average.T3, 4), Fixed(tests.Average.T4, 4));
    if (tests.Average.HasT5)
        average += tr("，t5 = %1").arg(Fixed(tests.Average.T5, 4));
    FSitesNote->setText(tr("%1 个站点的不和谐性临界值 %2；不和谐站点：%3。\n%4")
                            .arg(ns)
                            .arg(Fixed(tests.DCritical, 3),
                                 discordant.isEmpty() ? tr("无") : discordant.join(QStringLiteral("，")),
                                 average));
    FDiagram->SetRegion(points, tests.Average.T3, tests.Average.T4);
    FDiagram->SetTitle(tr("L-矩比图：%1 个站点").arg(ns));

    // ---- heterogeneity
    const QString measures[] = {tr("H1（L-变差系数）"), tr("H2（L-变差系数与 L-偏度）"),
                                tr("H3（L-偏度与 L-峰度）")};
    // The rows follow the index k of the arrays VObs, VMean, VSd and H, so the order of the names
    // in `measures` must match it.
    FHeterogeneity->setRowCount(3);
    for (int k = 0; k < 3; ++k) {
        FHeterogeneity->setItem(k, 0, TextCell(measures[k]));
        FHeterogeneity->setItem(k, 1, NumberCell(tests.VObs[k], 4));
        FHeterogeneity->setItem(k, 2, NumberCell(tests.VMean[k], 4));
        FHeterogeneity->setItem(k, 3, NumberCell(tests.VSd[k], 4));
        FHeterogeneity->setItem(k, 4, NumberCell(tests.H[k], 2));
        const std::string verdict = HeterogeneityVerdict(tests.H[k]);
        FHeterogeneity->setItem(k, 5, TextCell(VerdictText(verdict)));
        // Tests the untranslated verdict; the cell's text depends on the interface language.
        if (verdict == "definitely heterogeneous")
            FHeterogeneity->item(k, 5)->setBackground(QColor(255, 215, 215));
    }
    FHeterogeneity->resizeColumnsToContents();
    const QString kappa = tr("ξ = %1，α = %2，k = %3，h = %4")
                              .arg(Fixed(tests.Kappa.Xi, 4), Fixed(tests.Kappa.Alpha, 4),
                                   Fixed(tests.Kappa.K, 4), Fixed(tests.Kappa.H, 4));
    // Both wordings give the parameters of the distribution that the regions were simulated from.
    // With the fallback set, the note also gives the reason why the kappa fit failed.
    FHeterogeneityNote->setText(tests.KappaFallback
                                    ? tr("kappa 分布无法拟合区域平均 L-矩（%1），%2 个区域模拟自广义逻辑分布 "
                                         "%3。H < 1 可以认为均匀，1 ≤ H < 2 "
                                         "可能不均匀，H ≥ 2 肯定不均匀。")
                                          .arg(QString::fromStdString(tests.KappaFailure))
                                          .arg(FResultOptions.Sim.Sims)
                                          .arg(kappa)
                                    : tr("%1 个区域模拟自 kappa 分布 %2。H < 1 可以认为均匀，1 ≤ H < 2 "
                                         "可能不均匀，H ≥ 2 肯定不均匀。")
                                          .arg(FResultOptions.Sim.Sims)
                                          .arg(kappa));

    // ---- goodness of fit
    FFit->setRowCount(int(tests.Candidates.size()));
    for (std::size_t i = 0; i < tests.Candidates.size(); ++i) {
        const TCandidateFit& c = tests.Candidates[i];
        const int r = int(i);
        FFit->setItem(r, fcDist, TextCell(DistText(c.Dist)));
        // A candidate with a failure text has no usable t4 or Z, so the cells show "-" and the
        // reason stands in the acceptability column.
        if (c.Failure.empty()) {
            FFit->setItem(r, fcT4, NumberCell(c.T4, 4));
            FFit->setItem(r, fcZ, NumberCell(c.Z, 2));
            FFit->setItem(r, fcAcceptable, TextCell(c.Acceptable ? tr("可接受") : QString()));
        } else {
            FFit->setItem(r, fcT4, TextCell(QStringLiteral("-")));
            FFit->setItem(r, fcZ, TextCell(QStringLiteral("-")));
            FFit->setItem(r, fcAcceptable,
                          TextCell(tr("无此分布：%1").arg(QString::fromStdString(c.Failure))));
        }
        // Marks the distribution of the growth curve, whether chosen by the user or by the run. It
        // is independent of the green colour: a chosen distribution can be in use without being
        // acceptable.
        FFit->setItem(r, fcUsed, TextCell(c.Dist == growth.Dist ? tr("← 采用") : QString()));
        if (c.Failure.empty() && c.Acceptable)
            for (int col = 0; col < FitColumnCount; ++col)
                FFit->item(r, col)->setBackground(QColor(215, 240, 215));
    }
    FFit->resizeColumnsToContents();
    // The last sentence depends on whether this run was given a distribution, not on what the
    // combo box shows now.
    FFitNote->setText(tr("|Z| ≤ 1.64 的分布可接受；区域 t4 = %1，t4 的偏差 %2，标准差 %3。%4")
                          .arg(Fixed(tests.Average.T4, 4), Fixed(tests.B4, 4), Fixed(tests.Sigma4, 4),
                               FResultOptions.Dist ? tr("增长曲线采用所选的分布。")
                                                   : tr("未指定分布时增长曲线采用 |Z| 最小的分布。")));

    // ---- growth curve
    const std::size_t nf = RegionalFrequencies.size();
    FGrowthTable->setRowCount(int(nf));
    std::vector<TGrowthPoint> table;
    for (std::size_t f = 0; f < nf; ++f) {
        // growth.Growth is read with the same index as RegionalFrequencies, so the two must keep
        // the same order.
        const TQuantileBounds& b = growth.Growth[f];
        const double P = RegionalFrequencies[f];
        const int r = int(f);
        // P is a fraction, shown in per cent and as a return period: 0.01 gives "1" and "100",
        // 0.002 gives "0.2" and "500".
        FGrowthTable->setItem(r, 0, TextCell(QString::number(P * 100, 'g', 4)));
        FGrowthTable->setItem(r, 1, TextCell(QString::number(1 / P, 'g', 4)));
        FGrowthTable->setItem(r, 2, NumberCell(b.Estimate, 4));
        FGrowthTable->setItem(r, 3, NumberCell(b.Lower, 4));
        FGrowthTable->setItem(r, 4, NumberCell(b.Upper, 4));
        FGrowthTable->setItem(r, 5, NumberCell(b.Rmse * 100, 1));
        table.push_back({P, b.Estimate, b.Lower, b.Upper});
    }
    FGrowthTable->resizeColumnsToContents();
    const QString name = DistText(growth.Dist);
    FGrowthNote->setText(
        tr("%1（指标洪水 = 1）：位置 %2，尺度 %3，形状 %4。%5 % 误差界，来自 %6 个模拟区域，站间相关 %7。")
            .arg(name, Fixed(growth.Location, 4), Fixed(growth.Scale, 4), Fixed(growth.Shape, 4))
            .arg(growth.Level * 100, 0, 'g', 4)
            .arg(growth.Sims)
            .arg(growth.Correlation, 0, 'g', 4));
    // The line between the tabulated values: the same regional curve, at frequencies spread evenly on
    // the paper over the table's range.
    QVector<double> P, q;
    try {
        const TRegionalCurve curve(growth.Dist, 1, growth.L2, growth.T3);
        constexpr int steps = 160;
        // Even steps in the normal variate, not in P, keep the points equally dense on probability
        // paper. Between 0.5 and 0.01 the variates are 0 and about -2.326; halfway lies -1.163,
        // which is a P of about 0.122, where the plain mean would be 0.255. The difference may be
        // negative, so the table can run in either direction.
        const double x0 = StdNormalInv(RegionalFrequencies.front()),
                     x1 = StdNormalInv(RegionalFrequencies.back());
        for (int i = 0; i <= steps; ++i) {
            const double p = StdNormalCDF(x0 + (x1 - x0) * i / steps);
            // As with the theory lines, NaN is the starting value so that P and q stay equally
            // long when Quantile throws.
            double v = std::nan("");
            try {
                v = curve.Quantile(p);
            } catch (const std::exception&) {
                // beyond the distribution's range: the line breaks
            }
            P << p;
            q << v;
        }
    } catch (const std::exception&) {
        // the run fitted this curve, so this does not happen; the tabulated values are drawn anyway
    }
    // The smooth line and the tabulated points with their limits go in together; if the curve
    // could not be built, P and q are empty and the table is still passed.
    FGrowth->SetCurve(tr("增长曲线 %1").arg(name), P, q, table,
                      tr("%1 % 误差界").arg(growth.Level * 100, 0, 'g', 4));
    FGrowth->SetTitle(tr("区域增长曲线 %1（%2 个站点）").arg(name).arg(ns));

    // ---- site quantiles
    FSiteQuantiles->setRowCount(int(ns));
    for (std::size_t i = 0; i < ns; ++i) {
        FSiteQuantiles->setItem(int(i), 0, TextCell(QString::fromStdString(run.Sites[i].Name)));
        int col = 1;
        for (double Ppc : cli::RegionSiteFrequencies) {
            std::size_t f = 0;
            // Finds the table index of a frequency given in per cent, as the table holds
            // fractions. The tolerance is needed because the product is rounded: 0.07 * 100 is not
            // exactly 7 in binary arithmetic. The index found also selects the site's bounds,
            // which are stored in the order of RegionalFrequencies.
            while (f < nf && std::fabs(RegionalFrequencies[f] * 100 - Ppc) > 1e-9)
                ++f;
            if (f == nf)
                continue;
            const TQuantileBounds& b = growth.Sites[i][f];
            auto* cell = TextCell(QStringLiteral("%1 [%2, %3]")
                                      .arg(Fixed(b.Estimate, 2), Fixed(b.Lower, 2), Fixed(b.Upper, 2)));
            // The cell's text holds three numbers, so the estimate alone is kept under UserRole,
            // as NumberCell does for its value.
            cell->setData(Qt::UserRole, b.Estimate);
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FSiteQuantiles->setItem(int(i), col++, cell);
        }
    }
    FSiteQuantiles->resizeColumnsToContents();
    // Enabled only now, when both charts hold the result that would be saved or printed.
    FPicture->setEnabled(true);
    FPrint->setEnabled(true);
}

void TdlgRegion::SavePicture() {
    AskAndSaveChartPicture(this, CurrentChart());
}

void TdlgRegion::Print() {
    // The preview has the dialog as parent, but the unique_ptr deletes it on return; otherwise
    // each preview would stay in memory until the dialog itself is destroyed. exec blocks until
    // the preview is closed, so the chart pointer is needed no longer than that.
    std::unique_ptr<QPrintPreviewDialog> preview(CreateChartPrintPreview(CurrentChart(), this));
    preview->exec();
}

} // namespace tarn
