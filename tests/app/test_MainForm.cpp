// The main window driven through its real widgets: start-up, the selection state table, the
// parameter guard, the data tab, and documents opened and saved through the ribbon commands.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/CurveParamBoxes.h"
#include "app/Ribbon.h"
#include "app/TARNMainForm.h"
#include "document/JsonZipFile.h"

namespace tarn::test {
namespace {

// Gives each test its own settings folder and a prompter that stands in for message boxes and file
// dialogs. Windows are made inside the tests with MakeForm, because many of them need other
// settings or a document on the command line first.
class MainFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        // Runs before any window exists; a test that needs other settings calls UseSettings again
        // before MakeForm.
        UseSettings(FDir, DefaultSettingsObject());
    }
    // The arguments play the role of the command line. Building the chart at once spares the tests
    // from having to show the window before they look at chart elements.
    std::unique_ptr<TTARNMainForm> MakeForm(const QStringList& arguments = {}) {
        auto form = std::make_unique<TTARNMainForm>(arguments);
        form->chart->EnsureBuilt();
        return form;
    }
    // Gives null when the series at that position is not a curve. The position counts all series
    // of the chart, point series included.
    TCustomMatchLineSeries* CurveAt(TTARNMainForm& form, int position) {
        return dynamic_cast<TCustomMatchLineSeries*>(form.chart->Content().Series(std::size_t(position)));
    }
    // Selects as a click would: the chart reports the selection to the window.
    void UserSelects(TTARNMainForm& form, const TChartSelection& selection) {
        form.chart->Select(selection);
        // The signal is emitted by hand because the window's reaction to it is what the tests look
        // at.
        emit form.chart->SelectionChanged(form.chart->Selection());
    }

    // Both members outlive the windows, which are locals of the test bodies, so a window can still
    // use them while it closes.
    QTemporaryDir FDir;
    TPrompterScope FPrompter;
};

TEST_F(MainFormTest, StartsInTheDocumentedState) {
    auto form = MakeForm();
    // The [*] is Qt's placeholder for the modified mark; windowTitle() returns it unexpanded.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("未命名[*] - Tarn 水文频率分析"));
    EXPECT_EQ(form->ribbon->CurrentTab(), 0);
    EXPECT_FALSE(form->ribbon->IsContextVisible(TTARNMainForm::ContextCurve));
    EXPECT_FALSE(form->ribbon->IsContextVisible(TTARNMainForm::ContextSeries));
    // Tabs 2 and 3 belong to the curve and series contexts, so they exist with their captions from
    // the start but stay out of sight until something is selected.
    EXPECT_FALSE(form->ribbon->IsTabVisible(2));
    EXPECT_FALSE(form->ribbon->IsTabVisible(3));
    EXPECT_EQ(form->ribbon->Tab(2)->Caption(), QStringLiteral("频率曲线"));
    EXPECT_EQ(form->ribbon->Tab(3)->Caption(), QStringLiteral("编辑"));
    for (QDoubleSpinBox* box : {Part<QDoubleSpinBox>(*form, "spEx"), Part<QDoubleSpinBox>(*form, "spCv"),
                                Part<QDoubleSpinBox>(*form, "spCs_Cv")})
        EXPECT_FALSE(box->isEnabled());
    // The disabled boxes still hold starting values, though there is no curve to take them from.
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spEx")->value(), 100);
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCv")->value(), 0.5);
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCs_Cv")->value(), 3.0);
    EXPECT_FALSE(form->actOptimize->isEnabled());
    EXPECT_FALSE(form->actDelete->isEnabled());
    ASSERT_EQ(Part<QComboBox>(*form, "cbbAlgorithm")->count(), 2);
    EXPECT_EQ(Part<QComboBox>(*form, "cbbAlgorithm")->currentText(), QStringLiteral("TNSDESolver"));
    EXPECT_EQ(Part<QComboBox>(*form, "cbbAlgorithm")->itemText(1), QStringLiteral("TSimpleSolver"));
    // isHidden() is the widget's own flag, so it can be tested although the window has not been
    // shown.
    EXPECT_TRUE(Part<QWidget>(*form, "rowAlgorithm")->isHidden());
    EXPECT_TRUE(Part<QWidget>(*form, "rowElite")->isHidden());
    EXPECT_EQ(form->cbbMatchLineType->currentText(), QStringLiteral("P-Ⅲ型分布"));
    EXPECT_EQ(form->FMatchLineType, mltP3);
    EXPECT_EQ(form->lblVersion->text(), QStringLiteral("版本: 2.0"));
    // A chart without a document already has one series; the positions used by the other tests
    // count from there.
    EXPECT_EQ(form->chart->Content().SeriesCount(), 1u);
    EXPECT_EQ(form->_currentMatchLine, nullptr);
    EXPECT_TRUE(FPrompter->Messages.empty());
}

TEST_F(MainFormTest, CurveTypeBoxSetsTheTypeOfNewCurves) {
    auto form = MakeForm();
    const struct {
        int Index;
        TMatchLineType Type;
    } rows[] = {{0, mltNormal}, {1, mltLogNormal}, {2, mltP3}, {3, mltLogP3}, {4, mltGumbel}};
    // The order of the entries in the box is the contract here: each index must lead to exactly
    // this type.
    for (const auto& row : rows) {
        form->cbbMatchLineType->setCurrentIndex(row.Index);
        EXPECT_EQ(form->FMatchLineType, row.Type) << "index " << row.Index;
    }
    // One past the last valid index must fall back to P3. The loop ended on Gumbel, so the
    // fallback is visible as a change.
    form->cbbMatchLineTypeChange(MatchLineTypeCount);
    EXPECT_EQ(form->FMatchLineType, mltP3);
}

TEST_F(MainFormTest, NewVersionNoticeFollowsTheSettings) {
    const struct {
        const char* Remote;
        const char* Installed;
        bool Shown;
    } rows[] = {{"2.1", "2.0", true}, {"2.0", "2.0", false}, {"1.9", "2.0", false}};
    // A new window is needed for each row, since the notice is decided from the settings that were
    // in force when it was made.
    for (const auto& row : rows) {
        auto settings = DefaultSettingsObject();
        settings["remoteversion"] = row.Remote;
        settings["version"] = row.Installed;
        UseSettings(FDir, settings);
        auto form = MakeForm();
        // Only a remote version above the installed one shows the notice; equal and older ones,
        // such as 1.9 against 2.0, do not.
        EXPECT_EQ(!form->grpNotice->isHidden(), row.Shown) << row.Remote << " vs " << row.Installed;
    }
}

TEST_F(MainFormTest, TitleSuggestionsComeFromTheSettings) {
    auto settings = DefaultSettingsObject();
    // Two plain strings in braces become a JSON array, not an object, since neither element is
    // itself a pair.
    settings["titles"] = {"洪峰流量(m³/s)", "时段洪量(万m³)"};
    UseSettings(FDir, settings);
    auto form = MakeForm();
    ASSERT_EQ(form->cbbTitle->count(), 2);
    EXPECT_EQ(form->cbbTitle->itemText(0), QStringLiteral("洪峰流量(m³/s)"));
    EXPECT_EQ(form->cbbTitle->itemText(1), QStringLiteral("时段洪量(万m³)"));
}

TEST_F(MainFormTest, OpensTheDocumentNamedOnTheCommandLine) {
    const QString file = WriteSampleDocument(FDir);
    auto form = MakeForm({file});
    const TTarnChartContent& content = form->chart->Content();
    // Checked with ASSERT, as the rest of the test makes sense only when the sample was really
    // loaded.
    ASSERT_EQ(content.SeriesCount(), 5u);
    EXPECT_EQ(content.Title(), "测试站年最大洪峰流量频率曲线");
    EXPECT_EQ(form->chart->TitleElement()->text(), QStringLiteral("测试站年最大洪峰流量频率曲线"));
    // The window keeps the absolute path, whatever form the argument had.
    EXPECT_EQ(form->CurrentFileName(), QFileInfo(file).absoluteFilePath());

    // A missing file is ignored without a word.
    auto other = MakeForm({FDir.filePath(QStringLiteral("missing.hfrq"))});
    // The chart is left with the single series of a new document, and the prompter has recorded no
    // message.
    EXPECT_EQ(other->chart->Content().SeriesCount(), 1u);
    EXPECT_TRUE(FPrompter->Messages.empty());
}

TEST_F(MainFormTest, SelectionDrivesTheStateTable) {
    auto form = MakeForm({WriteSampleDocument(FDir)});
    TTarnChartContent& content = form->chart->Content();
    // Built apart from the table because an axis title is identified by the axis itself; the
    // series index of -1 means no series.
    TChartSelection axisTitle{TChartSelection::skAxisTitle, -1, form->chart->xAxis};
    // Each row is one kind of selection and the state of the commands it must produce. The two
    // curves differ in one point: the one at position 2 refers to a point series and can be
    // optimised, the one at position 3 cannot. Titles open the series context, since their text
    // can be edited, but cannot be deleted.
    const struct {
        const char* What;
        TChartSelection Selection;
        bool IsCurve;
        bool CanOptimise;
        bool CurveContext;
        bool SeriesContext;
        bool CanDelete;
    } rows[] = {
        {"fitted curve", {TChartSelection::skSeries, 2}, true, true, true, true, true},
        {"typed curve", {TChartSelection::skSeries, 3}, true, false, true, true, true},
        {"point series", {TChartSelection::skSeries, 1}, false, false, false, true, true},
        {"chart title", {TChartSelection::skTitle}, false, false, false, true, false},
        {"axis title", axisTitle, false, false, false, true, false},
        {"nothing", {}, false, false, false, false, false},
    };
    // The rows run on one window without a reset, so each of them also checks that the state of
    // the previous selection is cleared.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        UserSelects(*form, row.Selection);
        if (row.IsCurve)
            EXPECT_EQ(form->_currentMatchLine, content.Series(std::size_t(row.Selection.SeriesIndex)));
        else
            EXPECT_EQ(form->_currentMatchLine, nullptr);
        // The parameter boxes are enabled exactly when a curve is current, even for a curve that
        // cannot be optimised.
        for (QDoubleSpinBox* box : {Part<QDoubleSpinBox>(*form, "spEx"), Part<QDoubleSpinBox>(*form, "spCv"),
                                    Part<QDoubleSpinBox>(*form, "spCs_Cv")})
            EXPECT_EQ(box->isEnabled(), row.IsCurve);
        EXPECT_EQ(form->actOptimize->isEnabled(), row.CanOptimise);
        EXPECT_EQ(form->ribbon->IsContextVisible(TTARNMainForm::ContextCurve), row.CurveContext);
        EXPECT_EQ(form->ribbon->IsContextVisible(TTARNMainForm::ContextSeries), row.SeriesContext);
        EXPECT_EQ(form->actDelete->isEnabled(), row.CanDelete);
        // Hiding shares its condition with deleting: a series must be selected, a title is not
        // enough.
        EXPECT_EQ(form->actHide->isEnabled(), row.CanDelete);
    }
}

// The buttons of the ribbon keep their icons through selections and commands (a button takes its
// icon from its action whenever the action changes).
TEST_F(MainFormTest, RibbonButtonsKeepTheirIcons) {
    auto form = MakeForm({WriteSampleDocument(FDir)});
    // The buttons that have an icon at the start are remembered, so buttons without one by design
    // are not held to the check at the end.
    QList<QToolButton*> withIcon;
    for (QToolButton* button : form->ribbon->findChildren<QToolButton*>())
        if (!button->icon().isNull())
            withIcon << button;
    // Guards against a check over an empty or nearly empty list, which would pass without testing
    // anything.
    ASSERT_GT(withIcon.size(), 10);
    UserSelects(*form, {TChartSelection::skSeries, 2});
    UserSelects(*form, {TChartSelection::skSeries, 1});
    form->actHide->setEnabled(false); // as the lock of a running command does
    form->actHide->setEnabled(true);
    // The actions that open the two menus are found by their menu and switched off and on, since
    // each such change makes their buttons copy the action's icon again.
    for (QAction* action : form->findChildren<QAction*>())
        if (action->menu() == form->mnuShowHide || action->menu() == form->mnuAddFromSource) {
            action->setEnabled(false);
            action->setEnabled(true);
        }
    UserSelects(*form, {});
    for (QToolButton* button : withIcon)
        EXPECT_FALSE(button->icon().isNull()) << button->text().toStdString();
}

TEST_F(MainFormTest, CurveTabIsSelectedOnlyWhenItWasHidden) {
    auto form = MakeForm({WriteSampleDocument(FDir)});
    // Starts from a state where the curve tab is hidden, which the next selection needs in order
    // to open it.
    UserSelects(*form, {TChartSelection::skSeries, 1});
    EXPECT_EQ(form->ribbon->CurrentTab(), 3) << "a point series opens the edit tab";
    UserSelects(*form, {TChartSelection::skSeries, 2});
    EXPECT_EQ(form->ribbon->CurrentTab(), 2) << "a curve opens the curve tab";
    // The edit tab is chosen by hand while the curve tab stays visible; going from one curve to
    // another must respect that choice.
    form->ribbon->SetCurrentTab(3);
    UserSelects(*form, {TChartSelection::skSeries, 3});
    EXPECT_EQ(form->ribbon->CurrentTab(), 3) << "the curve tab was visible already";
}

TEST_F(MainFormTest, SelectionFillsTheStyleBoxes) {
    auto form = MakeForm({WriteSampleDocument(FDir)});
    // One combo box serves series, chart title and axis titles, so each selection has to replace
    // the text left by the one before.
    UserSelects(*form, {TChartSelection::skSeries, 1});
    EXPECT_EQ(form->cbbTitle->currentText(), QStringLiteral("测试站实测洪峰"));
    UserSelects(*form, {TChartSelection::skTitle});
    EXPECT_EQ(form->cbbTitle->currentText(), QStringLiteral("测试站年最大洪峰流量频率曲线"));
    UserSelects(*form, {TChartSelection::skAxisTitle, -1, form->chart->yAxis});
    EXPECT_EQ(form->cbbTitle->currentText(), QStringLiteral("流量(m³/s)"));
    // Filling the boxes is no edit: the chart keeps its title.
    EXPECT_EQ(form->chart->Content().Title(), "测试站年最大洪峰流量频率曲线");
}

// Parameters the curve functions refuse (a Cv of 0, a negative mean) are not
// taken: the curve keeps its parameters and the boxes and the status bar say why; good ones clear it.
TEST_F(MainFormTest, RefusedParametersLeaveTheCurveAsItWasAndSayWhy) {
    auto form = MakeForm({WriteSampleDocument(FDir)});
    TCustomMatchLineSeries* curve = CurveAt(*form, 2);
    // Each row names a curve type, the box to change, a value that type refuses and one it
    // accepts.
    const struct {
        TMatchLineType Type;
        const char* Box;
        double Value;
        double Good;
    } rows[] = {{mltP3, "spCv", 0, 0.5}, {mltGumbel, "spEx", -100, 1500}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Box);
        curve->SetMatchLineType(row.Type);
        // Sets the curve back to known values, because the good value of the previous row was
        // accepted and changed it.
        curve->SetParams(1800, 0.6, 3);
        // Selecting the curve again brings the boxes in line with the parameters set directly
        // above.
        UserSelects(*form, {TChartSelection::skSeries, 2});
        QDoubleSpinBox* box = Part<QDoubleSpinBox>(*form, row.Box);
        box->setValue(row.Value);
        // The curve keeps the 1800 and 0.6 from above, while the box still shows the refused
        // value.
        EXPECT_DOUBLE_EQ(curve->Ex(), 1800);
        EXPECT_DOUBLE_EQ(curve->Cv(), 0.6);
        EXPECT_TRUE(form->statusBar()->currentMessage().startsWith(QStringLiteral("参数未被采用：")))
            << form->statusBar()->currentMessage().toStdString();
        EXPECT_FALSE(box->toolTip().isEmpty());
        // The accepted value must also remove the explanation, otherwise the tooltip would go on
        // naming an error that is gone.
        box->setValue(row.Good);
        EXPECT_TRUE(box->toolTip().isEmpty());
    }
}

TEST_F(MainFormTest, ParameterBoxesReachTheCurrentCurveButNotWhileGuarded) {
    auto form = MakeForm({WriteSampleDocument(FDir)});
    TCustomMatchLineSeries* curve = CurveAt(*form, 2);
    int changes = 0;
    // Counts the change notices of this one curve. That makes a needless recomputation visible
    // even when the values end up the same.
    const int id = form->chart->Content().AddListener([&](const TChartChange& change) {
        if (change.Kind == TChartChangeKind::SeriesChanged && change.Series == curve)
            ++changes;
    });

    UserSelects(*form, {TChartSelection::skSeries, 2});
    // Filling three boxes would send three change signals; the guard has to hold them back from
    // the curve.
    EXPECT_EQ(changes, 0) << "showing the curve's parameters must not recompute it";
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spEx")->value(), 1800);
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCv")->value(), 0.6);
    EXPECT_DOUBLE_EQ(Part<QDoubleSpinBox>(*form, "spCs_Cv")->value(), 3);

    Part<QDoubleSpinBox>(*form, "spCv")->setValue(0.55);
    // At least one notice is required, not exactly one, since setting a parameter may be reported
    // more than once.
    EXPECT_GE(changes, 1);
    EXPECT_DOUBLE_EQ(curve->Cv(), 0.55);
    // Typing in one box must not alter the other parameters.
    EXPECT_DOUBLE_EQ(curve->Ex(), 1800);
    // The automatic title follows the parameters, with two decimals for each.
    EXPECT_EQ(curve->Title(), "Ex:1800.00;Cv:0.55;Cs/Cv:3.00");
    // The curve's points are recomputed as well; index 2 is the point at probability 0.01.
    EXPECT_DOUBLE_EQ(curve->YValues()[2], MatchLineP2Xp(mltP3, 0.01, 1800, 0.55, 3));

    const int before = changes;
    // Showing a curve's parameters is not an edit.
    form->ParamBoxes().Show({2000, 0.55, 3});
    // Ex was shown as 2000 by the call above, yet the curve stays at 1800 and sends no notice.
    EXPECT_EQ(changes, before);
    EXPECT_DOUBLE_EQ(curve->Ex(), 1800);

    // With nothing selected the boxes reach no curve at all.
    UserSelects(*form, {});
    Part<QDoubleSpinBox>(*form, "spCv")->setValue(0.7);
    // The curve still exists but is no longer selected, so it keeps the 0.55 typed earlier.
    EXPECT_DOUBLE_EQ(curve->Cv(), 0.55);
    // The listener refers to locals that are destroyed before the window, so it is taken off while
    // they still exist.
    form->chart->Content().RemoveListener(id);
}

TEST_F(MainFormTest, DataTabListsPointSeriesAndIsRebuiltOnEveryVisit) {
    auto form = MakeForm({WriteSampleDocument(FDir)});
    // Switching to the page is what fills it; until then the tests have no tables to look at.
    form->tabs->setCurrentWidget(form->pageData);
    // The sample has two point series, and the curves get no tab here.
    ASSERT_EQ(form->dataLevels->count(), 2);
    EXPECT_EQ(form->dataLevels->tabText(0), QStringLiteral("测试站实测洪峰"));
    EXPECT_EQ(form->dataLevels->tabText(1), QStringLiteral("SourceSeries5"))
        << "a blank title shows the name";

    // The pointer is good until the page is rebuilt; it is not used after the second visit below.
    auto* table = qobject_cast<QTableWidget*>(form->dataLevels->widget(0));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 6);
    ASSERT_EQ(table->columnCount(), 4);
    const QStringList headers = {"序号", "年份", "流量", "频率(%)"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(table->horizontalHeaderItem(c)->text(), headers[c]);
    // Reading the display role as a number and not as text checks the value without depending on
    // how it is formatted.
    EXPECT_EQ(table->item(0, 0)->data(Qt::DisplayRole).toInt(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("1950"));
    EXPECT_DOUBLE_EQ(table->item(0, 2)->data(Qt::DisplayRole).toDouble(), 5200);
    // The table shows percentages, so a probability of 0.02 appears as 2.
    EXPECT_DOUBLE_EQ(table->item(0, 3)->data(Qt::DisplayRole).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(table->item(5, 3)->data(Qt::DisplayRole).toDouble(), 90.0);
    EXPECT_FALSE(table->item(0, 2)->flags() & Qt::ItemIsEditable);

    // The page has to be left first: it is rebuilt on entry, so a series added while it stays open
    // would not test the rebuild.
    form->tabs->setCurrentWidget(form->pageChart);
    TSourcePointSeries* added = form->chart->Content().AddSourcePointSeries();
    added->SetTitle("  新系列 ");
    added->AddPXp(0.5, 10.0, "1999");
    form->tabs->setCurrentWidget(form->pageData);
    ASSERT_EQ(form->dataLevels->count(), 3);
    // The blanks around the title are trimmed for the tab.
    EXPECT_EQ(form->dataLevels->tabText(2), QStringLiteral("新系列"));
}

TEST_F(MainFormTest, SaveAndReopenKeepsTheContent) {
    auto form = MakeForm({WriteSampleDocument(FDir)});
    // The name is given without an extension so that the one added on saving can be checked.
    const QString copy = FDir.filePath(QStringLiteral("copy"));
    // The prompter hands out queued names in place of a file dialog, so the answer must be queued
    // before the command is triggered.
    FPrompter->FileNames.push_back(copy);
    form->actSaveAs->trigger();
    ASSERT_EQ(FPrompter->SuggestedNames.size(), 1);
    EXPECT_EQ(FPrompter->SuggestedNames[0], QFileInfo(FDir.filePath("sample.hfrq")).absoluteFilePath())
        << "the save dialog offers the document's name again";
    ASSERT_TRUE(QFile::exists(copy + QStringLiteral(".hfrq"))) << "the document extension is added";
    EXPECT_TRUE(FPrompter->Messages.empty());

    auto reopened = MakeForm();
    FPrompter->FileNames.push_back(copy + QStringLiteral(".hfrq"));
    reopened->actOpen->trigger();
    const TTarnChartContent& a = form->chart->Content();
    const TTarnChartContent& b = reopened->chart->Content();
    // Comparing the serialised documents covers the whole stored content at once, order included.
    EXPECT_EQ(BuildDocument(a).dump(), BuildDocument(b).dump());
    auto* curve = CurveAt(*reopened, 2);
    ASSERT_NE(curve, nullptr);
    // The reopened curve must refer to the point series of its own document, not to the one in the
    // window it was saved from.
    EXPECT_EQ(curve->RefSourcePointSeries(), b.Series(1));
}

TEST_F(MainFormTest, FailedSaveSaysSoAndLeavesThePreviousFile) {
    auto form = MakeForm({WriteSampleDocument(FDir)});
    const QString target = FDir.filePath(QStringLiteral("sample.hfrq"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are kept to show afterwards that a failed save did not truncate or replace the
    // file.
    const QByteArray before = file.readAll();
    file.close();

    const QString impossible = FDir.filePath(QStringLiteral("no-such-folder/sub/doc.hfrq"));
    // The folders in the path do not exist, so the file cannot be created.
    EXPECT_FALSE(form->SaveFile(impossible));
    ASSERT_EQ(FPrompter->Messages.size(), 1u);
    EXPECT_EQ(FPrompter->Messages[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(FPrompter->Messages[0].Text.contains(impossible));

    // Saving over a read-only folder fails too, and the document in it is untouched.
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool saved = form->SaveFile(target);
    // The permissions come back before any check, so that a failing ASSERT cannot leave a folder
    // that the temporary directory is unable to remove.
    QFile::setPermissions(FDir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!saved) { // (root may write anyway)
        // Two messages in all: the one from the missing folder and the one from this attempt.
        EXPECT_EQ(FPrompter->Messages.size(), 2u);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

TEST_F(MainFormTest, FileThatCannotBeOpenedWarnsAndChangesNothing) {
    auto form = MakeForm({WriteSampleDocument(FDir)});
    UserSelects(*form, {TChartSelection::skSeries, 2});
    // The serialised content before the attempt is the reference for the claim that nothing was
    // changed.
    const std::string before = BuildDocument(form->chart->Content()).dump();

    const QString damaged = FDir.filePath(QStringLiteral("damaged.hfrq"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a zlib stream");
    f.close();
    // The file exists but cannot be unpacked, so unlike a missing file on the command line it must
    // give a message.
    EXPECT_FALSE(form->OpenFile(damaged));
    ASSERT_EQ(FPrompter->Messages.size(), 1u);
    EXPECT_EQ(FPrompter->Messages[0].Icon, QMessageBox::Warning);
    // The warning, then the reader's reason.
    EXPECT_TRUE(FPrompter->Messages[0].Text.startsWith(
        QStringLiteral("无法打开文件\"%1\"，可能文件已损坏或者文件版本不兼容。\n原因：").arg(damaged)))
        << FPrompter->Messages[0].Text.toStdString();
    EXPECT_EQ(BuildDocument(form->chart->Content()).dump(), before);
    // Opening starts by clearing the selection, whatever follows.
    EXPECT_EQ(form->_currentMatchLine, nullptr);
    EXPECT_FALSE(form->ribbon->IsContextVisible(TTARNMainForm::ContextCurve));
}

TEST_F(MainFormTest, ACurveTheKernelsRefuseIsLeftOutAndNamedTheRestOpens) {
    auto form = MakeForm();
    const QString file = FDir.filePath(QStringLiteral("badcurve.hfrq"));
    // A document with one sound point series and one curve whose mean of -5 its log-normal type
    // refuses. The curve also refers to the point series, so leaving it out must not take that
    // series along.
    SaveJsonZipFile(nlohmann::ordered_json::parse(R"({"version":3,"title":{"caption":"mixed"},"series":[
        {"class":"TSourcePointSeries","title":"peaks","PValues":[0.2,0.5],"YValues":[900,500],"WValues":[1,1],"Labels":["a","b"],"Groups":[0,0]},
        {"class":"TCustomMatchLineSeries","title":"bad","MatchLineType":"mltLogNormal","Ex":-5,"Cv":0.5,"Cs_Cv":2,"RefSourcePointSeries":1}
    ]})"),
                    PathOf(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // Opening counts as successful although something was left out; the message is a warning and
    // the return value is true.
    EXPECT_TRUE(form->OpenFile(file));
    EXPECT_EQ(form->chart->Content().SourceSeries().size(), 1u);
    // The refused curve is dropped altogether, not kept with substituted parameters.
    EXPECT_EQ(form->chart->Content().MatchLineSeries().size(), 0u);
    ASSERT_EQ(FPrompter->Messages.size(), 1u);
    EXPECT_EQ(FPrompter->Messages[0].Icon, QMessageBox::Warning);
    const QString& text = FPrompter->Messages[0].Text;
    // Entries are counted from 1 for the user, so the second element of the series array is named
    // as item 2, with its title and type.
    EXPECT_TRUE(text.contains(QStringLiteral("第2项曲线“bad”（对数正态分布）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ex = -5"))) << text.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Opening with a part left out must not write the reduced document back over the file.
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(MainFormTest, ClosingWritesTheSettingsBack) {
    auto form = MakeForm();
    // Changes the settings in memory only; it is the closing of the window that has to bring them
    // to disk.
    Settings().Json()["remoteversion"] = "2.5";
    form->close();
    // A separate settings object reads from disk, so the value found cannot come from the shared
    // one changed above.
    TTarnSettings reread;
    ASSERT_TRUE(reread.Load(PathOf(FDir.filePath(QString::fromUtf8(SettingsFileName)))));
    EXPECT_EQ(reread.RemoteVersion(), "2.5");
    EXPECT_FALSE(form->ribbon->IsContextVisible(TTARNMainForm::ContextSeries));
}

} // namespace
} // namespace tarn::test
