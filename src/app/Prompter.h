#pragma once
// Every question and message the application puts to the user, and every file-name dialog, goes
// through one process-wide prompter. The desktop uses modal Qt dialogs; the tests install a
// scripted prompter that records what was asked and answers without a modal loop.
#include <QMessageBox>
#include <QString>
#include <memory>

class QWidget;

namespace tarn {

// The product name: window caption and the caption of every message box.
inline const QString ApplicationTitle = QStringLiteral("Tarn 水文频率分析");

class IPrompter {
public:
    virtual ~IPrompter() = default;
    // A message box with the application title as caption; returns the button pressed.
    virtual QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& defaultSuffix, const QString& suggestedName) = 0;
};

// Modal Qt dialogs.
class TDialogPrompter : public IPrompter {
public:
    QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& defaultSuffix, const QString& suggestedName) override;
};

// The prompter in use; a TDialogPrompter until another is installed.
IPrompter& Prompter();
// Installs a prompter and returns the previous one (so a test can put it back).
std::unique_ptr<IPrompter> SetPrompter(std::unique_ptr<IPrompter> prompter);

// Shorthands for the common boxes.
void ShowWarning(QWidget* parent, const QString& text);
void ShowError(QWidget* parent, const QString& text);
bool AskYesNo(QWidget* parent, const QString& text); // No is the default button

} // namespace tarn
