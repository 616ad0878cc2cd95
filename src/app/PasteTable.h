#pragma once
// An entry sheet that behaves like a small spreadsheet: a block of cells copied from a spreadsheet
// (tab-separated, or comma-separated when a line has no tab) pastes at the current cell, Delete empties
// the selected cells, and the sheet grows as rows are typed or pasted so there is always room below.
#include <QTableWidget>

namespace tarn {

class TPasteTable : public QTableWidget {
    Q_OBJECT
  public:
    // `firstDataRow` rows at the top hold headings and are neither pasted into nor cleared.
    TPasteTable(int columns, int firstDataRow, QWidget* parent = nullptr);

    QString CellText(int row, int column) const;
    // Sets a cell, growing the sheet when the row lies beyond it.
    void SetCellText(int row, int column, const QString& text);
    // Last row (>= firstDataRow) with any non-blank cell, or firstDataRow - 1 when all are blank.
    int LastUsedRow() const;

    // Pastes `text` as a block whose top-left cell is the current cell.
    void PasteText(const QString& text);
    void PasteFromClipboard();
    void ClearSelectedCells();

    // Empty rows kept below the last used row.
    static constexpr int SpareRows = 20;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void EnsureRows(int rowCount);
    int FFirstDataRow;
};

} // namespace tarn
