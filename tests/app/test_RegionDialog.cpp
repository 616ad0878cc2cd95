// "区域分析": the region view opens the inputs of tarn-cli region, runs the command's library off the
// window's thread and shows its values: the site table with D_i and the flagged sites, H1-H3 with
// their verdicts, Z of every candidate, the growth curve and its bounds; the L-moment ratio diagram
// holds the sites, their average and the candidates' lines; the charts go to pictures and paper.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

#include "AppTestSupport.h"
#include "app/ChartExport.h"
#include "app/CommandRegistry.h"
#include "app/RegionDialog.h"
#include "app/TARNMainForm.h"
#include "chart/GrowthChart.h"
#include "chart/RatioDiagram.h"
#include "cli/CliLibrary.h"
#include "cli/Region.h"
#include "regional/Distributions.h"
#include "statistics/MathLib.h"

namespace tarn::test {
namespace {

const QString kCascades = QStringLiteral(TARN_SOURCE_DIR "/tests/regional/reference/cascades.csv");

// The command's library on a command line, as tarn-cli region runs it.
cli::RegionRun LibraryRun(const std::vector<std::string>& words) {
    testing_cli::Argv args(words);
    const cli::RegionOptions options = cli::ParseRegionOptions(args.argc(), args.argv());
    return cli::RunRegion(options, cli::ReadRegionSites(options));
}

class RegionDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(FData.isValid());
        UseSettings(FDir, DefaultSettingsObject());
        form = std::make_unique<TTARNMainForm>();
        QAction* action = form->Commands().Action(QStringLiteral("region.open"));
        ASSERT_NE(action, nullptr);
        action->trigger();
        dialog = form->findChild<TdlgRegion*>();
        ASSERT_NE(dialog, nullptr);
        Part<QSpinBox>(*dialog, "spRegionSims")->setValue(100);
    }

    // Waits for the analysis the dialog is running, or has refused to run.
    void Finish(QSignalSpy& spy) {
        if (spy.isEmpty()) {
            ASSERT_TRUE(spy.wait(300000)) << "the analysis did not end";
        }
    }
    void OpenAndWait(const QString& input) {
        QSignalSpy spy(dialog, &TdlgRegion::Finished);
        dialog->Open(input);
        Finish(spy);
    }

    QString Text(QTableWidget* t, int r, int c) const {
        return t->item(r, c) ? t->item(r, c)->text() : QString();
    }
    double Value(QTableWidget* t, int r, int c) const { return t->item(r, c)->data(Qt::UserRole).toDouble(); }

    // A summary table name,n,mean,t,t3,t4 of the given rows.
    QString WriteSummary(const QString& name, const std::vector<std::string>& rows) {
        const QString path = FData.filePath(name);
        std::ofstream f(path.toStdString());
        f << "name,n,mean,t,t3,t4\n";
        for (const auto& r : rows)
            f << r << "\n";
        return path;
    }

    QTemporaryDir FDir, FData;
    TPrompterScope FPrompter;
    std::unique_ptr<TTARNMainForm> form;
    TdlgRegion* dialog = nullptr;
};

TEST_F(RegionDialogTest, PublishedRegionShowsTheLibrarysValues) {
    EXPECT_TRUE(dialog->isVisible());
    QSignalSpy spy(dialog, &TdlgRegion::Finished);
    dialog->Open(kCascades);
    // The analysis runs on a thread of its own: until its end reaches the window, the window shows that
    // it works and takes no second one.
    EXPECT_TRUE(dialog->Running());
    EXPECT_FALSE(Part<QPushButton>(*dialog, "btnRegionRun")->isEnabled());
    EXPECT_FALSE(Part<QProgressBar>(*dialog, "barRegionProgress")->isHidden());
    EXPECT_FALSE(dialog->Run());
    Finish(spy);
    ASSERT_TRUE(dialog->Result().has_value()) << dialog->Failure().toStdString();
    EXPECT_TRUE(Part<QProgressBar>(*dialog, "barRegionProgress")->isHidden());

    const cli::RegionRun expected = LibraryRun({"region", kCascades.toStdString(), "--sims", "100"});
    const auto& sites = expected.Sites;
    ASSERT_EQ(sites.size(), 19u);

    // Sites and discordancy: 353445 has the region's largest D_i, 2.63, below the critical 3.
    QTableWidget* table = dialog->SitesTable();
    ASSERT_EQ(table->rowCount(), 19);
    for (int r = 0; r < 19; ++r) {
        const auto& s = sites[std::size_t(r)];
        EXPECT_EQ(Text(table, r, TdlgRegion::scName).toStdString(), s.Name);
        EXPECT_EQ(Value(table, r, TdlgRegion::scN), s.N);
        EXPECT_EQ(Value(table, r, TdlgRegion::scT3), s.T3);
        EXPECT_EQ(Value(table, r, TdlgRegion::scD), expected.Tests.D[std::size_t(r)]);
        EXPECT_EQ(Text(table, r, TdlgRegion::scDiscordant), QString()) << s.Name;
        if (s.Name == "353445") {
            EXPECT_EQ(Text(table, r, TdlgRegion::scD), QStringLiteral("2.63"));
        }
    }

    // H1-H3 with their verdicts: the same simulations as the command's (same seed and count).
    QTableWidget* h = dialog->HeterogeneityTable();
    ASSERT_EQ(h->rowCount(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Value(h, k, 4), expected.Tests.H[k]) << "H" << k + 1;
    EXPECT_LT(expected.Tests.H[0], 1);
    EXPECT_EQ(Text(h, 0, 5), QStringLiteral("可以认为均匀"));

    // Z of each candidate, the acceptable ones marked, the one of the growth curve pointed at.
    QTableWidget* fit = dialog->FitTable();
    ASSERT_EQ(fit->rowCount(), 5);
    int used = 0;
    for (int r = 0; r < 5; ++r) {
        const TCandidateFit& c = expected.Tests.Candidates[std::size_t(r)];
        ASSERT_TRUE(c.Failure.empty());
        EXPECT_EQ(Value(fit, r, TdlgRegion::fcZ), c.Z);
        EXPECT_EQ(Text(fit, r, TdlgRegion::fcAcceptable).isEmpty(), !c.Acceptable)
            << RegionalDistName(c.Dist);
        if (!Text(fit, r, TdlgRegion::fcUsed).isEmpty()) {
            ++used;
            EXPECT_EQ(c.Dist, expected.Growth.Dist);
        }
    }
    EXPECT_EQ(used, 1);

    // The growth curve's table and chart: the tabulated values with their bounds.
    QTableWidget* growth = dialog->GrowthTable();
    ASSERT_EQ(growth->rowCount(), int(RegionalFrequencies.size()));
    QCPGraph* points = dialog->GrowthChart()->PointGraph();
    QCPGraph* lower = dialog->GrowthChart()->LowerGraph();
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->dataCount(), int(RegionalFrequencies.size()));
    for (std::size_t f = 0; f < RegionalFrequencies.size(); ++f) {
        const TQuantileBounds& b = expected.Growth.Growth[f];
        EXPECT_EQ(Value(growth, int(f), 2), b.Estimate);
        EXPECT_EQ(Value(growth, int(f), 3), b.Lower);
        EXPECT_EQ(Value(growth, int(f), 4), b.Upper);
        EXPECT_DOUBLE_EQ(points->data()->at(int(f))->key, StdNormalInv(RegionalFrequencies[f]));
        EXPECT_EQ(points->data()->at(int(f))->value, b.Estimate);
        EXPECT_EQ(lower->data()->at(int(f))->value, b.Lower);
    }
    // The line through them is the same regional curve: at 1 % it passes through the table's value.
    const QCPGraph* curve = dialog->GrowthChart()->CurveGraph();
    ASSERT_NE(curve, nullptr);
    const std::size_t at1 =
        std::size_t(std::find(RegionalFrequencies.begin(), RegionalFrequencies.end(), 0.01) -
                    RegionalFrequencies.begin());
    const double x1 = StdNormalInv(0.01);
    auto right = curve->data()->findBegin(x1, false);
    auto left = right - 1;
    const double interpolated =
        left->value + (right->value - left->value) * (x1 - left->key) / (right->key - left->key);
    EXPECT_NEAR(interpolated, expected.Growth.Growth[at1].Estimate, 2e-3);

    // Site quantiles: the site's mean times the growth factor.
    QTableWidget* quantiles = dialog->SiteQuantileTable();
    ASSERT_EQ(quantiles->rowCount(), 19);
    EXPECT_DOUBLE_EQ(quantiles->item(0, 2)->data(Qt::UserRole).toDouble(),
                     expected.Growth.Sites[0][at1].Estimate);

    // The diagram: each site where its ratios are, larger for a longer record; the weighted average.
    TRatioDiagram* diagram = dialog->Diagram();
    ASSERT_EQ(diagram->Sites().size(), 19u);
    for (std::size_t i = 0; i < 19; ++i) {
        QCPGraph* g = diagram->SiteGraph(i);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->dataCount(), 1);
        EXPECT_EQ(g->data()->at(0)->key, sites[i].T3);
        EXPECT_EQ(g->data()->at(0)->value, sites[i].T4);
        EXPECT_EQ(g->scatterStyle().size(), TRatioDiagram::MarkerSize(sites[i].N));
    }
    EXPECT_GT(TRatioDiagram::MarkerSize(99), TRatioDiagram::MarkerSize(49));
    ASSERT_NE(diagram->AverageGraph(), nullptr);
    EXPECT_EQ(diagram->AverageGraph()->data()->at(0)->key, expected.Tests.Average.T3);
    EXPECT_EQ(diagram->AverageGraph()->data()->at(0)->value, expected.Tests.Average.T4);
    // The candidates' lines, each where the regional layer puts it.
    for (const QString& name : {QStringLiteral("GLO"), QStringLiteral("GEV"), QStringLiteral("GNO (LN3)"),
                                QStringLiteral("PE3 (P-III)"), QStringLiteral("GPA")}) {
        QCPGraph* line = diagram->LineGraph(name);
        ASSERT_NE(line, nullptr) << name.toStdString();
        EXPECT_GT(line->dataCount(), 100) << name.toStdString();
    }
    const auto glo = diagram->LineGraph(QStringLiteral("GLO"))->data()->findBegin(0.2, false);
    EXPECT_DOUBLE_EQ(glo->value, RegionalDistT4(TRegionalDist::Glo, glo->key));
    // Where a distribution has no member the line breaks (GEV ends at the program's skewness limit)
    // instead of running on along the frame.
    const auto gev = diagram->LineGraph(QStringLiteral("GEV"))->data();
    EXPECT_TRUE(std::isnan(gev->findBegin(0.6, false)->value));
    EXPECT_FALSE(std::isnan(gev->findBegin(0.3, false)->value));
    const auto pe3 = diagram->LineGraph(QStringLiteral("PE3 (P-III)"))->data()->findBegin(-0.2, false);
    EXPECT_NEAR(pe3->value, RegionalDistT4(TRegionalDist::Pe3, -pe3->key), 1e-12); // t4 is even in t3
}

TEST_F(RegionDialogTest, FolderAndLongCsvOpenAsTheCommandReadsThem) {
    // Eight stations from one growth curve times their own index flood, as files and as one long CSV.
    QDir().mkpath(FData.filePath(QStringLiteral("stations")));
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0.001, 0.999);
    std::ofstream longCsv(FData.filePath(QStringLiteral("long.csv")).toStdString());
    longCsv << "station,label,value\n";
    for (int s = 0; s < 8; ++s) {
        const std::string name = "st" + std::to_string(s + 1);
        std::ofstream f(FData.filePath(QStringLiteral("stations/%1.csv").arg(QString::fromStdString(name)))
                            .toStdString());
        f << "year,value\n";
        for (int y = 0; y < 25 + 4 * s; ++y) {
            const double x = (100 + 30 * s) * (1 + 0.3 * (1 - std::pow(-std::log(u(rng)), 0.1)) / 0.1);
            f << 1960 + y << "," << x << "\n";
            longCsv << name << "," << 1960 + y << "," << x << "\n";
        }
    }
    longCsv.close();

    FPrompter->FileNames.push_back(FData.filePath(QStringLiteral("stations")));
    QSignalSpy spy(dialog, &TdlgRegion::Finished);
    Part<QPushButton>(*dialog, "btnRegionFolder")->click();
    Finish(spy);
    ASSERT_TRUE(dialog->Result().has_value()) << dialog->Failure().toStdString();
    const cli::RegionRun folder = *dialog->Result();
    ASSERT_EQ(dialog->SitesTable()->rowCount(), 8);
    EXPECT_EQ(Text(dialog->SitesTable(), 0, TdlgRegion::scName), QStringLiteral("st1"));
    EXPECT_EQ(Value(dialog->SitesTable(), 7, TdlgRegion::scN), 25 + 4 * 7);
    const cli::RegionRun library =
        LibraryRun({"region", FData.filePath(QStringLiteral("stations")).toStdString(), "--sims", "100"});
    EXPECT_EQ(folder.Tests.D, library.Tests.D);
    EXPECT_EQ(folder.Tests.H[0], library.Tests.H[0]);

    FPrompter->FileNames.push_back(FData.filePath(QStringLiteral("long.csv")));
    spy.clear();
    Part<QPushButton>(*dialog, "btnRegionFile")->click();
    Finish(spy);
    ASSERT_TRUE(dialog->Result().has_value()) << dialog->Failure().toStdString();
    EXPECT_EQ(dialog->Result()->Tests.D, folder.Tests.D);
    EXPECT_EQ(dialog->Result()->Tests.H[1], folder.Tests.H[1]);

    // --sites through its box, read by the command's parser.
    Part<QLineEdit>(*dialog, "edRegionSites")->setText(QStringLiteral("st1,st2,st3,st4,st5,st6"));
    OpenAndWait(FData.filePath(QStringLiteral("long.csv")));
    ASSERT_TRUE(dialog->Result().has_value()) << dialog->Failure().toStdString();
    EXPECT_EQ(dialog->SitesTable()->rowCount(), 6);
    // Six sites get the reduced critical value and the warning.
    EXPECT_EQ(dialog->Result()->Tests.DCritical, 1.648);
    EXPECT_FALSE(Part<QLabel>(*dialog, "lblRegionProblems")->text().isEmpty());
}

TEST_F(RegionDialogTest, DiscordantSiteIsFlaggedInTableAndDiagram) {
    // The published region with one site moved far from the others in t3 and t4.
    std::ifstream in(kCascades.toStdString());
    std::string line;
    std::getline(in, line);
    std::vector<std::string> rows;
    while (std::getline(in, line)) {
        std::string name = line.substr(0, line.find(','));
        // name,n,mean,t,t3,t4 of the table, t5 left out
        std::string row = line.substr(0, line.rfind(','));
        if (name == "357331")
            row = "357331,99,32.932,0.1179,0.3000,0.3200";
        rows.push_back(row);
    }
    OpenAndWait(WriteSummary(QStringLiteral("moved.csv"), rows));
    ASSERT_TRUE(dialog->Result().has_value()) << dialog->Failure().toStdString();
    const cli::RegionRun& run = *dialog->Result();
    int flagged = 0;
    for (int r = 0; r < dialog->SitesTable()->rowCount(); ++r) {
        const bool discordant = cli::IsDiscordant(run, std::size_t(r));
        flagged += discordant;
        EXPECT_EQ(Text(dialog->SitesTable(), r, TdlgRegion::scDiscordant).isEmpty(), !discordant);
        EXPECT_EQ(dialog->Diagram()->Sites()[std::size_t(r)].Discordant, discordant);
        if (Text(dialog->SitesTable(), r, TdlgRegion::scName) == QStringLiteral("357331")) {
            EXPECT_TRUE(discordant);
        }
    }
    EXPECT_GE(flagged, 1);
    // The diagram names the discordant site beside its circle.
    bool named = false;
    for (int i = 0; i < dialog->Diagram()->itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(dialog->Diagram()->item(i)))
            named = named || text->text() == QStringLiteral("357331");
    EXPECT_TRUE(named);
}

TEST_F(RegionDialogTest, RefusalsShowTheReasonAndNoStaleResult) {
    OpenAndWait(kCascades);
    ASSERT_TRUE(dialog->Result().has_value());
    const struct {
        const char* Why;
        std::vector<std::string> Rows;
        QString Seed;
        const char* Reason;
    } cases[] = {
        {"four sites",
         {"a,30,10,0.2,0.1,0.15", "b,30,12,0.21,0.12,0.14", "c,30,9,0.19,0.08,0.16", "d,30,11,0.2,0.11,0.13"},
         QStringLiteral("0"),
         "at least 5 sites"},
        {"a site too short",
         {"a,30,10,0.2,0.1,0.15", "b,4,12,0.21,0.12,0.14", "c,30,9,0.19,0.08,0.16", "d,30,11,0.2,0.11,0.13",
          "e,30,11,0.22,0.1,0.12"},
         QStringLiteral("0"),
         "site b"},
        {"a seed beyond 64 bits", {}, QStringLiteral("99999999999999999999"), "--seed"},
    };
    for (const auto& c : cases) {
        Part<QLineEdit>(*dialog, "edRegionSeed")->setText(c.Seed);
        OpenAndWait(c.Rows.empty() ? kCascades : WriteSummary(QStringLiteral("refused.csv"), c.Rows));
        EXPECT_FALSE(dialog->Result().has_value()) << c.Why;
        EXPECT_TRUE(dialog->Failure().contains(QString::fromLatin1(c.Reason)))
            << c.Why << ": " << dialog->Failure().toStdString();
        EXPECT_EQ(Part<QLabel>(*dialog, "lblRegionProblems")->text(), dialog->Failure()) << c.Why;
        EXPECT_EQ(dialog->SitesTable()->rowCount(), 0) << c.Why;
        EXPECT_TRUE(dialog->Diagram()->Sites().empty()) << c.Why;
        EXPECT_EQ(dialog->GrowthChart()->CurveGraph(), nullptr) << c.Why;
        EXPECT_FALSE(Part<QPushButton>(*dialog, "btnRegionPicture")->isEnabled()) << c.Why;
    }
}

TEST_F(RegionDialogTest, ChartsGoToPicturesAndPaper) {
    OpenAndWait(kCascades);
    ASSERT_TRUE(dialog->Result().has_value());
    auto* charts = Part<QTabWidget>(*dialog, "tabsRegionCharts");
    const struct {
        int Tab;
        QString File;
    } cases[] = {{0, FData.filePath(QStringLiteral("diagram.png"))},
                 {1, FData.filePath(QStringLiteral("growth.bmp"))}};
    for (const auto& c : cases) {
        charts->setCurrentIndex(c.Tab);
        FPrompter->FileNames.push_back(c.File);
        Part<QPushButton>(*dialog, "btnRegionPicture")->click();
        const QImage image(c.File);
        ASSERT_FALSE(image.isNull()) << c.File.toStdString();
        EXPECT_GT(image.width(), 100);
    }
    EXPECT_TRUE(FPrompter->Messages.empty());
    // Printing draws the chart in front on the page, as the main chart's printing does.
    charts->setCurrentIndex(1);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(FData.filePath(QStringLiteral("growth.pdf")));
    PrintChart(dialog->CurrentChart(), &printer);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 1000);
    EXPECT_EQ(dialog->CurrentChart(), dialog->GrowthChart());
}

} // namespace
} // namespace tarn::test
