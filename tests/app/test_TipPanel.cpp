/*
 * Drives a TTipPanel over a bare QLabel and checks the label's text, colour, pointer and the timer
 * after each command. The fixture swaps the opener of addresses for one that records them, so
 * clicks and the help commands fill a list instead of starting a browser or mail program. A panel
 * is built on the label, given its tips as JSON through SetTips, and started before the test
 * steps, ticks or clicks. The opener is put back after each test.
 */
#include "app/HelpCommands.h"
#include "app/ProductInfo.h"
#include "app/TipPanel.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarn;
using nlohmann::ordered_json;

namespace {

// Records the addresses the desktop would have been asked to open.
class TipPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SetUrlOpener hands back the opener it replaces, which TearDown needs. Returning true
        // reports the address as opened, and Click passes that result on.
        previous = SetUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // A text without colon or title, so an untouched label can be told from one the panel has
        // written, such as "提示:一".
        label.setText("提示");
        label.resize(300, 20);
    }
    // The recording lambda holds a pointer to this fixture, so it has to go before the fixture is
    // destroyed.
    void TearDown() override { SetUrlOpener(previous); }

    TUrlOpener previous;
    QStringList opened;
    QLabel label;
};

// Builds the JSON list SetTips expects, one object with only a title per entry. Starting from
// array() keeps an empty list an array, not null.
ordered_json Tips(std::initializer_list<const char*> titles) {
    ordered_json tips = ordered_json::array();
    for (const char* t : titles)
        tips.push_back({{"title", t}});
    return tips;
}

} // namespace

TEST_F(TipPanelTest, WithoutTipsThePanelKeepsItsTextAndCommandsDoNothing) {
    // Null, an empty array, an empty object and a bare string: four shapes that hold no tip.
    const ordered_json rows[] = {ordered_json(), ordered_json::array(), ordered_json::object(),
                                 ordered_json("x")};
    for (const ordered_json& tips : rows) {
        TTipPanel panel(&label);
        panel.SetTips(tips);
        panel.Start();
        panel.NextTip();
        panel.PreviousTip();
        panel.TimerTick();
        EXPECT_FALSE(panel.Click()) << "row " << tips.dump();
        EXPECT_EQ(label.text(), "提示") << "row " << tips.dump();
        EXPECT_EQ(panel.CurrentTipIndex(), 0) << "row " << tips.dump();
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(TipPanelTest, ShowsTitleInTheTipsFontColour) {
    // Read from a fresh label, because the default text colour depends on the platform's palette.
    const QColor defaultColor = QLabel().palette().color(QPalette::WindowText);
    const struct {
        // The low byte is red: 0x336699 gives red 0x99, green 0x66, blue 0x33. -16777208 is
        // 0xFF000008 in 32 bits, so its top byte is set and it is not read as a plain colour.
        ordered_json fontcolor;
        QColor expected;
    } rows[] = {
        {0, defaultColor},
        {255, QColor(255, 0, 0)}, // 0x00BBGGRR: red
        {0xFF0000, QColor(0, 0, 255)},
        {0x336699, QColor(0x99, 0x66, 0x33)},
        {-16777208, defaultColor}, // a system colour as documents store it
        {0x20000000, defaultColor},
        {ordered_json(), defaultColor}, // absent
        {"red", defaultColor},
    };
    for (const auto& row : rows) {
        // Hides the fixture's label, so a colour set by one row cannot carry over into the next.
        QLabel label;
        TTipPanel panel(&label);
        ordered_json tip = {{"title", "洪峰流量"}};
        // A null row leaves the key out altogether, which tests a missing colour and not a null
        // one.
        if (!row.fontcolor.is_null())
            tip["fontcolor"] = row.fontcolor;
        panel.SetTips(ordered_json::array({tip}));
        panel.Start();
        EXPECT_EQ(label.text(), "提示:洪峰流量") << "row " << row.fontcolor.dump();
        EXPECT_EQ(label.palette().color(QPalette::WindowText), row.expected)
            << "row " << row.fontcolor.dump();
    }
}

TEST_F(TipPanelTest, StepsWrapAroundAndRestartTheTimer) {
    TTipPanel panel(&label);
    panel.SetTips(Tips({"一", "二", "三"}));
    panel.Start();
    EXPECT_EQ(label.text(), "提示:一");
    EXPECT_EQ(panel.Timer().interval(), 10000);
    EXPECT_TRUE(panel.Timer().isActive());

    const struct {
        bool next;
        int index;
        const char* text;
    } steps[] = {{true, 1, "提示:二"},  {true, 2, "提示:三"},  {true, 0, "提示:一"}, {false, 2, "提示:三"},
                 {false, 1, "提示:二"}, {false, 0, "提示:一"}, {false, 2, "提示:三"}};
    int row = 0;
    for (const auto& s : steps) {
        QTest::qWait(150); // let the running interval shrink, so a restart is visible
        s.next ? panel.NextTip() : panel.PreviousTip();
        EXPECT_EQ(panel.CurrentTipIndex(), s.index) << "step " << row;
        EXPECT_EQ(label.text(), s.text) << "step " << row;
        EXPECT_TRUE(panel.Timer().isActive()) << "step " << row;
        // Without a restart about 9850 of the 10000 ms would be left after the wait.
        EXPECT_GT(panel.Timer().remainingTime(), 9900) << "step " << row;
        ++row;
    }
}

TEST_F(TipPanelTest, OneTipStaysOnEveryCommand) {
    TTipPanel panel(&label);
    panel.SetTips(Tips({"唯一"}));
    panel.Start();
    for (int i = 0; i < 3; ++i) {
        panel.NextTip();
        EXPECT_EQ(label.text(), "提示:唯一");
        panel.PreviousTip();
        EXPECT_EQ(label.text(), "提示:唯一");
        // The index cannot change with one tip, so spoiling the text is what shows that a tick
        // writes the label again.
        label.setText("x");
        panel.TimerTick();
        EXPECT_EQ(label.text(), "提示:唯一");
        EXPECT_EQ(panel.CurrentTipIndex(), 0);
    }
}

TEST_F(TipPanelTest, TimerTickShowsARandomTipInRange) {
    TTipPanel panel(&label);
    const ordered_json tips = Tips({"a", "b", "c", "d", "e"});
    panel.SetTips(tips);
    panel.Start();
    QSet<int> seen;
    for (int i = 0; i < 200; ++i) {
        panel.TimerTick();
        const int k = panel.CurrentTipIndex();
        // These stop the test at once, because k is used below as an index into the tips.
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 5);
        EXPECT_EQ(label.text(), "提示:" + QString::fromStdString(tips[k]["title"].get<std::string>()));
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 5); // 200 uniform draws miss one of five with probability below 1e-18
}

TEST_F(TipPanelTest, ClickOpensOnlyWebLinks) {
    const struct {
        const char* link;
        bool opens;
    } rows[] = {
        {"https://tarn.example.org/tips/1", true},
        {"http://tarn.example.org/", true},
        {"HTTPS://TARN.EXAMPLE.ORG/x", true},
        {"", false},
        {"   ", false},
        {"ftp://tarn.example.org/f", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.org", false},
        {"tarn.example.org/no-scheme", false},
        {"http://", false},
        {"https://exa mple.org/", false},
    };
    for (const auto& row : rows) {
        // The list belongs to the fixture and would otherwise keep the addresses of earlier rows.
        opened.clear();
        TTipPanel panel(&label);
        panel.SetTips(ordered_json::array({{{"title", "t"}, {"link", row.link}}}));
        panel.Start();
        EXPECT_EQ(panel.Click(), row.opens) << "row '" << row.link << "'";
        EXPECT_EQ(opened.size(), row.opens ? 1 : 0) << "row '" << row.link << "'";
    }
}

TEST_F(TipPanelTest, MouseClickOnThePanelOpensTheLinkWithAHandPointer) {
    TTipPanel panel(&label);
    panel.SetTips(ordered_json::array({{{"title", "t"}, {"link", "https://tarn.example.org/a"}}}));
    panel.Start();
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    // The right button goes first, while the list is still empty, so an address opened by it could
    // not be mistaken for the left click's.
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"https://tarn.example.org/a"});
}

TEST_F(TipPanelTest, HelpCommandsOpenTheMakersAddresses) {
    VisitWebSite();
    SendMail();
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(opened, (QStringList{ProductInfo::WebAddress, "mailto:" + ProductInfo::MailAddress}));
}
