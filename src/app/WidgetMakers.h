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
class QWidget;

namespace tarn {

QAction* MakeAction(QObject* owner, const QString& text, const QIcon& icon = {}, const QString& hint = {});
QLabel* Separator(const QString& text, QWidget* parent);
QSpinBox* IntBox(int minimum, int maximum, int value, QWidget* parent);
QLineEdit* ResultBox(QWidget* parent);

} // namespace tarn
