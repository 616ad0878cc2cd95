// Documents without losing work: the window title names the document and marks unsaved changes,
// "保存" writes the current file and "另存为" asks, and closing, opening or starting a new chart with
// unsaved changes asks first. Opening a document that cannot be read says why.
#include <QAction>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/DocumentHistory.h"
#include "app/TARNMainForm.h"
#include "document/JsonZipFile.h"
#include "document/ResultDocument.h"

namespace tarn::test {
namespace {

class WindowDocumentsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        UseSettings(FDir, DefaultSettingsObject());
    }
    std::unique_ptr<TTARNMainForm> MakeForm(const QStringList& arguments = {}) {
        auto form = std::make_unique<TTARNMainForm>(arguments);
        form->chart->EnsureBuilt();
        return form;
    }
    // A change as a command makes it: a curve added from typed parameters.
    static void Change(TTARNMainForm& form) { form.actAddMatchLine->trigger(); }
    static bool Closes(TTARNMainForm& form) {
        QCloseEvent close;
        QApplication::sendEvent(&form, &close);
        return close.isAccepted();
    }
    QTemporaryDir FDir;
    TPrompterScope FPrompter;
};

TEST_F(WindowDocumentsTest, TitleNamesTheDocumentAndMarksChanges) {
    auto form = MakeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("未命名[*] - Tarn 水文频率分析"));
    EXPECT_FALSE(form->isWindowModified());
    Change(*form);
    EXPECT_TRUE(form->isWindowModified());

    const QString sample = WriteSampleDocument(FDir);
    auto opened = MakeForm({sample});
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("sample.hfrq[*] - Tarn 水文频率分析"));
    EXPECT_FALSE(opened->isWindowModified()) << "a document just opened has no changes";
    opened->chart->Content().Series(1)->SetVisible(false);
    EXPECT_TRUE(opened->isWindowModified()) << "hiding a series is a change";
    opened->actSave->trigger();
    EXPECT_FALSE(opened->isWindowModified());
}

TEST_F(WindowDocumentsTest, SaveWritesTheCurrentFileAndSaveAsAsks) {
    const QString sample = WriteSampleDocument(FDir);
    auto form = MakeForm({sample});
    Change(*form);
    form->actSave->trigger();
    EXPECT_TRUE(FPrompter->SuggestedNames.isEmpty()) << "no dialog for a document that has a file";
    TTarnChartContent reread;
    ASSERT_EQ(OpenFile(reread, PathOf(sample)).Status, TOpenStatus::Opened);
    EXPECT_EQ(reread.SeriesCount(), form->chart->Content().SeriesCount()) << "the added curve was saved";

    const QString copy = FDir.filePath(QStringLiteral("copy"));
    FPrompter->FileNames.push_back(copy);
    form->actSaveAs->trigger();
    ASSERT_EQ(FPrompter->SuggestedNames.size(), 1);
    EXPECT_EQ(FPrompter->SuggestedNames[0], QFileInfo(sample).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(copy + QStringLiteral(".hfrq")));
    EXPECT_EQ(form->CurrentFileName(), QFileInfo(copy + QStringLiteral(".hfrq")).absoluteFilePath());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("copy.hfrq[*] - Tarn 水文频率分析"));

    // A new chart has no file: "保存" asks for one.
    auto fresh = MakeForm();
    Change(*fresh);
    fresh->actSave->trigger(); // cancelled
    EXPECT_EQ(FPrompter->SuggestedNames.size(), 2);
    EXPECT_TRUE(fresh->isWindowModified());
}

TEST_F(WindowDocumentsTest, UnsavedChangesAreNeverLostWithoutAsking) {
    const QString sample = WriteSampleDocument(FDir);
    const QString other = WriteSampleDocument(FDir, QStringLiteral("other.hfrq"));
    // What each command does with the answer to "save changes?".
    const struct {
        const char* Name;
        QMessageBox::StandardButton Answer;
        const char* Command; // "close", "new", "open"
        bool GoesOn;         // the window closes / the new chart or other document replaces it
        bool SavedToSample;  // the change reached sample.hfrq
    } rows[] = {
        {"close, save", QMessageBox::Save, "close", true, true},
        {"close, discard", QMessageBox::Discard, "close", true, false},
        {"close, cancel", QMessageBox::Cancel, "close", false, false},
        {"new, save", QMessageBox::Save, "new", true, true},
        {"new, cancel", QMessageBox::Cancel, "new", false, false},
        {"open, discard", QMessageBox::Discard, "open", true, false},
        {"open, cancel", QMessageBox::Cancel, "open", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteSampleDocument(FDir); // the same sample each time
        auto form = MakeForm({sample});
        const std::size_t count = form->chart->Content().SeriesCount();
        Change(*form);
        FPrompter->Messages.clear();
        FPrompter->Answers = {row.Answer};
        FPrompter->FileNames = {other};
        bool goesOn = false;
        if (std::string(row.Command) == "close") {
            goesOn = Closes(*form);
        } else if (std::string(row.Command) == "new") {
            form->actNew->trigger();
            goesOn = form->chart->Content().SeriesCount() == 1;
            if (goesOn) {
                EXPECT_TRUE(form->CurrentFileName().isEmpty());
                EXPECT_FALSE(form->isWindowModified());
            }
        } else {
            form->actOpen->trigger();
            goesOn = form->CurrentFileName() == QFileInfo(other).absoluteFilePath();
        }
        ASSERT_EQ(FPrompter->Messages.size(), 1u);
        EXPECT_TRUE(FPrompter->Messages[0].Text.contains(QStringLiteral("sample.hfrq")));
        EXPECT_EQ(goesOn, row.GoesOn);
        TTarnChartContent reread;
        ASSERT_EQ(OpenFile(reread, PathOf(sample)).Status, TOpenStatus::Opened);
        EXPECT_EQ(reread.SeriesCount() == count + 1, row.SavedToSample);
        if (!row.GoesOn) {
            EXPECT_TRUE(form->isWindowModified()) << "the changes are still there";
        }
    }

    // Nothing changed: nothing is asked.
    auto form = MakeForm({sample});
    FPrompter->Messages.clear();
    EXPECT_TRUE(Closes(*form));
    EXPECT_TRUE(FPrompter->Messages.empty());
}

TEST_F(WindowDocumentsTest, OpeningAnUnreadableDocumentSaysWhy) {
    const QString damaged = FDir.filePath(QStringLiteral("damaged.hfrq"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a zlib stream");
    }
    const QString future = FDir.filePath(QStringLiteral("future.hfrq"));
    SaveJsonZipFile({{"version", 9}, {"series", nlohmann::ordered_json::array()}}, PathOf(future));
    const struct {
        QString File;
        const char* Expected; // a part of the reason the message must give
    } rows[] = {{damaged, "原因："}, {future, "版本"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Expected);
        auto form = MakeForm();
        Change(*form);
        const std::size_t count = form->chart->Content().SeriesCount();
        FPrompter->Messages.clear();
        EXPECT_FALSE(form->OpenFile(row.File));
        ASSERT_EQ(FPrompter->Messages.size(), 1u) << "the user is told";
        const QString text = FPrompter->Messages[0].Text;
        EXPECT_EQ(FPrompter->Messages[0].Icon, QMessageBox::Warning);
        EXPECT_TRUE(text.contains(QString::fromUtf8(row.Expected))) << text.toStdString();
        EXPECT_TRUE(text.contains(QFileInfo(row.File).fileName())) << text.toStdString();
        EXPECT_EQ(form->chart->Content().SeriesCount(), count) << "the chart is untouched";
        EXPECT_TRUE(form->CurrentFileName().isEmpty());
        EXPECT_TRUE(form->isWindowModified());
    }
    // The damaged file's message carries the reader's own reason after the warning.
    auto form = MakeForm();
    FPrompter->Messages.clear();
    TTarnChartContent probe;
    const TOpenResult result = OpenFile(probe, PathOf(damaged));
    form->OpenFile(damaged);
    ASSERT_EQ(FPrompter->Messages.size(), 1u);
    EXPECT_TRUE(FPrompter->Messages[0].Text.contains(
        QString::fromStdString(result.Reason.substr(0, std::min<std::size_t>(result.Reason.size(), 30)))));
}

// Undo and redo walk back and forth through what the commands did, one step per command, typing in the
// parameter boxes of one curve being one step; a fit is one step; undoing back to the saved document
// clears the mark of unsaved changes; opening or starting a document forgets the history.
TEST_F(WindowDocumentsTest, UndoAndRedoWalkThroughTheCommands) {
    const QString sample = WriteSampleDocument(FDir);
    auto form = MakeForm({sample});
    TTarnChartContent& content = form->chart->Content();
    // The document without the series' internal names, which the content numbers afresh on reading.
    const auto document = [&] {
        nlohmann::ordered_json d = BuildDocument(content);
        for (auto& series : d["series"])
            series.erase("name");
        return d;
    };
    const auto selectCurve = [&](int index) {
        TChartSelection selection;
        selection.Kind = TChartSelection::skSeries;
        selection.SeriesIndex = index;
        form->chart->Select(selection);
        emit form->chart->SelectionChanged(form->chart->Selection());
    };
    EXPECT_FALSE(form->actUndo->isEnabled());
    EXPECT_FALSE(form->actRedo->isEnabled());

    std::vector<nlohmann::ordered_json> states{document()};
    // 1. a curve from typed parameters
    Change(*form);
    states.push_back(document());
    // 2. three edits of the fitted curve's Cv, one step
    selectCurve(2);
    for (const double cv : {0.61, 0.62, 0.65})
        Part<QDoubleSpinBox>(*form, "spCv")->setValue(cv);
    states.push_back(document());
    // 3. the fit of that curve
    form->actOptimize->trigger();
    states.push_back(document());
    // 4. deleting the curve from typed parameters
    selectCurve(3);
    FPrompter->Answers.push_back(QMessageBox::Yes);
    form->actDelete->trigger();
    states.push_back(document());
    ASSERT_EQ(form->History().Stack().count(), 4);
    for (std::size_t k = 1; k < states.size(); ++k)
        ASSERT_NE(states[k], states[k - 1]) << "step " << k << " changed nothing";

    for (std::size_t k = states.size() - 1; k > 0; --k) {
        SCOPED_TRACE(::testing::Message() << "undo to state " << k - 1);
        ASSERT_TRUE(form->actUndo->isEnabled());
        form->actUndo->trigger();
        EXPECT_EQ(document(), states[k - 1]);
        EXPECT_EQ(form->_currentMatchLine, nullptr) << "a restored document starts without selection";
    }
    EXPECT_FALSE(form->actUndo->isEnabled());
    EXPECT_FALSE(form->isWindowModified()) << "back at the document as opened";
    for (std::size_t k = 1; k < states.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "redo to state " << k);
        ASSERT_TRUE(form->actRedo->isEnabled());
        form->actRedo->trigger();
        EXPECT_EQ(document(), states[k]);
        EXPECT_TRUE(form->isWindowModified());
    }
    EXPECT_FALSE(form->actRedo->isEnabled());

    // Both redo keys, Ctrl+Y and the platform's Ctrl+Shift+Z, reach the command from the window.
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        SCOPED_TRACE(key.toString().toStdString());
        form->actUndo->trigger();
        ASSERT_EQ(document(), states[states.size() - 2]);
        QTest::keySequence(form.get(), key);
        EXPECT_EQ(document(), states.back());
    }

    // A new command after an undo drops the steps that were undone.
    form->actUndo->trigger();
    Change(*form);
    EXPECT_FALSE(form->actRedo->isEnabled());

    // A new document starts with no history.
    FPrompter->Answers.push_back(QMessageBox::Discard);
    form->actNew->trigger();
    EXPECT_FALSE(form->actUndo->isEnabled());
    EXPECT_FALSE(form->isWindowModified());
    EXPECT_EQ(form->History().Stack().count(), 0);
}

} // namespace
} // namespace tarn::test
