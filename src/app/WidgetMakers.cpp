#include "app/WidgetMakers.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace tarn {

QAction* MakeAction(QObject* owner, const QString& text, const QIcon& icon, const QString& hint) {
    auto* action = new QAction(icon, text, owner);
    if (!hint.isEmpty())
        action->setToolTip(hint);
    return action;
}

QLabel* Separator(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(
        QStringLiteral("background:#dde8f5; color:#15428b; font-weight:bold; padding:2px 4px;"));
    return label;
}

QSpinBox* IntBox(int minimum, int maximum, int value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setAccelerated(true);
    return box;
}

QLineEdit* ResultBox(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setMinimumWidth(90);
    return edit;
}

} // namespace tarn
