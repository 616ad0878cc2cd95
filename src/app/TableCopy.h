#pragma once
// Copying from the window's tables the way spreadsheets do: the selected cells as one block of
// tab-separated text, a line per row, over the rectangle the selection spans (cells inside it that
// are not selected stay empty), so that pasting into a spreadsheet puts every value in its cell.
#include <QString>

class QAbstractItemView;

namespace tarn {

// With `headings`, the block starts with a line of the column headings over the same columns.
QString SelectedCellsText(const QAbstractItemView* view, bool headings = false);
// Copies the selection to the clipboard as a block; false when nothing is selected.
bool CopySelectedCells(const QAbstractItemView* view, bool headings = false);
// Ctrl+C and a context-menu entry "复制(&C)" copy the selection as a block.
void EnableBlockCopy(QAbstractItemView* view);

} // namespace tarn
