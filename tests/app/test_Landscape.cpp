// "拟合景观" on the curve tab: the landscape of the current curve's fit in its own window, on the example
// document, with the window's fit settings, the curve marked, the bootstrap's replicates as a cloud,
// profiled over Ex on request, stopped on request and saved as a picture.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/BandPanel.h"
#include "app/LandscapeDialog.h"
#include "app/MainFormOptimise.h"
#include "app/TARNMainForm.h"
#include "chart/LandscapeChart.h"
#include "statistics/ConfidenceBand.h"

namespace tarn::test {
namespace {

class LandscapeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        UseSettings(FDir, DefaultSettingsObject());
        form = std::make_unique<TTARNMainForm>();
        ASSERT_TRUE(form->OpenFile(QStringLiteral(TARN_SOURCE_DIR "/examples/shimen-annual-peaks.hfrq")));
        form->chart->EnsureBuilt();
        TTarnChartContent& content = form->chart->Content();
        for (std::size_t i = 1; i < content.SeriesCount() && !curve; ++i)
            if (content.Series(i)->Kind() == TSeriesKind::MatchLine) {
                curve = static_cast<TCustomMatchLineSeries*>(content.Series(i));
                TChartSelection selection;
                selection.Kind = TChartSelection::skSeries;
                selection.SeriesIndex = int(i);
                form->chart->Select(selection);
                emit form->chart->SelectionChanged(form->chart->Selection());
            }
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(form->_currentMatchLine, curve);
    }
    void TearDown() override {
        TdlgLandscape::SetShowModalHook({});
        TdlgLandscape::SetStopHook({});
    }

    TCurveParams Params() const { return {curve->Ex(), curve->Cv(), curve->Cs_Cv()}; }

    QTemporaryDir FDir;
    TPrompterScope FPrompter;
    std::unique_ptr<TTARNMainForm> form;
    TCustomMatchLineSeries* curve = nullptr;
};

// What the dialog shows on the example, checked while it is open.
void CheckShown(TdlgLandscape& dialog, TTARNMainForm& form, const TCustomMatchLineSeries* curve,
                TScriptedPrompter& prompter, const QTemporaryDir& dir) {
    const std::optional<TLandscape>& land = dialog.Landscape();
    ASSERT_TRUE(land.has_value());
    // The core's landscape of the fit the optimise command would run on this curve, around it.
    const std::optional<TLandscape> expected = EvaluateLandscape(TOptimiseController::Of(form).FitOf(*curve),
                                                                 {curve->Ex(), curve->Cv(), curve->Cs_Cv()});
    ASSERT_TRUE(expected);
    EXPECT_EQ(land->Values, expected->Values);
    EXPECT_EQ(land->Cv, expected->Cv);
    // The map holds a band for every cell with a value, none for the others.
    TLandscapeChart* chart = dialog.Chart();
    QCPColorMapData* map = chart->Map()->data();
    ASSERT_EQ(map->keySize(), int(land->Cv.size()));
    ASSERT_EQ(map->valueSize(), int(land->Cs_Cv.size()));
    const double reference = TLandscapeChart::BandReference(*land);
    int darkest = 0;
    for (int j = 0; j < map->valueSize(); ++j)
        for (int i = 0; i < map->keySize(); ++i) {
            const std::optional<double>& v = land->At(std::size_t(i), std::size_t(j));
            if (v) {
                EXPECT_EQ(map->cell(i, j), TLandscapeChart::BandOf(*v, reference)) << i << "," << j;
                darkest += map->cell(i, j) == 0;
            } else {
                EXPECT_TRUE(std::isnan(map->cell(i, j))) << i << "," << j;
            }
        }
    EXPECT_GE(darkest, 1) << "the least cell is in the first band";
    EXPECT_EQ(chart->Optimum()->data()->at(0)->key, curve->Cv());
    EXPECT_EQ(chart->Optimum()->data()->at(0)->value, curve->Cs_Cv());
    ASSERT_EQ(chart->Least()->dataCount(), 1);
    EXPECT_EQ(chart->Least()->data()->at(0)->key, land->Cv[*land->Least % land->Cv.size()]);
    EXPECT_EQ(chart->Cloud()->dataCount(), 0) << "no bootstrap ran";
    EXPECT_TRUE(dialog.Note()->text().contains(QStringLiteral("自助法"))) << "the note says why no cloud";
    EXPECT_TRUE(chart->TitleText().contains(QStringLiteral("Ex = "))) << chart->TitleText().toStdString();
    // The picture shows the map: its middle is not the background.
    dialog.resize(800, 600);
    dialog.show();
    QApplication::processEvents();
    chart->replot();
    const QImage picture = chart->toPixmap().toImage();
    const QPoint middle(int(chart->xAxis->coordToPixel(land->Cv[land->Cv.size() / 2])),
                        int(chart->yAxis->coordToPixel(land->Cs_Cv[land->Cs_Cv.size() / 2])));
    EXPECT_NE(picture.pixelColor(middle), QColor(Qt::white));

    // Profiled over Ex, recomputed when the box is ticked.
    dialog.ProfileBox()->setChecked(true);
    EXPECT_TRUE(dialog.Landscape() && dialog.Landscape()->ProfiledEx);
    EXPECT_TRUE(chart->TitleText().contains(QStringLiteral("最优 Ex"))) << chart->TitleText().toStdString();
    // Saved like the main chart: the file and picture dialogs, then the file.
    const QString file = dir.filePath(QStringLiteral("landscape.png"));
    prompter.FileNames.push_back(file);
    prompter.Filters.push_back(QStringLiteral("PNG 图片 (*.png)"));
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(prompter.PictureQuestions.size(), 1u);
    EXPECT_FALSE(QImage(file).isNull());
}

TEST_F(LandscapeTest, OpensOnTheExampleAndShowsTheMapOfTheWindowsFit) {
    int shown = 0;
    TdlgLandscape::SetShowModalHook([&](TdlgLandscape& dialog) {
        ++shown;
        CheckShown(dialog, *form, curve, *FPrompter, FDir);
        return 0;
    });
    form->actLandscape->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(FPrompter->Messages.empty())
        << (FPrompter->Messages.empty() ? "" : FPrompter->Messages[0].Text.toStdString());
}

TEST_F(LandscapeTest, ABootstrapBandAddsItsReplicatesAsACloudAndAStopShowsNothing) {
    Part<QComboBox>(*form, "cbbFitMethod")->setCurrentIndex(static_cast<int>(TFitMethod::LMoments));
    Part<QSpinBox>(*form, "spBandReplicates")->setValue(150);
    Part<QComboBox>(*form, "cbBandMethod")->setCurrentIndex(1);
    form->BandPanel().ShowAction()->trigger();
    ASSERT_NE(curve->CurrentBand(), nullptr);
    const std::vector<TCurveParams>& fits = curve->CurrentBand()->ReplicateFits();
    ASSERT_GE(fits.size(), 100u);
    int cloud = -1;
    TdlgLandscape::SetShowModalHook([&](TdlgLandscape& dialog) {
        QCPGraph* dots = dialog.Chart()->Cloud();
        cloud = dots->dataCount();
        // The dots are the replicates' (Cv, Cs/Cv), in the graph's order of Cv.
        double least = INFINITY;
        for (const TCurveParams& f : fits)
            least = std::min(least, f.Cv);
        if (cloud > 0) {
            EXPECT_EQ(dots->data()->at(0)->key, least);
        }
        return 0;
    });
    form->actLandscape->trigger();
    EXPECT_EQ(cloud, int(fits.size()));

    cloud = -1;
    TdlgLandscape::SetStopHook([] { return true; });
    form->actLandscape->trigger();
    EXPECT_EQ(cloud, -1) << "a stopped landscape is not shown";
    EXPECT_TRUE(FPrompter->Messages.empty()) << "a stop is no error";
    EXPECT_FALSE(form->statusBar()->currentMessage().isEmpty());
}

TEST(LandscapeChart, BandsFollowTheRatioToTheReference) {
    const struct {
        double Criterion, Reference;
        int Band;
    } rows[] = {{100, 100, 0},  {102, 100, 0}, {102.1, 100, 1}, {149, 100, 5},
                {1e6, 100, 10}, {0, 0, 0},     {1, 0, 10}};
    for (const auto& row : rows)
        EXPECT_EQ(TLandscapeChart::BandOf(row.Criterion, row.Reference), row.Band)
            << row.Criterion << " / " << row.Reference;
    // A landscape whose least criterion is 0 measures its bands from the least positive one.
    TLandscape land;
    land.Values = {std::nullopt, 0.0, 4.0, 2.0};
    EXPECT_EQ(TLandscapeChart::BandReference(land), 2.0);
    land.Values = {3.0, std::nullopt, 4.0};
    EXPECT_EQ(TLandscapeChart::BandReference(land), 3.0);
}

} // namespace
} // namespace tarn::test
