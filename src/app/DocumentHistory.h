#pragma once
// Undo and redo of what the user does to the document. A command that changes the chart content
// (adding, deleting, hiding or showing a series, editing a curve's parameters, its colour or title, a
// fit) is recorded as the document before and after it; undoing puts the earlier document back and
// redoing the later one. Consecutive edits of one curve's parameter boxes make one step.
#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>

#include <nlohmann/json.hpp>

namespace tarn {

class TTarnChartContent;

class TDocumentHistory : public QObject {
    Q_OBJECT
  public:
    // `restore` puts a recorded document into the content (clearing the selection first); it is
    // called by undo and redo.
    TDocumentHistory(TTarnChartContent& content, std::function<void(const nlohmann::ordered_json&)> restore,
                     QObject* parent = nullptr);

    QUndoStack& Stack() { return FStack; }

    // Runs a command and records it under `text` when it changed the document. Commands with the same
    // non-zero merge key that follow each other make one step. A command that started a new document
    // (Forget was called while it ran) is not recorded.
    void Record(const QString& text, const std::function<void()>& command, int mergeKey = 0);

    // A new or opened document: the history of the previous one goes.
    void Forget();

  private:
    TTarnChartContent& FContent;
    std::function<void(const nlohmann::ordered_json&)> FRestore;
    QUndoStack FStack;
    bool FForgotten = false;
    int FDepth = 0;
};

} // namespace tarn
