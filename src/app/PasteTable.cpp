#include "app/PasteTable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>
#include <functional>

namespace tarn {

TPasteTable::TPasteTable(int columns, int firstDataRow, QWidget* parent)
    : QTableWidget(firstDataRow + SpareRows, columns, parent), FFirstDataRow(firstDataRow) {
    // Typing in the last rows opens new ones, so a long record never runs out of sheet.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!item->text().trimmed().isEmpty())
            EnsureRows(item->row() + 1 + SpareRows);
    });
    auto* deleteRows = new QAction(tr("删除行"), this);
    deleteRows->setObjectName(QStringLiteral("actDeleteRows"));
    deleteRows->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    deleteRows->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteRows, &QAction::triggered, this, [this] { DeleteSelectedRows(); });
    addAction(deleteRows);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString TPasteTable::CellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void TPasteTable::SetCellText(int row, int column, const QString& text) {
    EnsureRows(row + 1);
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
    else if (!text.isEmpty())
        setItem(row, column, new QTableWidgetItem(text));
}

int TPasteTable::LastUsedRow() const {
    for (int row = rowCount() - 1; row >= FFirstDataRow; --row)
        for (int column = 0; column < columnCount(); ++column)
            if (!CellText(row, column).trimmed().isEmpty())
                return row;
    return FFirstDataRow - 1;
}

void TPasteTable::EnsureRows(int count) {
    if (rowCount() < count)
        setRowCount(count);
}

namespace {

QStringList SplitLine(const QString& line) {
    const QChar separator = line.contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(',');
    QStringList cells = line.split(separator);
    for (QString& c : cells)
        c = c.trimmed();
    return cells;
}

bool LooksLikeNumber(const QString& text) {
    bool ok = false;
    QLocale::c().toDouble(text, &ok);
    return ok;
}

} // namespace

TPasteTable::TPasteResult TPasteTable::PasteText(const QString& clip) {
    TPasteResult result;
    QString text = clip;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A spreadsheet ends its copy with a line break; that is not an empty last row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A first line with no number in it, above lines with numbers, is the block's header (a copied
    // column heading "年份, 流量"): the sheet has headings of its own.
    if (lines.size() > 1) {
        const QStringList first = SplitLine(lines.first());
        bool anyNumber = false;
        for (const QString& c : first)
            anyNumber |= LooksLikeNumber(c);
        bool belowHasNumber = false;
        for (const QString& c : SplitLine(lines[1]))
            belowHasNumber |= LooksLikeNumber(c);
        if (!anyNumber && belowHasNumber) {
            lines.removeFirst();
            result.Header = true;
        }
    }
    const int row0 = std::max(currentRow(), FFirstDataRow);
    const int col0 = std::max(currentColumn(), 0);
    // A selected block starting at the current cell is replaced as a whole.
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.size() == 1 && ranges[0].topRow() <= row0 && ranges[0].leftColumn() == col0 &&
        (ranges[0].rowCount() > 1 || ranges[0].columnCount() > 1))
        ClearSelectedCells();
    int widest = 0;
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = SplitLine(lines[r]);
        widest = std::max(widest, int(cells.size()));
        for (int c = 0; c < cells.size() && col0 + c < columnCount(); ++c)
            SetCellText(row0 + r, col0 + c, cells[c]);
    }
    result.Rows = int(lines.size());
    result.FirstRow = row0;
    // What the block did not reach: rows below it that still hold values in its columns.
    for (int row = row0 + result.Rows; row <= LastUsedRow(); ++row)
        for (int c = col0; c < std::min(col0 + widest, columnCount()); ++c)
            if (!CellText(row, c).trimmed().isEmpty()) {
                ++result.StaleBelow;
                break;
            }
    emit Pasted(result);
    return result;
}

TPasteTable::TPasteResult TPasteTable::PasteFromClipboard() {
    return PasteText(QApplication::clipboard()->text());
}

int TPasteTable::DeleteSelectedRows() {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        if (index.row() >= FFirstDataRow && !rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        removeRow(row);
    EnsureRows(LastUsedRow() + 1 + SpareRows);
    return int(rows.size());
}

void TPasteTable::ClearSelectedCells() {
    for (QTableWidgetItem* cell : selectedItems())
        if (cell->row() >= FFirstDataRow)
            cell->setText(QString());
}

void TPasteTable::keyPressEvent(QKeyEvent* event) {
    // An open cell editor takes its own keys; these reach the sheet only when no cell is being edited.
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        ClearSelectedCells();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

} // namespace tarn
