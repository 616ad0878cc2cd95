#include "app/AboutForm.h"
#include "app/HelpCommands.h"
#include "app/ManualWindow.h"
#include "app/ProductInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace tarn;

namespace {

class AboutFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = SetUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override { SetUrlOpener(previous); }
    TUrlOpener previous;
    QStringList opened;
};

QStringList LabelTexts(const QWidget& w) {
    QStringList texts;
    for (const QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

} // namespace

TEST_F(AboutFormTest, ShowsProductVersionAndTheManual) {
    TAboutForm form("Tarn 水文频率分析");
    EXPECT_EQ(form.windowTitle(), "关于 Tarn 水文频率分析");
    EXPECT_EQ(form.size(), QSize(341, 194));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()); // a fixed dialog border
    EXPECT_EQ(TAboutForm::VersionText(), "版本: 2.0");
    const QStringList texts = LabelTexts(form);
    for (const QString& expected :
         {QString("Tarn 水文频率分析"), QString("版本: 2.0"), ProductInfo::Copyright(), QString("使用手册")})
        EXPECT_TRUE(texts.contains(expected)) << "missing " << expected.toStdString();
    // No address of a web site that is not there.
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains("example")) << text.toStdString();
    EXPECT_EQ(form.IconLabel()->pixmap().size(), QSize(32, 32));
    EXPECT_TRUE(form.ManualLabel()->font().underline());
    EXPECT_EQ(form.ManualLabel()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(form.ManualLabel()->toolTip(), ManualFile());
}

// A click on the manual closes the box and opens the manual that came with the program, beside the
// window; nothing goes to a browser.
TEST_F(AboutFormTest, TheManualOpensLocallyAndOkCloses) {
    QWidget window;
    {
        TAboutForm form("Tarn", &window);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.ManualLabel(), Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_TRUE(opened.isEmpty());
    auto* manual = window.findChild<TManualWindow*>();
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isVisible());

    TAboutForm form("Tarn");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QPushButton* ok = nullptr;
    for (QPushButton* b : form.findChildren<QPushButton*>())
        if (b->text() == "确定(&O)")
            ok = b;
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AboutFormTest, DoubleClickOnTheIconAlternatesTheCredits) {
    TAboutForm form("Tarn");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.CopyrightLabel()->text(), ProductInfo::Copyright());
    const QString expected[] = {ProductInfo::CreditText1(), ProductInfo::CreditText2(),
                                ProductInfo::CreditText1()};
    for (const QString& text : expected) {
        QTest::mouseDClick(form.IconLabel(), Qt::LeftButton);
        EXPECT_EQ(form.CopyrightLabel()->text(), text);
    }
    EXPECT_TRUE(opened.isEmpty());
}
