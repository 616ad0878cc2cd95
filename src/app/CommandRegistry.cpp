/*
 * Keeps commands in registration order, each with its flags and either an action or a set of
 * widgets. Triggering an action that has a body hands text, flags and body to the runner, which
 * decides how to execute it. Actions and widgets are held by QPointer, so those destroyed
 * elsewhere drop out of the queries.
 */
#include "app/CommandRegistry.h"

#include <QAction>
#include <QWidget>
#include <stdexcept>

namespace tarn {

TCommandRegistry::TCommandRegistry(TRunner runner) : FRunner(std::move(runner)) {}

// The pointer leads into the vector and is valid only until the next Insert.
const TCommandRegistry::TEntry* TCommandRegistry::Find(const QString& id) const {
    for (const TEntry& e : FEntries)
        if (e.Id == id)
            return &e;
    return nullptr;
}

void TCommandRegistry::Insert(TEntry entry) {
    if (Find(entry.Id))
        throw std::logic_error("the command " + entry.Id.toStdString() + " is registered twice");
    FEntries.push_back(std::move(entry));
}

QAction* TCommandRegistry::Add(const QString& id, QAction* action, unsigned flags,
                               std::function<void()> body) {
    // Registering comes first: a duplicate id throws before the action is connected.
    Insert({id, action, {}, flags});
    if (body)
        QObject::connect(action, &QAction::triggered, action, [this, action, flags, body = std::move(body)] {
            FRunner(action->text(), flags, body);
        });
    return action;
}

void TCommandRegistry::AddEditors(const QString& id, const std::vector<QWidget*>& widgets, unsigned flags) {
    TEntry entry{id, nullptr, {}, flags};
    for (QWidget* w : widgets)
        entry.Widgets.emplace_back(w);
    Insert(std::move(entry));
}

QAction* TCommandRegistry::Action(const QString& id) const {
    const TEntry* e = Find(id);
    return e ? e->Action.data() : nullptr;
}

unsigned TCommandRegistry::Flags(const QString& id) const {
    const TEntry* e = Find(id);
    return e ? e->Flags : cfNone;
}

QStringList TCommandRegistry::Ids() const {
    QStringList ids;
    for (const TEntry& e : FEntries)
        ids << e.Id;
    return ids;
}

// An entry needs all the requested bits: asking for 3 skips an entry with flags 1, since 1 & 3 is
// 1. Asking for cfNone matches every entry.
std::vector<QAction*> TCommandRegistry::Actions(unsigned flags) const {
    std::vector<QAction*> out;
    for (const TEntry& e : FEntries)
        if (e.Action && (e.Flags & flags) == flags)
            out.push_back(e.Action);
    return out;
}

std::vector<QWidget*> TCommandRegistry::Editors(unsigned flags) const {
    std::vector<QWidget*> out;
    for (const TEntry& e : FEntries)
        if ((e.Flags & flags) == flags)
            for (const QPointer<QWidget>& w : e.Widgets)
                if (w)
                    out.push_back(w);
    return out;
}

} // namespace tarn
