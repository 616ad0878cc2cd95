#pragma once
// Small builders for the widgets the ribbon and its panels share: an action with its hint, a caption
// line inside a drop-down panel, an integer box and a read-only result box.
#include <QIcon>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QObject;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace tarn {

QAction* MakeAction(QObject* owner, const QString& text, const QIcon& icon = {}, const QString& hint = {});
QLabel* Separator(const QString& text, QWidget* parent);
QSpinBox* IntBox(int minimum, int maximum, int value, QWidget* parent);
QLineEdit* ResultBox(QWidget* parent);
// A sheet whose headings are the cells of one row: that row grows to show headings longer than their
// column (English ones are), wrapped at word boundaries; short headings leave it as it is.
void FitHeadingRow(QTableWidget* sheet, int row);
// Columns as wide as the given widths, or as their header's caption needs when that is wider; the
// table's fixed width grows by what the columns gained.
void FitColumnsToHeader(QTableWidget* table, const int* widths, int count);

} // namespace tarn
