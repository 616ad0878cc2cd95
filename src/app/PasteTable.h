#pragma once
// An entry sheet that behaves like a small spreadsheet: a block of cells copied from a spreadsheet
// (tab-separated, or comma-separated when a line has no tab) pastes at the current cell, replacing the
// selection it covers; a first line without any number is a header and is left out; Delete empties the
// selected cells, "删除行" removes the selected rows, and the sheet grows as rows are typed or pasted
// so there is always room below.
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

    struct TPasteResult {
        int Rows = 0;        // rows written
        int FirstRow = 0;    // the first of them
        bool Header = false; // a header line was left out
        int StaleBelow = 0;  // rows below the block that still hold values in its columns
    };
    // Pastes `text` as a block whose top-left cell is the current cell. When the selection is a
    // larger block starting there, the whole selection is emptied first: pasting 50 rows over a
    // selected 51 leaves no stale 51st value.
    TPasteResult PasteText(const QString& text);
    TPasteResult PasteFromClipboard();
    void ClearSelectedCells();
    // Removes the rows that hold a selected cell (never a heading row); the number removed.
    int DeleteSelectedRows();

  signals:
    void Pasted(const TPasteResult& result);

  public:
    // Empty rows kept below the last used row.
    static constexpr int SpareRows = 20;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void EnsureRows(int rowCount);
    int FFirstDataRow;
};

} // namespace tarn
