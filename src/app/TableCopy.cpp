/*
 * Turns the selected cells of an item view into one tab-separated block of text and puts it on the
 * clipboard. SelectedCellsText only builds the text and CopySelectedCells only delivers it, so the
 * block can be had without touching the clipboard. EnableBlockCopy wires a view up by two routes,
 * an event filter for the copy keys and an action for the context menu, and both end in
 * CopySelectedCells.
 */
#include "app/TableCopy.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMap>
#include <algorithm>

namespace tarn {

namespace {

// Ctrl+C on the view itself: the item view would copy only the current cell.
class TBlockCopyFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Copy)) {
                // Qt asks with ShortcutOverride before it tries shortcuts. Accepting that makes
                // the key come back as a plain KeyPress, and copying only then keeps one keystroke
                // to one copy.
                if (event->type() == QEvent::KeyPress)
                    CopySelectedCells(qobject_cast<QAbstractItemView*>(watched));
                event->accept();
                return event->type() == QEvent::KeyPress;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString SelectedCellsText(const QAbstractItemView* view, bool headings) {
    if (!view || !view->selectionModel() || !view->model())
        return {};
    QModelIndexList cells = view->selectionModel()->selectedIndexes();
    if (cells.isEmpty())
        return {};
    // The selection comes in no promised order, so the bounds start at the first cell and widen.
    // Cells (2,1) and (4,3) give rows 2 to 4 and columns 1 to 3: three lines of three fields.
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    QMap<QPair<int, int>, QString> texts;
    for (const QModelIndex& cell : cells) {
        top = std::min(top, cell.row());
        bottom = std::max(bottom, cell.row());
        left = std::min(left, cell.column());
        right = std::max(right, cell.column());
        QString text = cell.data(Qt::DisplayRole).toString();
        // A tab or line break inside a cell would split it in the spreadsheet.
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        texts.insert({cell.row(), cell.column()}, text);
    }
    QStringList lines;
    if (headings) {
        QStringList line;
        for (int column = left; column <= right; ++column)
            line << view->model()
                        ->headerData(column, Qt::Horizontal)
                        .toString()
                        .replace(QLatin1Char('\t'), QLatin1Char(' '));
        lines << line.join(QLatin1Char('\t'));
    }
    for (int row = top; row <= bottom; ++row) {
        QStringList line;
        for (int column = left; column <= right; ++column)
            line << texts.value({row, column});
        lines << line.join(QLatin1Char('\t'));
    }
    // The closing line break makes even a single blank cell give non-empty text, so empty text can
    // only mean that there was nothing to copy.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool CopySelectedCells(const QAbstractItemView* view, bool headings) {
    const QString text = SelectedCellsText(view, headings);
    if (text.isEmpty())
        return false;
    QApplication::clipboard()->setText(text);
    return true;
}

void EnableBlockCopy(QAbstractItemView* view) {
    if (!view)
        return;
    // The view is the parent of the filter and of the action, so both go when it goes. Call this
    // once per view, as each call adds another pair.
    view->installEventFilter(new TBlockCopyFilter(view));
    auto* copy = new QAction(QCoreApplication::translate("tarn::TableCopy", "复制(&C)"), view);
    copy->setObjectName(QStringLiteral("actCopyCells"));
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut counts only while this view has the focus, so several tables in one window can
    // each have their own.
    copy->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QAction::triggered, view, [view] { CopySelectedCells(view); });
    view->addAction(copy);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

} // namespace tarn
