/*
 * Keeps the chart content, its file name, the mark of unsaved changes and the undo history in
 * step. Edits set the mark through a listener on the content; the undo stack clears it on reaching
 * its clean state. New, Open and Restore emit ContentAboutToBeReplaced before they touch the
 * content, and ContentReplaced last, when name and mark are settled.
 */
#include "app/TarnDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QUndoStack>
#include <filesystem>

#include "app/DocumentHistory.h"

namespace tarn {

namespace {

std::filesystem::path ToPath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

} // namespace

TTarnDocument::TTarnDocument(QObject* parent) : QObject(parent) {
    FListener = FContent.AddListener([this](const TChartChange& change) {
        if (change.Kind != TChartChangeKind::BandChanged)
            SetModified(true);
    });
    FHistory = std::make_unique<TDocumentHistory>(
        FContent, [this](const nlohmann::ordered_json& document) { Restore(document); });
    // Back at the state last saved or opened, the document has no unsaved changes.
    connect(&FHistory->Stack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (clean)
            SetModified(false);
    });
}

TTarnDocument::~TTarnDocument() {
    // The stack reports its clearing as it goes; nobody is to hear of it from a document going away.
    FHistory->Stack().blockSignals(true);
    FHistory.reset();
    FContent.RemoveListener(FListener);
}

void TTarnDocument::SetModified(bool modified) {
    if (modified == FModified)
        return;
    FModified = modified;
    emit ModifiedChanged(modified);
}

void TTarnDocument::SetFileName(const QString& fileName) {
    if (fileName == FFileName)
        return;
    FFileName = fileName;
    emit FileNameChanged(FFileName);
}

void TTarnDocument::New(const std::string& title) {
    emit ContentAboutToBeReplaced();
    TTarnChartContent fresh;
    fresh.SetTitle(title);
    FContent.SwapContent(fresh);
    FHistory->Forget();
    SetFileName({});
    // Has to follow the swap: a change reported by the content would set the mark again through
    // the listener.
    SetModified(false);
    emit ContentReplaced();
}

TOpenResult TTarnDocument::Open(const QString& fileName) {
    emit ContentAboutToBeReplaced();
    TOpenResult result = OpenFile(FContent, ToPath(fileName));
    if (result.Status != TOpenStatus::Opened)
        return result;
    FHistory->Forget();
    SetFileName(QFileInfo(fileName).absoluteFilePath());
    SetModified(false);
    emit ContentReplaced();
    return result;
}

void TTarnDocument::SaveAs(const QString& fileName) {
    // Goes first because it may throw: the name, the clean state and the mark are then not
    // reached.
    SaveFile(FContent, ToPath(fileName));
    SetFileName(QFileInfo(fileName).absoluteFilePath());
    FHistory->Stack().setClean();
    // setClean emits cleanChanged only if the stack was not clean already, so the mark is also
    // cleared directly, for edits made outside the history.
    SetModified(false);
}

void TTarnDocument::Record(const QString& text, const std::function<void()>& command, int mergeKey) {
    FHistory->Record(text, command, mergeKey);
}

void TTarnDocument::Restore(const nlohmann::ordered_json& document) {
    emit ContentAboutToBeReplaced();
    TTarnChartContent restored;
    // Read into a separate content, so an exception here leaves the shown one untouched.
    ReadDocument(document, restored);
    FContent.SwapContent(restored);
    // Only provisional: if the undo or redo lands on the clean state, the stack reports it
    // afterwards and the constructor's handler clears the mark.
    SetModified(true);
    emit ContentReplaced();
}

} // namespace tarn
