// The output, tip, help and add-in commands of the main window, driven through its real actions.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeHttpServer.h"
#include "app/AddInInfo.h"
#include "app/HelpCommands.h"
#include "app/ManualWindow.h"
#include "app/ProductInfo.h"
#include "app/Ribbon.h"
#include "app/TARNMainForm.h"
#include "document/JsonZipFile.h"

namespace tarn::test {
namespace {

// One tip with a colour, one with a link and one with a title alone, so that each optional field
// is also missing somewhere.
nlohmann::ordered_json SettingsWithTips() {
    nlohmann::ordered_json s = DefaultSettingsObject();
    // The JSON library turns a braced list of pairs with text keys into an object; array() keeps
    // the outer list an array.
    s["tips"] = nlohmann::ordered_json::array({{{"title", "一"}, {"fontcolor", 255}},
                                               {{"title", "二"}, {"link", "https://tarn.example.org/2"}},
                                               {{"title", "三"}}});
    return s;
}

// Gives each test its own settings folder, a scripted prompter and a URL opener that records
// addresses instead of starting a browser. The windows are local to the tests, so they are gone
// before TearDown and before the folder is removed.
class MainFormOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        // The opener is global and this one captures the fixture, so TearDown must put the old one
        // back before the fixture is destroyed.
        FPreviousOpener = SetUrlOpener([this](const QUrl& url) {
            FOpened << url.toString();
            return true;
        });
    }
    void TearDown() override { SetUrlOpener(FPreviousOpener); }

    std::unique_ptr<TTARNMainForm> MakeForm(const nlohmann::ordered_json& settings) {
        // The settings come first because the window takes them up while it is built; the tips are
        // already shown at the start.
        UseSettings(FDir, settings);
        auto form = std::make_unique<TTARNMainForm>();
        form->chart->EnsureBuilt();
        return form;
    }
    // Reads the file again on each call, so a test sees what was saved and not what the window
    // holds in memory.
    nlohmann::ordered_json SettingsOnDisk() const {
        return LoadJsonZipFile(PathOf(FDir.filePath(QString::fromUtf8(SettingsFileName))));
    }

    QTemporaryDir FDir;
    TPrompterScope FPrompter;
    TUrlOpener FPreviousOpener;
    QStringList FOpened;
};

TEST_F(MainFormOutputTest, TipsShowAtStartAndStepWithTheButtons) {
    auto form = MakeForm(SettingsWithTips());
    EXPECT_EQ(form->lblTip->text(), "提示:一");
    // The colour 255 comes out as pure red, so red is the lowest byte of the number.
    EXPECT_EQ(form->lblTip->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    const struct {
        QToolButton* button;
        const char* text;
        int index;
    } steps[] = {{form->btnNextTip, "提示:二", 1},
                 {form->btnNextTip, "提示:三", 2},
                 {form->btnNextTip, "提示:一", 0},
                 {form->btnPrevTip, "提示:三", 2}};
    // The steps wrap at both ends: next goes from index 2 to 0, and previous goes from 0 back to
    // 2.
    for (const auto& s : steps) {
        s.button->click();
        EXPECT_EQ(form->lblTip->text(), s.text);
        EXPECT_EQ(form->_currentTipIndex, s.index);
    }
    form->btnPrevTip->click(); // tip 2 carries a link
    form->lblTip->show();
    QTest::mouseClick(form->lblTip, Qt::LeftButton);
    // The list holds one address, which also shows that stepping through the tips opened nothing.
    EXPECT_EQ(FOpened, QStringList{"https://tarn.example.org/2"});
}

TEST_F(MainFormOutputTest, WithoutTipsThePanelKeepsItsText) {
    auto form = MakeForm(DefaultSettingsObject());
    form->btnNextTip->click();
    form->btnPrevTip->click();
    // Stepping with no tips must leave even the bare label as it was, without the colon that comes
    // before a title.
    EXPECT_EQ(form->lblTip->text(), "提示");
}

TEST_F(MainFormOutputTest, HelpCommandsOpenTheMakersAddresses) {
    auto form = MakeForm(DefaultSettingsObject());
    for (QAction* a : {form->actVisitWeb, form->actSendMail, form->actNewVersion})
        a->trigger();
    // The recorded order follows the order of the triggers; the command for a new version opens
    // the same page as the first one.
    EXPECT_EQ(FOpened, (QStringList{ProductInfo::WebAddress, "mailto:" + ProductInfo::MailAddress,
                                    ProductInfo::WebAddress}));
}

// "帮助主题" opens the manual that came with the program in a window of its own: the README with its
// pictures, no browser. A second call brings the same window to the front.
TEST_F(MainFormOutputTest, HelpTopicsShowTheShippedManual) {
    auto form = MakeForm(DefaultSettingsObject());
    ASSERT_FALSE(ManualFile().isEmpty()) << "the build puts the manual beside the programs";
    EXPECT_EQ(QFileInfo(ManualFile()).fileName(), "README.md");
    form->actHelpTopics->trigger();
    EXPECT_TRUE(FOpened.isEmpty());
    EXPECT_TRUE(FPrompter->Messages.empty());
    const QList<TManualWindow*> windows = form->findChildren<TManualWindow*>();
    // The window is a child of the form, which is how the search finds it. The check has to stop
    // the test here because the first element is used next.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    const QTextDocument* text = windows[0]->Browser()->document();
    EXPECT_TRUE(text->toPlainText().contains("The window")) << "the README's window section";
    EXPECT_TRUE(text->toPlainText().contains("Fit landscape"));
    // The pictures are found beside the manual.
    const QVariant picture = text->resource(QTextDocument::ImageResource, QUrl("docs/window.png"));
    // The browser may hold the picture as an image or as a pixmap; one of the two is enough.
    EXPECT_FALSE(picture.value<QImage>().isNull() && picture.value<QPixmap>().isNull());
    // It opens at the section on the window.
    QApplication::processEvents();
    // A position above 0 shows that the view has moved. The cursor taken near the top left corner
    // then names the paragraph standing there, which must be the heading.
    EXPECT_GT(windows[0]->Browser()->verticalScrollBar()->value(), 0);
    const QTextCursor top = windows[0]->Browser()->cursorForPosition(QPoint(10, 10));
    EXPECT_EQ(top.block().text(), TManualWindow::StartHeading());
    form->actHelpTopics->trigger();
    // Still one window after the second call: it was reused, not opened again.
    EXPECT_EQ(form->findChildren<TManualWindow*>().size(), 1);
}

TEST_F(MainFormOutputTest, PictureHasTheChartsSizeAndCancelWritesNothing) {
    auto form = MakeForm(DefaultSettingsObject());
    FillSampleContent(form->chart->Content());
    form->show();
    // The chart gets its real size from the layout of a shown window, and the pictures are
    // compared with that size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->actSavePicture->trigger(); // no name given: cancelled
    EXPECT_TRUE(QDir(FDir.path()).entryList({"*.bmp", "*.png"}, QDir::Files).isEmpty());

    // Two sizes show that the picture follows the chart and has no fixed size of its own. The
    // width also names the file, so the second picture does not replace the first.
    for (const QSize size : {QSize(900, 520), QSize(1000, 600)}) {
        form->resize(size);
        // The layout has to run before the chart has its new size.
        QCoreApplication::processEvents();
        const QString file = FDir.filePath(QString("chart-%1.bmp").arg(size.width()));
        FPrompter->FileNames.push_back(file);
        form->actSavePicture->trigger();
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), "bmp");
        // The size is read from the file in pixels and must equal the widget's size, so the
        // picture is saved unscaled.
        EXPECT_EQ(reader.size(), form->chart->size());
    }
    EXPECT_TRUE(FPrompter->Messages.empty());

    // The folder does not exist, so saving fails. That must give one error message naming the
    // file, while the cancel and the good saves above gave none.
    FPrompter->FileNames.push_back(FDir.filePath("no/such/folder/chart.png"));
    form->actSavePicture->trigger();
    ASSERT_EQ(FPrompter->Messages.size(), 1u);
    EXPECT_EQ(FPrompter->Messages[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(FPrompter->Messages[0].Text.contains("chart.png"));
}

TEST_F(MainFormOutputTest, ReportIsOfferedAndWritesOneBlockPerCurve) {
    auto form = MakeForm(DefaultSettingsObject());
    FillSampleContent(form->chart->Content());
    // An action's visibility is its own property, so this holds although the window is not shown.
    EXPECT_TRUE(form->actReport->isVisible());
    form->actReport->trigger(); // cancelled
    const QString file = FDir.filePath("report.csv");
    EXPECT_FALSE(QFile::exists(file));
    FPrompter->FileNames.push_back(file);
    form->actReport->trigger();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first three bytes, the length of a UTF-8 byte order mark, are cut off so that they do
    // not stick to the first line.
    const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split("\r\n");
    ASSERT_GE(lines.size(), 7);
    // The curves stand side by side, two columns each with an empty column between them. The
    // sample's Ex values of 1800 and 1000 therefore share this line.
    EXPECT_EQ(lines[1], "Ex,1800,,Ex,1000");
    EXPECT_EQ(lines[5], form->chart->xAxis->label() + "," + form->chart->yAxis->label() + ",," +
                            form->chart->xAxis->label() + "," + form->chart->yAxis->label());
    EXPECT_TRUE(lines[6].startsWith("0.1,"));
}

TEST_F(MainFormOutputTest, PrintOpensThePreviewOfTheChart) {
    auto form = MakeForm(DefaultSettingsObject());
    FillSampleContent(form->chart->Content());
    // Stays at -1 when the timer finds no preview, which fails the check at the end.
    int pages = -1;
    // The preview runs its own event loop inside trigger(), so the check must be queued
    // beforehand. It runs in that loop and closes the dialog, which lets trigger() return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>())
            pages = preview->pageCount();
        dialog->reject();
    });
    form->actPrint->trigger();
    EXPECT_EQ(pages, 1);
}

// The preview paints its pages from the chart; the chart behind it keeps its screen look and size,
// while the preview is open and after it closed.
TEST_F(MainFormOutputTest, ThePreviewLeavesTheChartOnTheScreenAsItWas) {
    auto form = MakeForm(DefaultSettingsObject());
    FillSampleContent(form->chart->Content());
    form->resize(1000, 640);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Drawing still pending is finished first, so the reference picture shows the settled chart.
    form->chart->replot();
    QApplication::processEvents();
    const QImage before = form->chart->grab().toImage();
    const QRect plotArea = form->chart->axisRect()->rect();
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QApplication::processEvents();
        // Makes the preview paint its pages again while the dialog is open, so the chart is
        // compared after it has been used for printing.
        dialog->findChild<QPrintPreviewWidget*>()->updatePreview();
        QApplication::processEvents();
        EXPECT_EQ(form->chart->axisRect()->rect(), plotArea) << "while the preview is open";
        EXPECT_EQ(form->chart->grab().toImage(), before) << "while the preview is open";
        // Without this flag a timer that found no dialog would skip the checks inside it and the
        // test would still pass.
        checked = true;
        dialog->reject();
    });
    form->actPrint->trigger();
    EXPECT_TRUE(checked);
    QApplication::processEvents();
    EXPECT_EQ(form->chart->axisRect()->rect(), plotArea);
    EXPECT_EQ(form->chart->grab().toImage(), before) << "after the preview closed";
}

TEST_F(MainFormOutputTest, AddInExchangeRefreshesAndSavesTheSettings) {
    // Declared before the window, so it is destroyed after it and outlives the exchange that talks
    // to it.
    FakeHttpServer server;
    server.Answer(200, PhpRpcAnswer(PhpString(
                           R"({"version":"2.1","tips":[{"title":"新提示"}],"titles":["年最大洪峰"]})")));
    nlohmann::ordered_json settings = DefaultSettingsObject();
    // The address must be in the settings before the window is built, because the window starts
    // the exchange without a command.
    settings["config"]["addinservice"] = server.Url().toString().toStdString();
    auto form = MakeForm(settings);
    auto* exchange = form->findChild<TAddInInfoExchange*>();
    ASSERT_NE(exchange, nullptr);
    // Connecting the spy after the window was built is early enough: the answer arrives through
    // the event loop, which first runs in wait().
    QSignalSpy finished(exchange, &TAddInInfoExchange::Finished);
    // isHidden() asks for the panel's own state, so it works although the window is not shown.
    EXPECT_TRUE(form->grpNotice->isHidden());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_EQ(server.Requests.size(), 1);

    const nlohmann::ordered_json onDisk = SettingsOnDisk();
    // The answer's version is stored under another key, remoteversion.
    EXPECT_EQ(onDisk["remoteversion"], "2.1");
    EXPECT_EQ(onDisk["tips"][0]["title"], "新提示");
    EXPECT_EQ(onDisk["titles"], nlohmann::ordered_json::array({"年最大洪峰"}));
    // The answer replaces the tips and titles, but the user's service address must survive the
    // save.
    EXPECT_EQ(onDisk["config"]["addinservice"], settings["config"]["addinservice"]);
    EXPECT_FALSE(form->grpNotice->isHidden());
    ASSERT_EQ(form->cbbTitle->count(), 1);
    EXPECT_EQ(form->cbbTitle->itemText(0), "年最大洪峰");
    // The new tip also has to reach the running window, not just the file.
    form->btnNextTip->click();
    EXPECT_EQ(form->lblTip->text(), "提示:新提示");
}

TEST_F(MainFormOutputTest, NoServiceAddressNoCall) {
    auto form = MakeForm(SettingsWithTips());
    auto* exchange = form->findChild<TAddInInfoExchange*>();
    ASSERT_NE(exchange, nullptr);
    // The exchange object exists even without an address; the missing client shows that no call
    // was prepared.
    EXPECT_EQ(exchange->Client(), nullptr);
}

} // namespace
} // namespace tarn::test
