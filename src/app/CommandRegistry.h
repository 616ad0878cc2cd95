#pragma once
// The window's commands, registered by id with what they are: whether they edit the document (they
// run as one step of the undo history) and whether they are held back while a fit or a bootstrap runs
// (they could remove, replace or re-select the curve being fitted or its series, or start a fit of
// their own on the thread that runs the first). The history and the lock of a run follow from these
// flags; nothing else keeps a list of commands.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace tarn {

enum TCommandFlag : unsigned {
    cfNone = 0,
    cfEditsDocument = 1u << 0,   // one step of the undo history
    cfLockedDuringRun = 1u << 1, // disabled while a fit or a bootstrap runs
};

class TCommandRegistry {
  public:
    // Runs the body of a triggered command: `name` is its action's text, `flags` its flags.
    using TRunner =
        std::function<void(const QString& name, unsigned flags, const std::function<void()>& body)>;
    explicit TCommandRegistry(TRunner runner);

    // Registers `action` under `id`: triggering it runs `body` through the runner. Without a body the
    // action takes part in the flags only (a command the window wires itself, such as a toggle, or a
    // menu whose items are the commands). An action with a menu locks its menu with it. Raises
    // std::logic_error for an id that is already registered.
    QAction* Add(const QString& id, QAction* action, unsigned flags, std::function<void()> body = {});
    // Registers widgets that edit the document by themselves (the boxes of the selected curve).
    void AddEditors(const QString& id, const std::vector<QWidget*>& widgets, unsigned flags);

    // The action registered under `id`, null when there is none.
    QAction* Action(const QString& id) const;
    // The flags of `id`; cfNone for an id that is not registered.
    unsigned Flags(const QString& id) const;
    QStringList Ids() const;
    // The actions and the widgets of the commands that have every flag of `flags`.
    std::vector<QAction*> Actions(unsigned flags) const;
    std::vector<QWidget*> Editors(unsigned flags) const;

  private:
    struct TEntry {
        QString Id;
        QPointer<QAction> Action;
        std::vector<QPointer<QWidget>> Widgets;
        unsigned Flags = cfNone;
    };
    const TEntry* Find(const QString& id) const;
    void Insert(TEntry entry);

    TRunner FRunner;
    std::vector<TEntry> FEntries;
};

} // namespace tarn
