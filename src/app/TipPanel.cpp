/*
 * Shows tips on a label, one at a time, and opens the current one's link on a left click. The tips
 * stay JSON and are checked at each reading, so a malformed entry gives empty text in the default
 * colour instead of an exception. The timer draws at random while Step moves in order; both set
 * FCurrentTipIndex and then call ShowTip. Clicks come in through an event filter, so a plain
 * QLabel will do.
 */
#include "app/TipPanel.h"

#include "app/HelpCommands.h"
#include "app/InterfaceLanguage.h"
#include "series/ChartColor.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>

namespace tarn {

using nlohmann::ordered_json;

namespace {

QString TipText(const ordered_json& tip, const char* key) {
    if (!tip.is_object() || !tip.contains(key) || !tip[key].is_string())
        return {};
    return QString::fromStdString(tip[key].get<std::string>());
}

qint64 TipColorValue(const ordered_json& tip) {
    if (!tip.is_object() || !tip.contains("fontcolor") || !tip["fontcolor"].is_number_integer())
        return 0;
    return tip["fontcolor"].get<qint64>();
}

} // namespace

TTipPanel::TTipPanel(QLabel* label, QObject* parent) : QObject(parent), FLabel(label) {
    FTimer.setInterval(RotationIntervalMs);
    // Qt's default coarse timer may be off by 5 percent, half a second on this interval.
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TTipPanel::TimerTick);
    if (FLabel) {
        // Kept from before the first tip, so that each tip starts from the label's own colour and
        // not from that of the tip before it.
        FDefaultPalette = FLabel->palette();
        FLabel->setCursor(Qt::PointingHandCursor);
        FLabel->installEventFilter(this);
    }
}

void TTipPanel::SetTips(const ordered_json& tips) {
    FTips = tips.is_array() ? tips : ordered_json::array();
    // The position survives new tips if it still exists. An empty list also gives 0, though there
    // is no tip 0 then, so the index has to be checked against TipCount before use.
    if (FCurrentTipIndex >= TipCount())
        FCurrentTipIndex = 0;
}

int TTipPanel::TipCount() const {
    return int(FTips.size());
}

void TTipPanel::Start() {
    FCurrentTipIndex = 0;
    ShowTip(0);
    // Runs even without tips; the ticks then do nothing until SetTips brings some.
    FTimer.start();
}

QColor TTipPanel::TipFontColor(qint64 fontcolor, const QColor& defaultColor) {
    const TColor c = ColorFromInt(fontcolor);
    if (fontcolor == 0 || !IsRGBColor(c))
        return defaultColor;
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

void TTipPanel::ShowTip(int index) {
    // The index shown is not stored here. Start, Step and TimerTick set FCurrentTipIndex first,
    // because Click takes its link from there. The label pointer turns null when the label is
    // deleted.
    if (index < 0 || index >= TipCount() || !FLabel)
        return;
    const ordered_json& tip = FTips[std::size_t(index)];
    QPalette palette = FDefaultPalette;
    palette.setColor(QPalette::WindowText,
                     TipFontColor(TipColorValue(tip), FDefaultPalette.color(QPalette::WindowText)));
    FLabel->setPalette(palette);
    // A tip may carry its English text beside the Chinese one; an English window shows that.
    QString text = InterfaceLanguage() == TLanguage::English ? TipText(tip, "title_en") : QString();
    if (text.isEmpty())
        text = TipText(tip, "title");
    FLabel->setText(tr("提示:") + text);
    // The status bar may be too narrow for a long tip: the whole text is one hover away.
    FLabel->setToolTip(text);
    emit TipShown(index);
}

void TTipPanel::Step(int delta) {
    const int n = TipCount();
    if (n == 0)
        return;
    FTimer.stop();
    // The remainder of a negative number is negative in C++, hence the added n. With 5 tips, going
    // back from 0 gives -1, then 4; going on from 4 gives 0, then 5, then 0.
    FCurrentTipIndex = ((FCurrentTipIndex + delta) % n + n) % n;
    ShowTip(FCurrentTipIndex);
    FTimer.start();
}

void TTipPanel::NextTip() {
    Step(1);
}

void TTipPanel::PreviousTip() {
    Step(-1);
}

// The draw may hit the tip already shown, and with a single tip it always does.
void TTipPanel::TimerTick() {
    const int n = TipCount();
    if (n == 0)
        return;
    // Qt's generator, not the optimiser's: a tip change must not shift a seeded fitting run.
    FCurrentTipIndex = int(QRandomGenerator::global()->bounded(n));
    ShowTip(FCurrentTipIndex);
}

bool TTipPanel::Click() {
    if (FCurrentTipIndex < 0 || FCurrentTipIndex >= TipCount())
        return false;
    QUrl url;
    if (!IsWebLink(TipText(FTips[std::size_t(FCurrentTipIndex)], "link"), &url))
        return false;
    return OpenExternalUrl(url);
}

bool TTipPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FLabel)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // Taking the press keeps the release on the label; the click counts when released over it.
    if (type == QEvent::MouseButtonRelease && FLabel->rect().contains(mouse->position().toPoint()))
        Click();
    // The event ends here, also for a release outside the label, which opens nothing.
    return true;
}

} // namespace tarn
