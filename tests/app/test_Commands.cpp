// The window's commands by registry: what a registration gives (its body run through the window's
// runner, its flags, one id per command), and what happens to a failure nobody expected.
#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/CommandRegistry.h"
#include "app/TARNMainForm.h"
#include "base/LoggingService.h"
#include "statistics/DistributionSelfTest.h"

namespace tarn::test {
namespace {

TEST(CommandRegistry, RunsBodiesThroughTheRunnerAndSelectsByFlags) {
    struct TRun {
        QString Name;
        unsigned Flags;
    };
    std::vector<TRun> runs;
    // Stands in for the window's runner: it notes what the registry hands over and then calls the
    // body. The registry leaves that call to the runner, so without it `edits` would stay 0.
    TCommandRegistry registry([&](const QString& name, unsigned flags, const std::function<void()>& body) {
        runs.push_back({name, flags});
        body();
    });
    QAction edit(QStringLiteral("编辑")), look(QStringLiteral("查看")), menu(QStringLiteral("菜单"));
    int edits = 0;
    // The id is the key for lookups, while the runner is given the action's text as the name.
    registry.Add(QStringLiteral("a.edit"), &edit, cfEditsDocument | cfLockedDuringRun, [&] { ++edits; });
    registry.Add(QStringLiteral("a.look"), &look, cfNone, [] {});
    registry.Add(QStringLiteral("a.menu"), &menu, cfLockedDuringRun); // wired elsewhere: flags only
    QWidget box;
    registry.AddEditors(QStringLiteral("a.boxes"), {&box}, cfLockedDuringRun);

    edit.trigger();
    menu.trigger();
    look.trigger();
    // Three actions were triggered but only two arrive, in the order edit, look. The assertion
    // also guards the two indexes below.
    ASSERT_EQ(runs.size(), 2u) << "an action without a body is not run by the registry";
    EXPECT_EQ(runs[0].Name, QStringLiteral("编辑"));
    EXPECT_EQ(runs[0].Flags, unsigned(cfEditsDocument | cfLockedDuringRun));
    EXPECT_EQ(runs[1].Flags, unsigned(cfNone));
    EXPECT_EQ(edits, 1);

    // Selection asks for all the given flags, not for one of them: `menu` is locked during a run
    // but does not edit, so it drops out when both flags are asked for. The results keep the order
    // of registration.
    EXPECT_EQ(registry.Actions(cfLockedDuringRun), (std::vector<QAction*>{&edit, &menu}));
    EXPECT_EQ(registry.Actions(cfEditsDocument | cfLockedDuringRun), std::vector<QAction*>{&edit});
    EXPECT_EQ(registry.Editors(cfLockedDuringRun), std::vector<QWidget*>{&box});
    EXPECT_EQ(registry.Action(QStringLiteral("a.look")), &look);
    // An unknown id is answered with a null action and cfNone and does not throw, so a caller has
    // to check the action itself.
    EXPECT_EQ(registry.Action(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(registry.Flags(QStringLiteral("nothing")), unsigned(cfNone));
    QAction again;
    // An id already taken is refused even for a different action; otherwise a lookup by id would
    // be ambiguous.
    EXPECT_THROW(registry.Add(QStringLiteral("a.look"), &again, cfNone), std::logic_error);
}

class CommandsTest : public ::testing::Test {
  protected:
    // The settings are put in place before the window is constructed, so that it starts from the
    // defaults and not from those of whoever runs the test.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        UseSettings(FDir, DefaultSettingsObject());
        form = std::make_unique<TTARNMainForm>();
        form->chart->EnsureBuilt();
    }
    QTemporaryDir FDir;
    TPrompterScope FPrompter;
    // Declared last and so destroyed first: the window goes while the prompter scope and the
    // settings folder still exist.
    std::unique_ptr<TTARNMainForm> form;
};

TEST_F(CommandsTest, EveryActionOfTheWindowIsRegisteredOnceWithItsFlags) {
    const TCommandRegistry& commands = form->Commands();
    // Flags are compared exactly, so an extra flag fails as well as a missing one. Undo is locked
    // during a run but carries no cfEditsDocument, unlike the commands that change the content
    // themselves.
    const struct {
        QAction* Action;
        unsigned Flags;
    } rows[] = {
        {form->actAddSourceSeries, cfEditsDocument | cfLockedDuringRun},
        {form->actCompareCurves, cfEditsDocument | cfLockedDuringRun},
        {form->actOptimize, cfEditsDocument | cfLockedDuringRun},
        {form->actOpen, cfEditsDocument | cfLockedDuringRun},
        {form->actUndo, cfLockedDuringRun},
        {form->actSave, cfNone},
        {form->actSeriesReview, cfNone},
        {form->actPrint, cfNone},
        {form->actAbout, cfNone},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Action->text().toStdString());
        QString id;
        int found = 0;
        // The registry maps ids to actions, so the way back is a walk over all ids. Counting the
        // hits tells an action that was forgotten (0) from one registered under two ids (2), which
        // the check for duplicate ids cannot notice.
        for (const QString& candidate : commands.Ids())
            if (commands.Action(candidate) == row.Action)
                id = candidate, ++found;
        // Has to stop here on failure: with no id found, Flags() would answer cfNone for the empty
        // id and the rows that expect cfNone would pass wrongly.
        ASSERT_EQ(found, 1);
        EXPECT_EQ(commands.Flags(id), row.Flags) << id.toStdString();
    }
}

TEST_F(CommandsTest, AFailureNobodyExpectedIsLoggedAndShownWithTheCommandsName) {
    std::vector<std::string> log;
    SetLogSink([&](const std::string& line) { log.push_back(line); });
    // The shown name loses its shortcut mark, so "保存(&S)" becomes "保存". Without a name the message
    // speaks of the operation in general. A thrown int has no what(), so the log uses a fixed text
    // for it.
    const struct {
        QString Name;
        std::function<void()> Body;
        QString Shown; // the start of the message
        std::string Logged;
    } rows[] = {
        {QStringLiteral("保存(&S)"), [] { throw std::runtime_error("disk on fire"); },
         QStringLiteral("“保存”未能完成：disk on fire"), "Error[command '保存' failed: disk on fire]"},
        {QString(), [] { throw 42; }, QStringLiteral("操作未能完成："),
         "Error[command '' failed: an exception that is not a std::exception]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Logged);
        // Both records are emptied for each row, so that the counts of one below belong to this
        // row alone.
        FPrompter->Messages.clear();
        log.clear();
        // The exception must not leave RunCommand; if it did, the test would end here instead of
        // reaching the checks.
        form->RunCommand(row.Body, row.Name);
        ASSERT_EQ(FPrompter->Messages.size(), 1u);
        EXPECT_TRUE(FPrompter->Messages[0].Text.startsWith(row.Shown))
            << FPrompter->Messages[0].Text.toStdString();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], row.Logged);
    }
    // The sink holds a reference to the local `log`, so it is taken out before that vector goes
    // out of scope.
    SetLogSink({});
    // A command that ends normally says nothing.
    FPrompter->Messages.clear();
    form->RunCommand([] {}, QStringLiteral("保存(&S)"));
    EXPECT_TRUE(FPrompter->Messages.empty());
}

// The hidden diagnostic writes both kernel sets' values of its fixed curves to the log, and nothing else.
TEST_F(CommandsTest, TheHiddenSelfTestWritesBothKernelSetsToTheLog) {
    QAction* action = form->Commands().Action(QStringLiteral("diagnostics.selfTest"));
    ASSERT_EQ(action, form->actSelfTest);
    // Being hidden, the action is out of the user's sight in menus, but it can still be found by
    // its id and triggered from code.
    EXPECT_FALSE(action->isVisible());
    std::vector<std::string> log;
    SetLogSink([&](const std::string& line) { log.push_back(line); });
    action->trigger();
    SetLogSink({});
    const std::vector<std::string> expected = DistributionSelfTestLines();
    // Equal counts show that nothing besides the self-test's lines was logged, and they make the
    // common index below valid.
    ASSERT_EQ(log.size(), expected.size());
    // Looks for each expected line inside the logged one, because the log may wrap the text, as it
    // does with "Error[...]" for failures.
    for (std::size_t i = 0; i < log.size(); ++i)
        EXPECT_NE(log[i].find(expected[i]), std::string::npos) << log[i];
    EXPECT_TRUE(FPrompter->Messages.empty());
    EXPECT_FALSE(form->isWindowModified());
}

} // namespace
} // namespace tarn::test
