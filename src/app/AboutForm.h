#pragma once
// "关于(&A)": product name, version, copyright, and the manual that came with the program (a click
// closes the box and opens it).
// Double-clicking the icon shows the credits, alternating between two texts.
#include <QDialog>

class QLabel;

namespace tarn {

class TAboutForm : public QDialog {
    Q_OBJECT
  public:
    static constexpr int ClientWidth = 341;
    static constexpr int ClientHeight = 194;

    explicit TAboutForm(const QString& applicationTitle, QWidget* parent = nullptr);

    // "版本: 2.0": major and minor number of this build.
    static QString VersionText();

    QLabel* IconLabel() const { return FIcon; }
    QLabel* CopyrightLabel() const { return FCopyright; }
    QLabel* ManualLabel() const { return FManual; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* FIcon;
    QLabel* FCopyright;
    QLabel* FManual;
    int FCreditShown = 0; // the credit text shown last, 0 = none yet
};

// Shows the About box modally.
void ShowAboutBox(const QString& applicationTitle, QWidget* parent);

} // namespace tarn
