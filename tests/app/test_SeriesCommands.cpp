// The series commands of the main window driven through the real ribbon actions and menus, with the
// source-series dialog filled through its test hook; each command is checked by its effect on the
// chart content.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AskSourceSeries.h"
#include "app/ColorBox.h"
#include "app/PasteTable.h"
#include "app/TARNMainForm.h"
#include "chart/ChartColors.h"
#include "chart/CurveLegend.h"

namespace tarn::test {
namespace {

// One value a year from 1990 on, kept as text because the sheet cells take strings. They are not
// sorted: the two largest, 1200 and 950, stand second and fourth, so a result in rank order can be
// told from one in typing order.
const char* const Values[] = {"600", "1200", "580", "950", "500", "450", "400", "380", "300", "250"};

// Each test makes its window with MakeForm after the fixture is set up, so the window is a local
// of the test body and is gone before FPrompter and FDir are destroyed. Dialog input comes from
// the hook, message box answers from FPrompter, and selections from UserSelects.
class SeriesCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    // The hook is static and would outlive the test, so it is cleared here; otherwise a later test
    // opening the dialog would get this one's input.
    void TearDown() override { TdlgAskSourceSeries::SetShowModalHook({}); }

    // Settings are written before the window is constructed, so the window starts with them.
    // withMatchLine counts only when configKey is true; without it the default settings go in
    // unchanged, which is how the case of an absent key is made.
    std::unique_ptr<TTARNMainForm> MakeForm(bool withMatchLine = false, bool configKey = false) {
        nlohmann::ordered_json settings = DefaultSettingsObject();
        if (configKey)
            settings["config"]["withmatchline"] = withMatchLine;
        UseSettings(FDir, settings);
        auto form = std::make_unique<TTARNMainForm>();
        form->chart->EnsureBuilt();
        return form;
    }
    // The dialog gets the worked example with its historical flood, the given type, and OK.
    void DialogTypesExample(const QString& title, int typeIndex, bool ok = true) {
        // Captured by value, since the hook runs later, when an action opens the dialog, and by
        // then the arguments of this call are gone. Each call replaces the hook set before.
        TdlgAskSourceSeries::SetShowModalHook([=](TdlgAskSourceSeries& dlg) {
            for (int i = 0; i < 10; ++i) {
                dlg.Sheet()->SetCellText(i + 1, 0, QString::number(1990 + i));
                dlg.Sheet()->SetCellText(i + 1, 1, QString::fromLatin1(Values[i]));
            }
            // A surveyed period of 50 years with 2 extreme values, entered in the first data row
            // beside the first value.
            dlg.Sheet()->SetCellText(1, 2, QStringLiteral("50"));
            dlg.Sheet()->SetCellText(1, 3, QStringLiteral("2"));
            dlg.edTitle->setText(title);
            // A negative index leaves the dialog's curve type as the window set it up.
            if (typeIndex >= 0)
                dlg.cbbMatchLineType->setCurrentIndex(typeIndex);
            if (ok)
                dlg.accept();
            else
                dlg.reject();
            // Stands in for the result of a modal run, so accept and reject reach the command as a
            // real OK or Cancel would.
            return dlg.result();
        });
    }
    // Selects and then emits the signal by hand, so that the window's slots run as after a user's
    // click. Position counts from 0 with the axis labels there, so the first real series is 1.
    void UserSelects(TTARNMainForm& form, int position) {
        form.chart->Select({TChartSelection::skSeries, position, nullptr});
        emit form.chart->SelectionChanged(form.chart->Selection());
    }
    // Gives null when the series at the position is not a curve, so callers check the pointer
    // before reading parameters.
    TCustomMatchLineSeries* CurveAt(TTARNMainForm& form, std::size_t position) {
        return dynamic_cast<TCustomMatchLineSeries*>(form.chart->Content().Series(position));
    }

    QTemporaryDir FDir;
    TPrompterScope FPrompter;
};

// Runs the command once per case in a fresh window, then checks only as far as the case goes:
// nothing after a cancel, the points when no curve is wanted, and the curve last.
TEST_F(SeriesCommandsTest, AddSourceSeriesWithAndWithoutACurve) {
    struct Case {
        const char* name;
        bool configKey, withMatchLine, ok;
        int dialogType;          // combo index chosen in the dialog, -1 = keep the window's
        // With the axis labels always counted, 1 means nothing was added, 2 the points alone, and
        // 3 the points with a curve.
        std::size_t seriesAfter; // axis labels included
    };
    const Case cases[] = {
        {"withmatchline absent", false, false, true, -1, 2},
        {"withmatchline false", true, false, true, -1, 2},
        {"cancelled", true, true, false, -1, 1},
        {"withmatchline, P3", true, true, true, -1, 3},
        {"withmatchline, log P3 chosen in the dialog", true, true, true, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = MakeForm(c.withMatchLine, c.configKey);
        DialogTypesExample(QStringLiteral("实测洪峰"), c.dialogType, c.ok);
        form->actAddSourceSeries->trigger();
        TTarnChartContent& content = form->chart->Content();
        ASSERT_EQ(content.SeriesCount(), c.seriesAfter);
        if (c.seriesAfter == 1)
            continue;
        auto* points = dynamic_cast<TSourcePointSeries*>(content.Series(1));
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(points->Title(), "实测洪峰");
        ASSERT_EQ(points->Count(), 10u);
        // Points are kept by rank, so the first is 1200 although 600 was typed first.
        EXPECT_EQ(points->YValues()[0], 1200);
        // The largest value is ranked in the surveyed period, not in the ten years: 1 / (50 + 1) =
        // 0.019608.
        EXPECT_NEAR(points->PValues()[0], 0.019608, 1e-6);
        // The second point, 950, is still in the surveyed group, whose count is 2.
        EXPECT_EQ(points->ExtreamGroupValues()[1], 1);
        // The mean weighs the eight ordinary values up to the 48 years left of the period: (1200 +
        // 950 + 48 / 8 * 3460) / 50 = 458.2. The plain average of the ten would be 561.
        EXPECT_NEAR(points->Ex(), 458.2, 1e-9);
        // The series as typed stays with the points: values in the rows of the sheet, the group's period.
        ASSERT_TRUE(points->Observed());
        ASSERT_EQ(points->Observed()->Values.size(), 10u);
        EXPECT_EQ(points->Observed()->Values[0].X, 600);
        ASSERT_EQ(points->Observed()->Surveys.size(), 1u);
        EXPECT_EQ(points->Observed()->Surveys[0].Year, 50);
        if (c.seriesAfter == 2)
            continue;
        TCustomMatchLineSeries* curve = CurveAt(*form, 2);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->RefSourcePointSeries(), points);
        EXPECT_NE(curve->Color(), points->Color()) << "a curve has a colour of its own";
        if (c.dialogType == 3) {
            EXPECT_EQ(curve->GetMatchLineType(), mltLogP3);
            // For the log type the parameters are those of the logarithms: the mean of ln x with
            // the same weights as above is 6.067814.
            EXPECT_NEAR(curve->Ex(), 6.067814, 1e-6);
            EXPECT_NEAR(curve->Cv(), 0.056201, 1e-6);
            EXPECT_NEAR(curve->Cs_Cv(), 2.0, 1e-9); // LnCs fell back to 2 LnCv
        } else {
            EXPECT_EQ(curve->GetMatchLineType(), mltP3);
            EXPECT_NEAR(curve->Ex(), 458.2, 1e-9);
            // The curve keeps the ratio of Cs to Cv, here about 2.176, not Cs itself.
            EXPECT_NEAR(curve->Cs_Cv(), 0.825466 / 0.379288, 1e-4);
        }
    }
}

// Two actions add a curve from the typed boxes, and each takes the values at the moment it is
// triggered. The ratio is changed only between the two, so the first curve has the 3 the box
// started with and the second has 4.
TEST_F(SeriesCommandsTest, CurvesFromTypedParametersReferToNoSeries) {
    auto form = MakeForm();
    form->cbbMatchLineType->setCurrentIndex(int(mltGumbel));
    form->spAddEx->setValue(2500);
    form->spAddCv->setValue(0.8);
    form->actAddMatchLineFromParams->trigger();
    form->spAddCs_Cv->setValue(4);
    form->actAddMatchLine->trigger();
    ASSERT_EQ(form->chart->Content().SeriesCount(), 3u);
    TCustomMatchLineSeries* first = CurveAt(*form, 1);
    TCustomMatchLineSeries* second = CurveAt(*form, 2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetMatchLineType(), mltGumbel);
    EXPECT_EQ(first->Ex(), 2500);
    EXPECT_EQ(first->Cv(), 0.8);
    EXPECT_EQ(first->Cs_Cv(), 3);
    EXPECT_EQ(second->Cs_Cv(), 4);
    EXPECT_EQ(first->RefSourcePointSeries(), nullptr);
    EXPECT_EQ(second->RefSourcePointSeries(), nullptr);
    UserSelects(*form, 1);
    // With no point series behind the curve there is nothing to fit it to, so the command stays
    // disabled.
    EXPECT_FALSE(form->actOptimize->isEnabled());
}

// Covers the three states a point series can be in when a curve is asked for: statistics stored,
// statistics 0 but computable, and too few values for any.
TEST_F(SeriesCommandsTest, CurveFromASeriesUsesStoredOrPlainMomentsAndRefusesUndefinedOnes) {
    auto form = MakeForm();
    TTarnChartContent& content = form->chart->Content();
    FillSampleContent(
        content); // 1 points (stats stored), 2 and 3 curves, 4 points with one value, blank title
    auto* old = content.AddSourcePointSeries(); // as read from an old document: statistics 0
    old->SetTitle("  旧文档系列 ");
    const double y[] = {300, 200, 100};
    for (int i = 0; i < 3; ++i)
        old->AddPXp(0.25 * (i + 1), y[i], std::to_string(2000 + i));
    form->chart->EnsureBuilt();

    // The menu is filled when it is about to show, and it is never opened here, so the signal is
    // emitted by hand. The curves are left out; the entries are the point series, with a blank
    // title replaced by the series name and outer spaces trimmed.
    emit form->mnuAddFromSource->aboutToShow();
    const QList<QAction*> items = form->mnuAddFromSource->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("测试站实测洪峰"));
    EXPECT_EQ(items[1]->text(), QString::fromStdString(content.Series(4)->Name()));
    EXPECT_EQ(items[2]->text(), QStringLiteral("旧文档系列"));

    items[0]->trigger(); // stored statistics
    TCustomMatchLineSeries* fromStored = content.MatchLineSeries().back();
    EXPECT_EQ(fromStored->Ex(), 1800);
    EXPECT_EQ(fromStored->Cv(), 0.6);
    EXPECT_DOUBLE_EQ(fromStored->Cs_Cv(), 3);
    EXPECT_EQ(fromStored->RefSourcePointSeries(), content.Series(1));
    EXPECT_EQ(fromStored->GetMatchLineType(), mltP3);

    items[2]->trigger(); // computed plainly and stored
    TCustomMatchLineSeries* fromPlain = content.MatchLineSeries().back();
    // The mean of 300, 200 and 100 is 200. Dividing the squares, 20000, by n - 1 = 2 gives a
    // deviation of 100 and so a Cv of 0.5; dividing by n would give about 0.408.
    EXPECT_DOUBLE_EQ(old->Ex(), 200);
    EXPECT_DOUBLE_EQ(old->Cv(), 0.5);
    EXPECT_DOUBLE_EQ(fromPlain->Ex(), 200);
    EXPECT_EQ(fromPlain->RefSourcePointSeries(), old);
    EXPECT_NE(fromPlain->Color(), old->Color()) << "a curve has a colour of its own";

    const std::size_t before = content.SeriesCount();
    // The refusal is told in the status bar, and the series count must stay as it was.
    items[1]->trigger(); // one value: no moments
    EXPECT_EQ(content.SeriesCount(), before);
    EXPECT_TRUE(form->statusBar()->currentMessage().contains(QStringLiteral("未添加曲线")))
        << form->statusBar()->currentMessage().toStdString();
}

// Answers No first, to show that the question guards the deletion, then Yes. The curve made from
// the series survives it but must not keep a pointer to the deleted points.
TEST_F(SeriesCommandsTest, DeleteAsksAndClearsTheReferencesOfCurvesMadeFromTheSeries) {
    auto form = MakeForm();
    TTarnChartContent& content = form->chart->Content();
    FillSampleContent(content);
    form->chart->EnsureBuilt();
    TChartSeries* points = content.Series(1);
    TCustomMatchLineSeries* fitted = CurveAt(*form, 2);

    UserSelects(*form, 1);
    EXPECT_TRUE(form->actDelete->isEnabled());
    FPrompter->Answers = {QMessageBox::No};
    form->actDelete->trigger();
    EXPECT_EQ(content.IndexOf(points), 1);
    ASSERT_EQ(FPrompter->Messages.size(), 1u);
    EXPECT_EQ(FPrompter->Messages[0].Text, QStringLiteral("是否删除当前选择系列?"));
    EXPECT_EQ(FPrompter->Messages[0].Icon, QMessageBox::Question);

    FPrompter->Answers = {QMessageBox::Yes};
    form->actDelete->trigger();
    // The pointer is used only to look the series up, as the object may no longer be read. The
    // curve behind it moves from position 2 to 1.
    EXPECT_EQ(content.IndexOf(points), -1);
    EXPECT_EQ(content.IndexOf(fitted), 1);
    EXPECT_EQ(fitted->RefSourcePointSeries(), nullptr);
    EXPECT_EQ(form->chart->Selection().Kind, TChartSelection::skNone);
    EXPECT_FALSE(form->actDelete->isEnabled());
}

TEST_F(SeriesCommandsTest, HideThenShowThroughTheShowHideMenu) {
    auto form = MakeForm();
    TTarnChartContent& content = form->chart->Content();
    FillSampleContent(content);
    form->chart->EnsureBuilt();
    UserSelects(*form, 3);
    FPrompter->Answers = {QMessageBox::Yes};
    form->actHide->trigger();
    EXPECT_EQ(FPrompter->Messages.back().Text, QStringLiteral("是否隐藏当前选择系列?"));
    EXPECT_FALSE(content.Series(3)->Visible());
    EXPECT_EQ(content.SeriesCount(), 5u); // still in the chart

    // Entry i stands for series i + 1, since the axis labels at position 0 are not listed. Five
    // series thus give four entries, and the hidden series 3 is the unchecked entry 2.
    emit form->mnuShowHide->aboutToShow();
    QList<QAction*> items = form->mnuShowHide->actions();
    ASSERT_EQ(items.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(items[i]->isCheckable());
        EXPECT_EQ(items[i]->isChecked(), i != 2);
        // Each series by the name its legend line has, never the parameter text documents keep.
        EXPECT_FALSE(items[i]->text().startsWith(QStringLiteral("Ex:"))) << items[i]->text().toStdString();
        if (content.Series(std::size_t(i) + 1)->Kind() == TSeriesKind::MatchLine) {
            EXPECT_EQ(items[i]->text(), CurveLegendText(*static_cast<const TCustomMatchLineSeries*>(
                                            content.Series(std::size_t(i) + 1))));
        }
    }
    // The title box names a selected curve as the legend does too.
    UserSelects(*form, 2);
    EXPECT_EQ(form->cbbTitle->currentText(),
              CurveLegendText(*static_cast<const TCustomMatchLineSeries*>(content.Series(2))));
    // Triggering an entry flips its series: the hidden series 3 comes back and the visible series
    // 1 goes.
    items[2]->trigger();
    EXPECT_TRUE(content.Series(3)->Visible());
    items[0]->trigger();
    EXPECT_FALSE(content.Series(1)->Visible());
    // The entries are fetched again after this signal instead of reusing items, so that the check
    // marks read are those of the refilled menu.
    emit form->mnuShowHide->aboutToShow();
    EXPECT_FALSE(form->mnuShowHide->actions()[0]->isChecked());
    EXPECT_TRUE(form->mnuShowHide->actions()[2]->isChecked());
}

// The same title box and colour box serve whatever is selected, so the test goes through no
// selection, a curve, and the chart title, and checks where each edit lands.
TEST_F(SeriesCommandsTest, ColourAndTitleApplyToTheSelectionOnly) {
    auto form = MakeForm();
    TTarnChartContent& content = form->chart->Content();
    FillSampleContent(content);
    form->chart->EnsureBuilt();
    const TColor before = content.Series(2)->Color();
    const std::string titleBefore = content.Series(2)->Title();

    // Nothing selected: nothing changes.
    form->cbbTitle->setEditText(QStringLiteral("无主标题"));
    form->cbSeriesColor->SetColor(QColor(Qt::red));
    // The handler is called directly after the colour is set, in place of a user's pick in the
    // box.
    form->cbSeriesColorChange();
    EXPECT_EQ(content.Series(2)->Color(), before);
    EXPECT_EQ(content.Series(2)->Title(), titleBefore);

    UserSelects(*form, 2);
    form->cbbTitle->setEditText(QStringLiteral("P-Ⅲ型 适线"));
    EXPECT_EQ(content.Series(2)->Title(), "P-Ⅲ型 适线");
    form->cbSeriesColor->SetColor(QColor(0, 128, 255));
    form->cbSeriesColorChange();
    EXPECT_EQ(content.Series(2)->Color(), FromQColor(QColor(0, 128, 255)));

    // The title is no series, so its position is -1; text typed in the box now goes to the chart
    // title.
    form->chart->Select({TChartSelection::skTitle, -1, nullptr});
    emit form->chart->SelectionChanged(form->chart->Selection());
    form->cbbTitle->setEditText(QStringLiteral("水文频率分析曲线图"));
    EXPECT_EQ(form->chart->TitleText(), QStringLiteral("水文频率分析曲线图"));
}

} // namespace
} // namespace tarn::test
