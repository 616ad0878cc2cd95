#include "app/DocumentHistory.h"

#include <QUndoCommand>

#include "document/ResultDocument.h"
#include "series/ChartContent.h"

namespace tarn {

namespace {

// One step: the document before and after the command.
class TDocumentStep : public QUndoCommand {
  public:
    TDocumentStep(const QString& text, nlohmann::ordered_json before, nlohmann::ordered_json after,
                  int mergeKey, const std::function<void(const nlohmann::ordered_json&)>& restore)
        : QUndoCommand(text), FBefore(std::move(before)), FAfter(std::move(after)), FMergeKey(mergeKey),
          FRestore(restore) {}

    // The change has already happened when the step is recorded.
    void redo() override {
        if (FDone)
            FRestore(FAfter);
        FDone = true;
    }
    void undo() override { FRestore(FBefore); }
    int id() const override { return FMergeKey == 0 ? -1 : FMergeKey; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const TDocumentStep*>(other);
        FAfter = next->FAfter;
        return true;
    }

  private:
    nlohmann::ordered_json FBefore, FAfter;
    int FMergeKey;
    std::function<void(const nlohmann::ordered_json&)> FRestore;
    bool FDone = false;
};

} // namespace

TDocumentHistory::TDocumentHistory(TTarnChartContent& content,
                                   std::function<void(const nlohmann::ordered_json&)> restore,
                                   QObject* parent)
    : QObject(parent), FContent(content), FRestore(std::move(restore)) {
    FStack.setUndoLimit(200);
}

void TDocumentHistory::Record(const QString& text, const std::function<void()>& command, int mergeKey) {
    // A command run from inside another (a dialog's command, a nested event) belongs to the outer one.
    if (FDepth > 0) {
        command();
        return;
    }
    nlohmann::ordered_json before = BuildDocument(FContent);
    FForgotten = false;
    ++FDepth;
    try {
        command();
    } catch (...) {
        --FDepth;
        // What the command changed before it failed is still a change the user may want to undo.
        if (!FForgotten) {
            nlohmann::ordered_json after = BuildDocument(FContent);
            if (after != before)
                FStack.push(new TDocumentStep(text, std::move(before), std::move(after), 0, FRestore));
        }
        throw;
    }
    --FDepth;
    if (FForgotten)
        return;
    nlohmann::ordered_json after = BuildDocument(FContent);
    if (after != before)
        FStack.push(new TDocumentStep(text, std::move(before), std::move(after), mergeKey, FRestore));
}

void TDocumentHistory::Forget() {
    FStack.clear();
    FForgotten = true;
}

} // namespace tarn
