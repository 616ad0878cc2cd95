// The series behind a point series as the window's estimation, band, compare and review read it: the
// series kept beside the points where there is one (handed over by the source-series dialog or a fit of
// tarn-cli), else the series the points are the plot of, as for the points of an older document.
#include <QAction>
#include <QComboBox>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/SeriesSample.h"
#include "app/TARNMainForm.h"
#include "fitting/MethodFit.h"
#include "series/ChartContent.h"

namespace tarn::test {
namespace {

// The worked example in the order of its years.
TSourceSeries WorkedExample() {
    TSourceSeries s;
    s.Title = "某站洪峰流量";
    const double values[] = {600, 1200, 580, 950, 500, 450, 400, 380, 300, 250};
    for (int i = 0; i < 10; ++i)
        s.Observed.Values.push_back({values[i], std::to_string(1990 + i)});
    return s;
}

struct Case {
    const char* why;
    TSourceSeries source;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"values only, in the order of their years", WorkedExample()});
    TSourceSeries surveyed = WorkedExample();
    surveyed.Observed.Surveys = {TSurvey(50, 2, 0, 900.0)};
    cases.push_back({"a surveyed group with its threshold", surveyed});
    TSourceSeries low = surveyed;
    low.Observed.LowThreshold = 320;
    cases.push_back({"and a low-outlier threshold", low});
    TSourceSeries treated = surveyed;
    treated.Position = TPlottingPosition::Hazen;
    treated.Treatment = TSampleTreatment::Independent;
    cases.push_back({"Hazen and independent samples", treated});
    return cases;
}

void ExpectSameSample(const TEmpiricalFrequencyResult& got, const TEmpiricalFrequencyResult& want) {
    ASSERT_EQ(got.Points.size(), want.Points.size());
    for (std::size_t i = 0; i < got.Points.size(); ++i) {
        EXPECT_EQ(got.Points[i].Xp, want.Points[i].Xp) << i;
        EXPECT_EQ(got.Points[i].P, want.Points[i].P) << i;
        EXPECT_EQ(got.Points[i].Label, want.Points[i].Label) << i;
        EXPECT_EQ(got.Points[i].Group, want.Points[i].Group) << i;
        EXPECT_EQ(got.Points[i].MeanWeight, want.Points[i].MeanWeight) << i;
    }
    EXPECT_EQ(got.Ex, want.Ex);
    EXPECT_EQ(got.Cv, want.Cv);
    EXPECT_EQ(got.Cs, want.Cs);
    EXPECT_EQ(got.Thresholds, want.Thresholds);
    EXPECT_EQ(got.LowThreshold, want.LowThreshold);
}

} // namespace

// With the series kept, the window reads it as entered: values in entry order (their rows), the survey
// periods as given, the low-outlier threshold. The same points without it (an older document) give
// the series back from the plot: the values by rank, the same groups and frequencies, and nothing of
// what the plot does not show.
TEST(SeriesSample, TheKeptSeriesIsReadAsEnteredAndPointsAloneAreRebuilt) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.why);
        const TObservedSeries& entered = c.source.Observed;
        TTarnChartContent content;
        const TSourcePointSeries* kept = content.AddSourceSeries(c.source);
        const TObservedSeries read = ObservedOfPoints(*kept);
        ASSERT_EQ(read.Values.size(), entered.Values.size());
        for (std::size_t i = 0; i < read.Values.size(); ++i) {
            EXPECT_EQ(read.Values[i].X, entered.Values[i].X) << i;
            EXPECT_EQ(read.Values[i].Label, entered.Values[i].Label) << i;
        }
        EXPECT_EQ(read.LowThreshold, entered.LowThreshold);
        const TEmpiricalFrequencyResult cli =
            CalcEmpiricalFrequency(entered, mltP3, c.source.Position, c.source.Treatment);
        const TEmpiricalFrequencyResult window = SampleOfPoints(*kept, mltP3);
        ExpectSameSample(window, cli);
        for (std::size_t i = 0; i < window.Points.size(); ++i)
            EXPECT_EQ(window.Points[i].Index, cli.Points[i].Index) << "the row of point " << i;

        TSourcePointSeries* alone = content.AddSourcePointSeries();
        for (std::size_t i = 0; i < kept->Count(); ++i)
            alone->AddPXp(kept->PValues()[i], kept->YValues()[i], kept->WValues()[i],
                          static_cast<int>(kept->ExtreamGroupValues()[i]), kept->Labels()[i]);
        alone->SetPlottingPosition(kept->PlottingPosition());
        alone->SetSampleTreatment(kept->SampleTreatment());
        alone->SetThresholds(kept->Thresholds());
        ASSERT_FALSE(alone->Observed());
        const TObservedSeries rebuilt = ObservedOfPoints(*alone);
        EXPECT_EQ(rebuilt.Values.front().X, 1200); // by rank
        ASSERT_EQ(rebuilt.Surveys.size(), entered.Surveys.size());
        for (std::size_t k = 0; k < rebuilt.Surveys.size(); ++k) {
            EXPECT_EQ(rebuilt.Surveys[k].Year, entered.Surveys[k].Year);
            EXPECT_EQ(rebuilt.Surveys[k].Count, entered.Surveys[k].Count);
            EXPECT_EQ(rebuilt.Surveys[k].Threshold, entered.Surveys[k].Threshold);
        }
        EXPECT_FALSE(rebuilt.LowThreshold);
        TEmpiricalFrequencyResult withoutLow = cli;
        withoutLow.LowThreshold.reset();
        ExpectSameSample(SampleOfPoints(*alone, mltP3), withoutLow);
    }
}

// The estimation command reads the series kept with the points: with a low-outlier threshold, the
// expected moments read the values below it as censored in the window exactly as tarn-cli reads them.
TEST(SeriesSample, TheWindowsEstimateIsTheOneOfTheSeriesItWasGiven) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UseSettings(dir, DefaultSettingsObject());
    TPrompterScope prompter;
    TTARNMainForm form;
    TTarnChartContent& content = form.chart->Content();
    const TSourceSeries source = Cases()[2].source;
    ASSERT_TRUE(source.Observed.LowThreshold);
    TSourcePointSeries* points = content.AddSourceSeries(source);
    TCustomMatchLineSeries* curve =
        content.AddMatchLineSeries(mltP3, points->Ex(), points->Cv(), points->Cs() / points->Cv());
    curve->SetRefSourcePointSeries(points);
    form.chart->EnsureBuilt();
    TChartSelection selection;
    selection.Kind = TChartSelection::skSeries;
    selection.SeriesIndex = content.IndexOf(curve);
    form.chart->Select(selection);
    emit form.chart->SelectionChanged(form.chart->Selection());
    ASSERT_EQ(form._currentMatchLine, curve);
    QComboBox* method = Part<QComboBox>(form, "cbbFitMethod");
    method->setCurrentIndex(method->findData(static_cast<int>(TFitMethod::ExpectedMoments)));
    form.actOptimize->trigger();
    ASSERT_TRUE(prompter->Messages.empty()) << prompter->Messages[0].Text.toStdString();

    TFitChoices choices;
    choices.Type = mltP3;
    const TEmpiricalFrequencyResult sample = CalcEmpiricalFrequency(source.Observed, mltP3);
    const TMethodFit cli = FitByMethod(sample, TFitMethod::ExpectedMoments, choices);
    EXPECT_DOUBLE_EQ(curve->Ex(), cli.Params.Ex);
    EXPECT_DOUBLE_EQ(curve->Cv(), cli.Params.Cv);
    EXPECT_DOUBLE_EQ(curve->Cs_Cv(), cli.Params.Cs_Cv);
    // Read from the plot, the series would have no threshold and another estimate.
    TEmpiricalFrequencyResult uncensored = sample;
    uncensored.LowThreshold.reset();
    EXPECT_NE(FitByMethod(uncensored, TFitMethod::ExpectedMoments, choices).Params.Ex, cli.Params.Ex);
}

} // namespace tarn::test
