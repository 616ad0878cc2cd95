/*
 * Puts messages, questions and file dialogs to the user through one replaceable prompter object.
 * The shorthands at the end ask Prompter() for the current one at each call, so a prompter
 * installed with SetPrompter serves the very next message. Until then a TDialogPrompter answers
 * with modal Qt dialogs, which block the caller until the user is done.
 */
#include "app/Prompter.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>

#include "app/PictureOptionsDialog.h"

namespace tarn {

namespace {
// Holds the one prompter, created on first use, so no start-up order matters. It returns the
// owning pointer itself by reference, which lets SetPrompter swap the object.
std::unique_ptr<IPrompter>& Current() {
    static std::unique_ptr<IPrompter> prompter = std::make_unique<TDialogPrompter>();
    return prompter;
}

// Qt's own button texts follow Qt's translation, which may be missing from the machine; the few
// standard buttons we use are named here, in the interface language.
QString ButtonText(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return QCoreApplication::translate("tarn::Prompter", "确定");
    case QMessageBox::Cancel:
        return QCoreApplication::translate("tarn::Prompter", "取消");
    case QMessageBox::Yes:
        return QCoreApplication::translate("tarn::Prompter", "是(&Y)");
    case QMessageBox::No:
        return QCoreApplication::translate("tarn::Prompter", "否(&N)");
    case QMessageBox::Save:
        return QCoreApplication::translate("tarn::Prompter", "保存(&S)");
    case QMessageBox::Discard:
        return QCoreApplication::translate("tarn::Prompter", "不保存(&D)");
    default:
        // An empty text tells Message to leave Qt's own caption on the button.
        return {};
    }
}
} // namespace

QMessageBox::StandardButton TDialogPrompter::Message(QWidget* parent, QMessageBox::Icon icon,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, ApplicationTitle(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    for (QAbstractButton* b : box.buttons()) {
        const QString caption = ButtonText(box.standardButton(b));
        if (!caption.isEmpty())
            b->setText(caption);
    }
    // With standard buttons exec() returns the button's own value, hence the cast. Closing the box
    // counts as its escape button: Ok when it is the only one, No for a Yes/No question.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString TDialogPrompter::OpenFileName(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString TDialogPrompter::ExistingFolder(QWidget* parent, const QString& caption) {
    return QFileDialog::getExistingDirectory(parent, caption);
}

QString TDialogPrompter::SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                      const QString& defaultSuffix, const QString& suggestedName) {
    QFileDialog dialog(parent, caption, suggestedName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added only to a name typed without a suffix: with "hfrq", "flood" becomes "flood.hfrq" while
    // "flood.txt" stays as it is.
    dialog.setDefaultSuffix(defaultSuffix);
    // Turning this option off keeps Qt's overwrite question, so the name of an existing file comes
    // back only after the user has agreed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    // The list is checked as well because constFirst() must not be called on an empty one.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

namespace {
// The suffix of the first "*.ext" pattern of a filter ("PNG 图片 (*.png)" -> "png").
QString FilterSuffix(const QString& filter) {
    // For "PNG (*.png)" star is 5, end runs from 7 to 10, and the 3 characters from 7 give "png".
    // A filter "*.*" stops at once and gives an empty suffix, so nothing is added to the name.
    const int star = int(filter.indexOf(QStringLiteral("*.")));
    if (star < 0)
        return {};
    int end = star + 2;
    while (end < filter.size() && filter[end].isLetterOrNumber())
        ++end;
    return filter.mid(star + 2, end - star - 2);
}
} // namespace

QString TDialogPrompter::SaveFileNameWithFilter(QWidget* parent, const QString& caption,
                                                const QString& filter, const QString& suggestedName,
                                                QString* selectedFilter) {
    QFileDialog dialog(parent, caption, suggestedName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // A bare name gets the suffix of the type chosen now, not of the first type in the list.
    dialog.setDefaultSuffix(FilterSuffix(dialog.selectedNameFilter()));
    // The signal reports later choices only, so the suffix for the initial filter is set
    // separately above. Capturing the dialog by reference holds because the connection ends with
    // it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& chosen) { dialog.setDefaultSuffix(FilterSuffix(chosen)); });
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Written only after acceptance, and only if the caller wants it; on cancel the caller's
    // string keeps its old value.
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

bool TDialogPrompter::PictureOptions(QWidget* parent, TPictureOptions& options, bool raster,
                                     const QSize& screen) {
    TPictureOptionsDialog dialog(options, raster, screen, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's options change only here, so cancelling leaves them as they were.
    options = dialog.Options();
    return true;
}

QString ApplicationTitle() {
    return QCoreApplication::translate("tarn::Prompter", "Tarn 水文频率分析");
}

// The reference lasts only as long as that prompter does, so fetch it anew for each use instead of
// keeping it across a SetPrompter call.
IPrompter& Prompter() {
    return *Current();
}

// Ownership moves both ways: the new prompter is kept here and the old one goes to the caller, and
// is destroyed if the result is dropped. Pass a real object, since Prompter() dereferences the
// pointer without a check.
std::unique_ptr<IPrompter> SetPrompter(std::unique_ptr<IPrompter> prompter) {
    std::unique_ptr<IPrompter> previous = std::move(Current());
    Current() = std::move(prompter);
    return previous;
}

void ShowWarning(QWidget* parent, const QString& text) {
    Prompter().Message(parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowError(QWidget* parent, const QString& text) {
    Prompter().Message(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

// True only for an explicit Yes; pressing Enter at once or closing the box counts as No.
bool AskYesNo(QWidget* parent, const QString& text) {
    return Prompter().Message(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
}

} // namespace tarn
