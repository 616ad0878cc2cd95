#pragma once
// The document the window works on: the chart content, the file it was opened from or saved to, whether
// it has unsaved changes, and its undo history. The window owns one for its whole life; the chart
// shows its content and commands edit it. New, open and undo or redo replace what is inside the
// content, never the content itself, so whatever shows it keeps its reference.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "document/ResultDocument.h"
#include "series/ChartContent.h"

namespace tarn {

class TDocumentHistory;

class TTarnDocument : public QObject {
    Q_OBJECT
  public:
    explicit TTarnDocument(QObject* parent = nullptr);
    ~TTarnDocument() override;

    TTarnChartContent& Content() { return FContent; }
    const TTarnChartContent& Content() const { return FContent; }
    TDocumentHistory& History() { return *FHistory; }

    // The absolute name of the file last opened or saved; empty for a document never saved.
    const QString& FileName() const { return FFileName; }

    // Whether the content differs from what was last opened, saved or started. Every change of the
    // content but a computed confidence band (which documents do not keep) marks the document; undoing
    // back to the state last saved clears the mark.
    bool IsModified() const { return FModified; }
    void SetModified(bool modified);

    // An empty chart titled `title`, no file, no history, no changes.
    void New(const std::string& title);
    // Reads the file into the content. When it was read (status Opened, curves the kernels refuse
    // left out and listed) the content, the file name and the history are those of the file and the
    // document has no changes; otherwise nothing about the document changed.
    TOpenResult Open(const QString& fileName);
    // Writes the content to the file, which becomes the document's file; the document then has no
    // changes. A failure raises (EDocumentError or what the file system raised) and leaves the file
    // name and the mark of changes as they were.
    void SaveAs(const QString& fileName);

    // Runs a command that edits the content and records what it changed as one step of the history
    // named `text` (see TDocumentHistory::Record).
    void Record(const QString& text, const std::function<void()>& command, int mergeKey = 0);

  signals:
    // Before New, Open, undo or redo may replace what is inside the content: whatever keeps a pointer
    // to a series lets it go (an open that then fails leaves the content as it was).
    void ContentAboutToBeReplaced();
    // After New, a successful Open, undo or redo replaced what is inside the content.
    void ContentReplaced();
    void FileNameChanged(const QString& fileName);
    void ModifiedChanged(bool modified);

  private:
    // Puts a document recorded by the history back into the content (undo and redo).
    void Restore(const nlohmann::ordered_json& document);
    void SetFileName(const QString& fileName);

    TTarnChartContent FContent;
    int FListener = -1;
    QString FFileName;
    bool FModified = false;
    // After the content: the history records documents of it, and goes first.
    std::unique_ptr<TDocumentHistory> FHistory;
};

} // namespace tarn
