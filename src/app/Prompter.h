#pragma once
// Every question and message the application puts to the user, and every file-name dialog, goes
// through one process-wide prompter. The desktop uses modal Qt dialogs; the tests install a
// scripted prompter that records what was asked and answers without a modal loop.
#include <QMessageBox>
#include <QString>
#include <memory>

#include "app/ChartExport.h"

class QWidget;

namespace tarn {

// The product name in the interface language: window caption and the caption of every message box.
QString ApplicationTitle();

class IPrompter {
  public:
    virtual ~IPrompter() = default;
    // A message box with the application title as caption; returns the button pressed.
    virtual QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    // A folder that exists; empty when the user cancelled.
    virtual QString ExistingFolder(QWidget* parent, const QString& caption) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& defaultSuffix, const QString& suggestedName) = 0;
    // A save dialog that also reports the filter the user chose (the type of file wanted); the
    // suffix added to a bare name follows that filter.
    virtual QString SaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& filter,
                                           const QString& suggestedName, QString* selectedFilter) {
        (void)selectedFilter;
        return SaveFileName(parent, caption, filter, QString(), suggestedName);
    }
    // Size and look of a picture about to be written; false when the user cancelled. `raster` offers
    // the size; `screen` is the chart's size on the screen.
    virtual bool PictureOptions(QWidget* parent, TPictureOptions& options, bool raster, const QSize& screen) {
        (void)parent, (void)options, (void)raster, (void)screen;
        return true;
    }
};

// Modal Qt dialogs.
class TDialogPrompter : public IPrompter {
  public:
    QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString ExistingFolder(QWidget* parent, const QString& caption) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& defaultSuffix, const QString& suggestedName) override;
    QString SaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& suggestedName, QString* selectedFilter) override;
    bool PictureOptions(QWidget* parent, TPictureOptions& options, bool raster, const QSize& screen) override;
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
