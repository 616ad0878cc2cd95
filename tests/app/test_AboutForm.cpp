#include "app/AboutForm.h"
#include "app/HelpCommands.h"
#include "app/ProductInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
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

TEST_F(AboutFormTest, ShowsProductVersionAndAddresses) {
    TAboutForm form("Tarn 水文频率分析");
    EXPECT_EQ(form.windowTitle(), "关于 Tarn 水文频率分析");
    EXPECT_EQ(form.size(), QSize(341, 194));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()); // a fixed dialog border
    EXPECT_EQ(TAboutForm::VersionText(), "版本: 2.0");
    const QStringList texts = LabelTexts(form);
    for (const QString& expected :
         {QString("Tarn 水文频率分析"), QString("版本: 2.0"), ProductInfo::Copyright(),
          "web: " + ProductInfo::WebAddress, "email: " + ProductInfo::MailAddress})
        EXPECT_TRUE(texts.contains(expected)) << "missing " << expected.toStdString();
    EXPECT_EQ(form.IconLabel()->pixmap().size(), QSize(32, 32));
    for (QLabel* link : {form.WebLabel(), form.MailLabel()}) {
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST_F(AboutFormTest, AddressesOpenOnClickAndOkCloses) {
    TAboutForm form("Tarn");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.WebLabel(), Qt::LeftButton);
    QTest::mouseClick(form.MailLabel(), Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{ProductInfo::WebAddress, "mailto:" + ProductInfo::MailAddress}));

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
