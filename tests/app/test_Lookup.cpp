// The single lookup of group "互查" and the batch dialog opened from it, on the real window.
#include <QAction>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/QueryMatchLine.h"
#include "app/Ribbon.h"
#include "app/TARNMainForm.h"
#include "base/LoggingService.h"
#include "document/JsonText.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn::test {
namespace {

using json = nlohmann::ordered_json;

// Opens a real main window holding two curves with different types and parameters, the first of
// them selected. The Expected functions compute what the result boxes must show from the current
// widget values, so a test can change a box and compare again without restating numbers.
class LookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        // The settings have to be in place before the window is constructed on the next line.
        UseSettings(FDir, DefaultSettingsObject());
        form = std::make_unique<TTARNMainForm>();
        TTarnChartContent& content = form->chart->Content();
        // A new chart already holds one series at position 0, so this curve is at position 1 and
        // the Gumbel curve at position 2, the numbers that Select takes.
        p3 = content.AddMatchLineSeries(mltP3, 1000, 0.5, 3);
        gumbel = content.AddMatchLineSeries(mltGumbel, 800, 0.4, 2);
        form->chart->EnsureBuilt();
        Select(1);
    }
    // The hook is static and outlives the test. Clearing it keeps a later test from calling a
    // lambda whose captured locals are gone.
    void TearDown() override { TdlgQueryMatchLine::SetShowModalHook({}); }

    // Sets the selection in the chart and then emits the signal by hand, which stands in for the
    // click that would tell the window about it.
    void Select(int position) {
        TChartSelection selection;
        selection.Kind = TChartSelection::skSeries;
        selection.SeriesIndex = position;
        form->chart->Select(selection);
        emit form->chart->SelectionChanged(form->chart->Selection());
    }

    // What the two results must show for the curve type and the parameter boxes.
    QString ExpectedT(TMatchLineType type) const {
        // The return period is the reciprocal of the exceedance probability: P = 0.02 gives 50.0.
        // Rounding comes before formatting, so that ties go the way of RoundHalfEven and not of
        // the formatter.
        const double P = MatchLineXp2P(
            type, form->spXp->value(), Part<QDoubleSpinBox>(*form, "spEx")->value(),
            Part<QDoubleSpinBox>(*form, "spCv")->value(), Part<QDoubleSpinBox>(*form, "spCs_Cv")->value());
        return QString::number(RoundHalfEven(1 / P, 1), 'f', 1);
    }
    // The same probability as a percentage, padded on the left to seven characters: 0.1234 gives
    // two spaces and 12.34.
    QString ExpectedHint(TMatchLineType type) const {
        const double P = MatchLineXp2P(
            type, form->spXp->value(), Part<QDoubleSpinBox>(*form, "spEx")->value(),
            Part<QDoubleSpinBox>(*form, "spCv")->value(), Part<QDoubleSpinBox>(*form, "spCs_Cv")->value());
        return QString::asprintf("频率(%%):%7.2f", P * 100);
    }
    // The opposite direction: the period is turned into a probability first, so T = 100 looks up
    // the curve at 0.01.
    QString ExpectedXp(TMatchLineType type) const {
        const double Xp = MatchLineP2Xp(
            type, 1.0 / form->spT->value(), Part<QDoubleSpinBox>(*form, "spEx")->value(),
            Part<QDoubleSpinBox>(*form, "spCv")->value(), Part<QDoubleSpinBox>(*form, "spCs_Cv")->value());
        return QString::number(RoundHalfEven(Xp, 2), 'f', 2);
    }

    // Members are destroyed in reverse order, so the window goes first, while the prompter and the
    // settings folder it may still need exist.
    QTemporaryDir FDir;
    TPrompterScope FPrompter;
    std::unique_ptr<TTARNMainForm> form;
    // Both point into the chart content of form and must not be used once the window is gone.
    TCustomMatchLineSeries* p3 = nullptr;
    TCustomMatchLineSeries* gumbel = nullptr;
};

TEST_F(LookupTest, ToggleShowsAndHidesTheGroup) {
    // isHidden() reports the widget's own hidden flag and so works although the window is not
    // shown; isVisible() would be false in every step.
    EXPECT_TRUE(form->grpCrossLookup->isHidden());
    form->actCrossLookup->setChecked(true);
    EXPECT_FALSE(form->grpCrossLookup->isHidden());
    form->actCrossLookup->setChecked(false);
    EXPECT_TRUE(form->grpCrossLookup->isHidden());
}

TEST_F(LookupTest, BothDirectionsFollowTheValueTyped) {
    const struct {
        double Xp;
        int T;
    } rows[] = {{1000, 10}, {2500, 100}, {1800, 2}, {700, 10000}, {4000, 50}};
    // Both inputs are set before either result is checked, so a change of one must not disturb the
    // result of the other.
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "Xp " << row.Xp << ", T " << row.T);
        form->spXp->setValue(row.Xp);
        form->spT->setValue(row.T);
        EXPECT_EQ(form->edXp2T->text(), ExpectedT(mltP3));
        EXPECT_EQ(form->edXp2T->toolTip(), ExpectedHint(mltP3));
        EXPECT_EQ(form->edT2Xp->text(), ExpectedXp(mltP3));
    }
    // Shapes: one decimal for the period, two for the value, the hint a 7-wide percentage.
    form->spXp->setValue(1000);
    EXPECT_TRUE(form->edXp2T->text().contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d$"))));
    // Three characters that may be padding, one digit, the point and two decimals add up to the
    // width of 7.
    EXPECT_TRUE(form->edXp2T->toolTip().contains(
        QRegularExpression(QStringLiteral("^频率\\(%\\):[ \\d]{3}\\d\\.\\d\\d$"))))
        << form->edXp2T->toolTip().toStdString();
    form->spT->setValue(2);
    // A period of 2 means a probability of 0.5. The parameters are written out here, so this check
    // does not depend on the boxes as the Expected functions do.
    EXPECT_EQ(form->edT2Xp->text(),
              QString::number(RoundHalfEven(MatchLineP2Xp(mltP3, 0.5, 1000, 0.5, 3), 2), 'f', 2));
    EXPECT_TRUE(form->edXp2T->isReadOnly());
    EXPECT_TRUE(form->edT2Xp->isReadOnly());
}

TEST_F(LookupTest, ResultsFollowEveryChangeOfTheCurveWithoutTouchingTheInputs) {
    form->spXp->setValue(1500);
    form->spT->setValue(20);
    // Kept to prove that the result really moved; agreement with ExpectedXp alone would not show
    // that the text had changed.
    const QString before = form->edT2Xp->text();

    // Typed parameters.
    Part<QDoubleSpinBox>(*form, "spEx")->setValue(1200);
    EXPECT_EQ(form->edXp2T->text(), ExpectedT(mltP3));
    EXPECT_EQ(form->edT2Xp->text(), ExpectedXp(mltP3));
    EXPECT_NE(form->edT2Xp->text(), before);
    Part<QDoubleSpinBox>(*form, "spCs_Cv")->setValue(2.2);
    EXPECT_EQ(form->edT2Xp->text(), ExpectedXp(mltP3));

    // Another curve selected: its type and parameters.
    Select(2);
    // Selecting the second curve loads its parameters into the boxes, which also changes what the
    // Expected functions read.
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spEx")->value(), 800);
    EXPECT_EQ(form->edXp2T->text(), ExpectedT(mltGumbel));
    EXPECT_EQ(form->edT2Xp->text(), ExpectedXp(mltGumbel));
    // Both calls use the same box values, so a difference here can come only from the type.
    // Without it, a lookup stuck on the first curve's type could pass the two checks above.
    EXPECT_NE(ExpectedXp(mltGumbel), ExpectedXp(mltP3)) << "the type matters for this check";

    EXPECT_DOUBLE_EQ(form->spXp->value(), 1500);
    EXPECT_EQ(form->spT->value(), 20);
}

TEST_F(LookupTest, AResultThatCannotBeComputedIsEmptiedNotLeftStale) {
    form->spXp->setValue(1500);
    form->spT->setValue(20);
    // The results must be filled beforehand, otherwise finding them empty later would prove
    // nothing.
    ASSERT_FALSE(form->edXp2T->text().isEmpty());
    ASSERT_FALSE(form->edT2Xp->text().isEmpty());
    // A Cv of 0 is no curve: the curve functions refuse it, and neither result is left standing.
    {
        // With its signals blocked the box takes the 0 without the window reacting, so the lookup
        // has to be refreshed by hand below.
        const QSignalBlocker quiet(Part<QDoubleSpinBox>(*form, "spCv"));
        Part<QDoubleSpinBox>(*form, "spCv")->setValue(0);
    }
    form->RefreshCrossLookup();
    EXPECT_TRUE(form->edXp2T->text().isEmpty());
    EXPECT_TRUE(form->edXp2T->toolTip().isEmpty());
    EXPECT_TRUE(form->edT2Xp->text().isEmpty());
    // And with sound parameters again, both come back.
    Part<QDoubleSpinBox>(*form, "spCv")->setValue(0.5);
    // The signals are unblocked again, so setting the box is enough to refill both results.
    EXPECT_EQ(form->edXp2T->text(), ExpectedT(mltP3));
    EXPECT_EQ(form->edT2Xp->text(), ExpectedXp(mltP3));
}

TEST_F(LookupTest, BatchDialogWorksOnTheCurveAtOpeningAndTracesTheObjectOnOK) {
    std::vector<std::string> trace;
    // The sink holds a reference to trace, which is why it is removed at the end of the test.
    SetLogSink([&](const std::string& line) { trace.push_back(line); });
    Part<QDoubleSpinBox>(*form, "spEx")->setValue(1234.5);
    // The same dialog is run once confirmed and once cancelled; the difference must lie in the
    // trace alone.
    for (const int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        SCOPED_TRACE(result);
        trace.clear();
        bool shown = false;
        // The hook runs in place of the modal loop, and its return value serves as the dialog's
        // result. Without it the trigger below would wait for a user.
        TdlgQueryMatchLine::SetShowModalHook([&](TdlgQueryMatchLine& dialog) {
            shown = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("频率曲线多值批量互查"));
            EXPECT_EQ(dialog.edEx->text(), QStringLiteral("1234.5"));
            EXPECT_EQ(dialog.edCv->text(), QStringLiteral("0.5"));
            EXPECT_EQ(dialog.edCs_Cv->text(), QStringLiteral("3"));
            dialog.Calculate();
            // The first result cell is the curve's value at probability 0.01 for the Ex typed
            // above, rounded to two decimals.
            EXPECT_EQ(dialog.CellText(1, 1), QString::fromStdString(FormatGeneral(RoundHalfEven(
                                                 MatchLineP2Xp(mltP3, 0.01, 1234.5, 0.5, 3), 2))));
            return result;
        });
        form->actBatchLookup->trigger();
        // The expectations inside the hook count for nothing if it was not called, so this is
        // checked separately.
        EXPECT_TRUE(shown);
        if (result == QDialog::Accepted) {
            ASSERT_EQ(trace.size(), 1u);
            // The JSON type keeps the order of insertion, so comparing the text also fixes the
            // order of the keys.
            const json expected = {{"Ex", 1234.5},
                                   {"Cv", 0.5},
                                   {"Cs_Cv", 3.0},
                                   {"FormTitle", "频率曲线多值批量互查"},
                                   {"MatchLineType", "mltP3"}};
            EXPECT_EQ(trace[0], "Debug[" + WriteJsonText(expected) + "]");
        } else {
            EXPECT_TRUE(trace.empty());
        }
        EXPECT_DOUBLE_EQ(p3->Ex(), 1234.5) << "nothing else changes";
    }
    SetLogSink({});
}

} // namespace
} // namespace tarn::test
