#include "app/PasteTable.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

namespace tarn {

TPasteTable::TPasteTable(int columns, int firstDataRow, QWidget* parent)
    : QTableWidget(firstDataRow + SpareRows, columns, parent), FFirstDataRow(firstDataRow) {
    // Typing in the last rows opens new ones, so a long record never runs out of sheet.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!item->text().trimmed().isEmpty())
            EnsureRows(item->row() + 1 + SpareRows);
    });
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

void TPasteTable::PasteText(const QString& clip) {
    QString text = clip;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A spreadsheet ends its copy with a line break; that is not an empty last row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const int row0 = std::max(currentRow(), FFirstDataRow);
    const int col0 = std::max(currentColumn(), 0);
    for (int r = 0; r < lines.size(); ++r) {
        const QChar separator = lines[r].contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(',');
        const QStringList cells = lines[r].split(separator);
        for (int c = 0; c < cells.size() && col0 + c < columnCount(); ++c)
            SetCellText(row0 + r, col0 + c, cells[c].trimmed());
    }
}

void TPasteTable::PasteFromClipboard() {
    PasteText(QApplication::clipboard()->text());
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
