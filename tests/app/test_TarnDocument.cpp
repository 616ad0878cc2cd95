// The document object without a window: what opening, starting anew, saving and editing do to its
// content, file name, mark of changes and history, and that whatever fails leaves it as it was.
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/DocumentHistory.h"
#include "app/TarnDocument.h"
#include "document/JsonZipFile.h"
#include "document/ResultDocument.h"

namespace tarn::test {
namespace {

// The content as a document: numbers compare by value, whether the file wrote 5200 or 5200.0.
nlohmann::ordered_json Dump(const TTarnDocument& document) {
    // Building the JSON in memory lets a test compare states that were never saved. Since
    // ordered_json keeps its keys in sequence, the order of the keys counts in the comparison as
    // well as the values.
    return BuildDocument(document.Content());
}

// An edit as a command makes it: one step of the history.
TCustomMatchLineSeries* AddCurve(TTarnDocument& document, double Ex) {
    TCustomMatchLineSeries* curve = nullptr;
    // The lambda fills curve by reference, so Record has to run it before returning. Had it not
    // run, curve would still be null, which the edit test checks for. The label becomes the undo
    // text of the step.
    document.Record(QStringLiteral("添加曲线"),
                    [&] { curve = document.Content().AddMatchLineSeries(mltP3, Ex, 0.5, 3); });
    return curve;
}

class TarnDocumentTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to write
    // files into a folder that was not created.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QTemporaryDir FDir;
};

// Two recorded edits come first, so that the mark is set and the history holds two steps before
// the file is opened. Opening a file over an untouched document could not show that either is
// cleared.
TEST_F(TarnDocumentTest, OpeningReplacesContentAndHistoryAndClearsTheMark) {
    const QString file = WriteSampleDocument(FDir);
    TTarnDocument document;
    TTarnChartContent& content = document.Content();
    // Whoever shows the content keeps its reference across documents and hears of the new one.
    int resets = 0;
    const int listener = content.AddListener([&](const TChartChange& change) {
        if (change.Kind == TChartChangeKind::ContentReset)
            ++resets;
    });
    AddCurve(document, 900);
    AddCurve(document, 950);
    ASSERT_TRUE(document.IsModified());
    ASSERT_EQ(document.History().Stack().count(), 2);

    // The spies are attached after the edits, so their counts of 1 belong to Open alone.
    QSignalSpy names(&document, &TTarnDocument::FileNameChanged);
    QSignalSpy replaced(&document, &TTarnDocument::ContentReplaced);
    const TOpenResult result = document.Open(file);
    ASSERT_EQ(result.Status, TOpenStatus::Opened);
    EXPECT_EQ(&document.Content(), &content);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(Dump(document), LoadJsonZipFile(PathOf(file))) << "the content is the file's";
    EXPECT_EQ(document.FileName(), QFileInfo(file).absoluteFilePath());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.History().Stack().count(), 0) << "the previous document's steps went with it";
    EXPECT_FALSE(document.History().Stack().canUndo());
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(replaced.count(), 1);

    // The opened document's own edits are undone back to the file as opened.
    AddCurve(document, 1000);
    // The step count restarts from the opened file: one edit sets the mark, and one undo returns
    // to the clean state and to the content the file holds.
    EXPECT_TRUE(document.IsModified());
    document.History().Stack().undo();
    EXPECT_EQ(Dump(document), LoadJsonZipFile(PathOf(file)));
    EXPECT_FALSE(document.IsModified());
    // The listener refers to resets, which is destroyed before document because locals go in
    // reverse order. Taking it off here keeps the content from calling into a variable that is
    // gone.
    content.RemoveListener(listener);
}

TEST_F(TarnDocumentTest, AnEditMarksTheDocumentAndIsUndoable) {
    TTarnDocument document;
    document.New("新图");
    const nlohmann::ordered_json fresh = Dump(document);
    ASSERT_FALSE(document.IsModified());

    // Created after New, so the single signal expected below comes from the edit and not from
    // starting the document.
    QSignalSpy marks(&document, &TTarnDocument::ModifiedChanged);
    TCustomMatchLineSeries* curve = AddCurve(document, 900);
    ASSERT_NE(curve, nullptr);
    const nlohmann::ordered_json edited = Dump(document);
    EXPECT_TRUE(document.IsModified());
    // Fatal on purpose: the next line reads the first recorded signal, which must exist.
    ASSERT_EQ(marks.count(), 1);
    EXPECT_TRUE(marks.at(0).at(0).toBool());
    ASSERT_EQ(document.History().Stack().count(), 1);
    EXPECT_EQ(document.History().Stack().undoText(), QStringLiteral("添加曲线"));

    // The count is checked before the redo, so it covers the undo alone.
    QSignalSpy aboutToReplace(&document, &TTarnDocument::ContentAboutToBeReplaced);
    document.History().Stack().undo();
    EXPECT_EQ(Dump(document), fresh);
    // A new document already holds one series, so the added curve sits at index 1. After the undo
    // the old curve pointer must not be relied on, which is why the lines after the redo fetch
    // Series(1) again.
    EXPECT_EQ(document.Content().SeriesCount(), 1u);
    EXPECT_FALSE(document.IsModified()) << "back at the document as started";
    EXPECT_EQ(aboutToReplace.count(), 1) << "the curve goes: pointers to it must be let go first";
    document.History().Stack().redo();
    EXPECT_EQ(Dump(document), edited);
    EXPECT_TRUE(document.IsModified());

    // A confidence band is computed, not kept: it is no change of the document.
    document.SetModified(false);
    // The mark was cleared just above, so a mark found now could come from nothing but this
    // notification.
    document.Content().NotifyBandChanged(document.Content().Series(1));
    EXPECT_FALSE(document.IsModified());
    // Any other change is, recorded or not.
    document.Content().Series(1)->SetVisible(false);
    // SetVisible was called directly and not through Record, so the mark does not depend on a step
    // having been added to the history.
    EXPECT_TRUE(document.IsModified());

    // Starting anew forgets everything of the previous document.
    document.New("另一图");
    EXPECT_EQ(document.Content().Title(), "另一图");
    EXPECT_EQ(document.Content().SeriesCount(), 1u);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.History().Stack().count(), 0);
}

// Two saves under different names with an edit between them: each file must hold the content of
// its own moment, and the name and clean state must follow the latest save.
TEST_F(TarnDocumentTest, SaveAsChangesTheFileNameAndMarksTheSavedState) {
    TTarnDocument document;
    document.New("图");
    AddCurve(document, 900);
    const QString first = FDir.filePath(QStringLiteral("first.hfrq"));
    document.SaveAs(first);
    EXPECT_EQ(document.FileName(), QFileInfo(first).absoluteFilePath());
    EXPECT_FALSE(document.IsModified());
    const nlohmann::ordered_json saved = Dump(document);
    EXPECT_EQ(LoadJsonZipFile(PathOf(first)), saved);

    AddCurve(document, 950);
    EXPECT_TRUE(document.IsModified());
    const QString second = FDir.filePath(QStringLiteral("second.hfrq"));
    // Placed between the two saves, so the first change of name is not counted.
    QSignalSpy names(&document, &TTarnDocument::FileNameChanged);
    document.SaveAs(second);
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.at(0).at(0).toString(), QFileInfo(second).absoluteFilePath());
    EXPECT_EQ(document.FileName(), QFileInfo(second).absoluteFilePath());
    EXPECT_EQ(LoadJsonZipFile(PathOf(first)), saved) << "the first file keeps what it was given";
    EXPECT_EQ(LoadJsonZipFile(PathOf(second)), Dump(document));
    // The saved state is the clean one: undoing past it is a change again, redoing back is none.
    document.History().Stack().undo();
    // One step back is exactly the content that first.hfrq holds, yet it counts as modified,
    // because the clean state moved to the second step when second.hfrq was saved.
    EXPECT_TRUE(document.IsModified());
    document.History().Stack().redo();
    EXPECT_FALSE(document.IsModified());

    // A save that fails changes neither the name nor the mark.
    AddCurve(document, 1000);
    // The parent folders do not exist, so the file cannot be created. The edit just before has set
    // the mark, so a failed save that cleared it would be noticed.
    const QString nowhere = FDir.filePath(QStringLiteral("no/such/folder/third.hfrq"));
    EXPECT_ANY_THROW(document.SaveAs(nowhere));
    EXPECT_EQ(document.FileName(), QFileInfo(second).absoluteFilePath());
    EXPECT_TRUE(document.IsModified());
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(TarnDocumentTest, AFailedOpenLeavesThePreviousDocumentIntact) {
    // Each row writes a file the reader cannot take, or names none.
    const auto writeBytes = [&](const QString& name, const QByteArray& bytes) {
        // The QFile is local, so it is flushed and closed when the lambda returns and the bytes
        // are on disk before Open reads them.
        QFile file(FDir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Writes through the regular writer, so these files unpack properly and are turned down for
    // what their JSON says, not for how they are packed.
    const auto writeJson = [&](const QString& name, const nlohmann::ordered_json& object) {
        const QString file = FDir.filePath(name);
        SaveJsonZipFile(object, PathOf(file));
        return file;
    };
    // The files are written while this table is being initialised, so they all exist before the
    // loop starts; missing.hfrq is merely named.
    const struct {
        const char* Name;
        QString File;
        TOpenStatus Status;
    } rows[] = {
        {"no such file", FDir.filePath(QStringLiteral("missing.hfrq")), TOpenStatus::Failed},
        {"not compressed", writeBytes(QStringLiteral("text.hfrq"), "{\"version\":3}"), TOpenStatus::Failed},
        {"empty", writeBytes(QStringLiteral("empty.hfrq"), QByteArray()), TOpenStatus::Failed},
        {"unknown version",
         writeJson(QStringLiteral("v9.hfrq"), {{"version", 9}, {"title", nlohmann::ordered_json::object()}}),
         TOpenStatus::VersionIgnored},
        {"series not an array",
         writeJson(QStringLiteral("bad.hfrq"),
                   {{"version", 3}, {"title", {{"text", "x"}}}, {"series", "none"}}),
         TOpenStatus::Failed},
    };

    // An opened file plus one unsaved edit gives the document a name, a mark, a history step and
    // content of its own. A failed open that reset any of these would then show.
    const QString sample = WriteSampleDocument(FDir);
    TTarnDocument document;
    ASSERT_EQ(document.Open(sample).Status, TOpenStatus::Opened);
    AddCurve(document, 900);
    const nlohmann::ordered_json before = Dump(document);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Fresh spies in each row keep the signals of one row out of the counts of the next.
        QSignalSpy replaced(&document, &TTarnDocument::ContentReplaced);
        QSignalSpy names(&document, &TTarnDocument::FileNameChanged);
        const TOpenResult result = document.Open(row.File);
        EXPECT_EQ(result.Status, row.Status);
        // A reason is demanded for Failed alone; the row with version 9 expects VersionIgnored and
        // leaves Reason unchecked.
        if (row.Status == TOpenStatus::Failed) {
            EXPECT_FALSE(result.Reason.empty()) << "the reader says why";
        }
        EXPECT_EQ(Dump(document), before);
        EXPECT_EQ(document.FileName(), QFileInfo(sample).absoluteFilePath());
        EXPECT_TRUE(document.IsModified()) << "the unsaved edit is still unsaved";
        EXPECT_EQ(document.History().Stack().count(), 1) << "and still undoable";
        EXPECT_EQ(replaced.count(), 0);
        EXPECT_EQ(names.count(), 0);
    }
    // After five refused files the one remaining step must still fit the content: undoing it gives
    // the sample as stored on disk and a clean mark.
    document.History().Stack().undo();
    EXPECT_EQ(Dump(document), LoadJsonZipFile(PathOf(sample)));
    EXPECT_FALSE(document.IsModified());
}

} // namespace
} // namespace tarn::test
