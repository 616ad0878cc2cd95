#pragma once
// A colour box: a button showing the chosen colour, with a drop-down offering an automatic colour,
// a few common colours and a custom-colour dialog.
#include <QColor>
#include <QToolButton>

namespace tarn {

class TColorBox : public QToolButton {
    Q_OBJECT
  public:
    explicit TColorBox(QWidget* parent = nullptr);

    QColor Color() const { return FColor; }
    // Shows the colour without reporting a change (the window fills the box from a selection).
    void SetColor(const QColor& color);
    // An invalid colour stands for "automatic".
    bool IsAutomatic() const { return !FColor.isValid(); }

  signals:
    // The user picked a colour.
    void ColorChanged(const QColor& color);

  private:
    void Pick(const QColor& color);
    void UpdateIcon();
    QColor FColor = Qt::black;
};

} // namespace tarn
