#pragma once
// "帮助主题": the manual shipped with the program (the README with its pictures, in manual/ beside the
// programs of a build tree or in share/tarn/manual of an installation), shown in a window of the
// program itself: no browser, no network, the text that came with this very build.
#include <QDialog>
#include <QString>

class QTextBrowser;

namespace tarn {

class TManualWindow : public QDialog {
    Q_OBJECT
  public:
    // The manual at `file` (Markdown), its pictures found beside it.
    explicit TManualWindow(const QString& file, QWidget* parent = nullptr);
    QTextBrowser* Browser() const { return FBrowser; }
    // The heading the window opens at: the section on the window, what its user came for (the manual
    // starts with building and the code).
    static QString StartHeading();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool FScrolled = false;
    QTextBrowser* FBrowser = nullptr;
};

// The manual of the running program; empty when it is not where the package or the build puts it.
QString ManualFile();

// Shows the manual beside the window (one manual window per parent, brought to the front when it is
// open already). Without a manual, says where it was looked for and returns null.
TManualWindow* ShowManual(QWidget* parent);

} // namespace tarn
