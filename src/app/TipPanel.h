#pragma once
// The tip panel of the status bar: shows one tip of the settings' `tips` at a time as "提示:<title>"
// in the tip's font colour, changes to a random tip every 10 s, steps with "-->>" / "<<--", and on a
// click opens the tip's link when it is a web address. Without tips the panel keeps its initial text
// and every command does nothing.
#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <nlohmann/json.hpp>

class QLabel;

namespace tarn {

class TTipPanel : public QObject {
    Q_OBJECT
  public:
    static constexpr int RotationIntervalMs = 10000;

    // Drives `label` (owned by the status bar): its text, colour, pointer and clicks.
    explicit TTipPanel(QLabel* label, QObject* parent = nullptr);

    // Takes the tips over (a copy: the settings may be rewritten meanwhile). Anything but an array
    // counts as no tips. Shows nothing by itself.
    void SetTips(const nlohmann::ordered_json& tips);
    int TipCount() const;
    int CurrentTipIndex() const { return FCurrentTipIndex; }

    // Start-up: tip 0 is shown and the rotation starts.
    void Start();
    void ShowTip(int index);
    // "-->>" and "<<--": one step with wrap-around; the next automatic change comes a full interval
    // later.
    void NextTip();
    void PreviousTip();
    // One automatic change: a tip drawn at random.
    void TimerTick();
    // Opens the current tip's link when it is an http or https address; true when one was opened.
    bool Click();

    QTimer& Timer() { return FTimer; }

    // The colour a tip's `fontcolor` stands for: plain RGB values (0x00BBGGRR) as they are; 0, system
    // colours and anything else give `defaultColor`.
    static QColor TipFontColor(qint64 fontcolor, const QColor& defaultColor);

  signals:
    // A tip was put on the panel (by any of the commands or the rotation).
    void TipShown(int index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Step(int delta);

    QPointer<QLabel> FLabel;
    QPalette FDefaultPalette;
    nlohmann::ordered_json FTips = nlohmann::ordered_json::array();
    int FCurrentTipIndex = 0;
    QTimer FTimer;
};

} // namespace tarn
