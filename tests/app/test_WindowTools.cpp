// The window as an everyday tool: the cursor readout in the status bar, pictures of the type chosen in
// the dialog and of the chosen size without selection handles, block copies from the tables, the
// ribbon going back to the main tab, the minimum size and Qt's dialogs in the interface language.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/Ribbon.h"
#include "app/Startup.h"
#include "app/TARNMainForm.h"
#include "app/TableCopy.h"
#include "chart/CurveLegend.h"

namespace tarn::test {
namespace {

// Each test gets its own temporary directory, settings and visible window filled with the sample
// content. FPrompter takes the place of the dialogs: a test queues file names, filters and answers
// before it triggers an action, then reads what was asked. The window is declared last, so it is
// destroyed first, while the prompter and the directory still exist.
class WindowToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        UseSettings(FDir, DefaultSettingsObject());
        form = std::make_unique<TTARNMainForm>();
        FillSampleContent(form->chart->Content());
        form->resize(1000, 640);
        form->show();
        // A fatal failure in SetUp skips the test body, so no test runs against a window that
        // never appeared. The replot comes after showing, because converting coordinates to pixels
        // relies on the layout made at the final size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->chart->EnsureBuilt();
        form->chart->replot();
    }
    // Selects the series at this index of the content. The signal is emitted by hand so that its
    // listeners respond as they would to a selection made with the mouse.
    void UserSelects(int position) {
        form->chart->Select({TChartSelection::skSeries, position});
        emit form->chart->SelectionChanged(form->chart->Selection());
    }
    QTemporaryDir FDir;
    TPrompterScope FPrompter;
    std::unique_ptr<TTARNMainForm> form;
};

TEST_F(WindowToolsTest, StatusBarReadsFrequencyReturnPeriodAndDesignValueUnderTheMouse) {
    UserSelects(2); // the P-III curve Ex 1800, Cv 0.6, Cs/Cv 3
    TTarnChart* chart = form->chart;
    // The frequency axis is scaled in standard normal quantiles, so P = 0.01 lies about 2.33 units
    // from the centre. The x position is rounded to the nearest pixel because P is checked
    // closely; y only has to fall inside the plot.
    const QPoint at(int(std::lround(chart->xAxis->coordToPixel(StdNormalInv(0.01)))),
                    int(chart->yAxis->coordToPixel(2000)));
    QTest::mouseMove(chart, at);
    const TCursorReadout readout = chart->ReadoutAt(at);
    ASSERT_TRUE(readout.Inside);
    // The normal density there is about 0.027, so 3e-4 in P allows roughly 0.011 axis units of
    // pixel rounding.
    EXPECT_NEAR(readout.P, 0.01, 3e-4) << "within a pixel of 1 %";
    const QString text = form->lblReadout->text();
    EXPECT_EQ(text, TTARNMainForm::ReadoutText(readout));
    EXPECT_TRUE(text.contains(QStringLiteral("P = "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("T = "))) << text.toStdString();
    // The design value is computed from the P that was read, not from 0.01, since the pixel seldom
    // lies exactly on 1 %.
    const double Xp = MatchLineP2Xp(mltP3, readout.P, 1800, 0.6, 3);
    EXPECT_TRUE(text.contains(QStringLiteral("设计值 = %1").arg(FormatSignificant(Xp, 6))))
        << text.toStdString();

    // The texts for a readout given exactly.
    TCursorReadout exact;
    exact.Inside = true;
    exact.P = 0.01;
    exact.T = 100;
    exact.HasXp = true;
    exact.Xp = 2511.2794;
    EXPECT_EQ(TTARNMainForm::ReadoutText(exact), QStringLiteral("P = 1%   T = 100年   设计值 = 2511.28"));
    // Xp still holds its number here, so the text must go by the flag and not by the value.
    exact.HasXp = false;
    exact.HasPoint = true;
    exact.PointLabel = QStringLiteral("1950");
    exact.PointValue = 5200;
    exact.PointP = 0.02;
    EXPECT_EQ(TTARNMainForm::ReadoutText(exact),
              QStringLiteral("P = 1%   T = 100年   最近点 1950: 5200 (P = 2.00%)"));
    EXPECT_TRUE(TTARNMainForm::ReadoutText(TCursorReadout{}).isEmpty());
}

TEST_F(WindowToolsTest, PictureTypeFollowsTheChosenFilterAndSizeTheChosenWidth) {
    // A picture suffix typed by the user wins over the filter, so chart3.jpg stays a JPEG under
    // the PNG filter. The ".0" of v1.0 is no picture suffix, so ".svg" is appended to the whole
    // name. An empty Format skips the check of the file's content.
    const struct {
        const char* Typed;
        const char* Filter;
        const char* Written;
        QByteArray Format; // what the file really holds
        bool Raster;
    } rows[] = {
        {"chart", "PNG 图片 (*.png)", "chart.png", "png", true},
        {"chart2", "位图 (*.bmp)", "chart2.bmp", "bmp", true},
        {"chart3.jpg", "PNG 图片 (*.png)", "chart3.jpg", "jpeg", true},
        {"chart4", "PDF 矢量文档 (*.pdf)", "chart4.pdf", "", false},
        {"v1.0", "SVG 矢量图 (*.svg)", "v1.0.svg", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Typed);
        FPrompter->FileNames.push_back(FDir.filePath(QString::fromUtf8(row.Typed)));
        FPrompter->Filters.push_back(QString::fromUtf8(row.Filter));
        form->actSavePicture->trigger();
        const QString written = FDir.filePath(QString::fromUtf8(row.Written));
        ASSERT_TRUE(QFile::exists(written));
        if (!row.Format.isEmpty()) {
            EXPECT_EQ(QImageReader(written).format(), row.Format);
        }
        ASSERT_FALSE(FPrompter->PictureQuestions.empty());
        EXPECT_EQ(FPrompter->PictureQuestions.back().Raster, row.Raster);
        // Vector pictures go into reports: print style is offered first.
        EXPECT_EQ(FPrompter->PictureQuestions.back().Options.PrintStyle, !row.Raster);
    }
    EXPECT_TRUE(FPrompter->Messages.empty());

    // 160 mm at 300 dpi: 1890 pixels wide, in the chart's proportions, 300 dpi recorded.
    TPictureOptions wide;
    // 160 / 25.4 * 300 = 1889.76, which rounds to 1890.
    wide.Width = PixelsForWidth(160, 300);
    wide.Dpi = 300;
    wide.PrintStyle = true;
    FPrompter->PictureAnswer = wide;
    FPrompter->FileNames.push_back(FDir.filePath(QStringLiteral("report.png")));
    form->actSavePicture->trigger();
    const QImage image(FDir.filePath(QStringLiteral("report.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1890);
    EXPECT_NEAR(image.height(), 1890.0 * form->chart->height() / form->chart->width(), 1.0);
    // PNG stores whole pixels per metre: 300 dpi becomes 11811, which reads back as 299.9994,
    // hence the tolerance.
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 300, 0.5);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white)) << "print style: white background";

    // Cancelling the options writes nothing.
    FPrompter->CancelPictureOptions = true;
    // A file name is supplied all the same, so only the cancelled options can explain the missing
    // file.
    FPrompter->FileNames.push_back(FDir.filePath(QStringLiteral("never.png")));
    form->actSavePicture->trigger();
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("never.png"))));
}

TEST_F(WindowToolsTest, PicturesCarryNoSelection) {
    // The same picture with a curve selected and with nothing selected: not one pixel differs.
    auto shoot = [&](const QString& name) {
        FPrompter->FileNames.push_back(FDir.filePath(name));
        form->actSavePicture->trigger();
        // One common pixel format makes the comparison below depend on the colours alone.
        return QImage(FDir.filePath(name)).convertToFormat(QImage::Format_RGB32);
    };
    form->chart->Select({});
    const QImage plain = shoot(QStringLiteral("plain.png"));
    UserSelects(2);
    const QImage selected = shoot(QStringLiteral("selected.png"));
    // Two null images compare equal, so a failed export has to be caught before the comparison.
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain, selected);
    EXPECT_TRUE(form->chart->GraphsOf(2)[0]->selected()) << "the screen keeps showing the selection";
}

TEST_F(WindowToolsTest, TablesCopySelectedCellsAsATabSeparatedBlock) {
    // The page must be in front for the table to take the focus and receive the key press.
    form->tabs->setCurrentWidget(form->pageData);
    auto* table = qobject_cast<QTableWidget*>(form->dataLevels->widget(0));
    ASSERT_NE(table, nullptr);
    // Frequencies with one precision.
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("2.00"));
    EXPECT_EQ(table->item(2, 3)->text(), QStringLiteral("30.00"));

    // The range is given as top, left, bottom, right: rows 0 to 1, columns 1 to 3.
    table->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 3), true);
    table->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1950\t5200\t2.00\n1951\t3100\t10.00\n"));

    // A selection with a hole copies as its rectangle, the hole left empty; the context menu copies too.
    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    table->setRangeSelected(QTableWidgetSelectionRange(1, 2, 1, 2), true);
    // The selected cells (0,0) and (1,2) span two rows by three columns. The unselected cells
    // between them come out empty although they hold values, and each row, the last included, ends
    // with a line break.
    EXPECT_EQ(SelectedCellsText(table), QStringLiteral("1\t\t\n\t\t3100\n"));
    QAction* copy = table->findChild<QAction*>(QStringLiteral("actCopyCells"));
    ASSERT_NE(copy, nullptr);
    // Under this policy Qt builds the context menu from the table's own actions, so triggering the
    // action stands for choosing it there.
    EXPECT_EQ(table->contextMenuPolicy(), Qt::ActionsContextMenu);
    QApplication::clipboard()->clear();
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\t\t\n\t\t3100\n"));
}

TEST_F(WindowToolsTest, ClearingTheSelectionReturnsTheRibbonToTheMainTab) {
    for (int position : {2, 1}) { // a curve (tab "频率曲线"), a point series (tab "编辑")
        SCOPED_TRACE(position);
        UserSelects(position);
        // Unless the selection has first left tab 0, the check after Escape would prove nothing.
        ASSERT_NE(form->ribbon->CurrentTab(), 0);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form->chart, &escape);
        EXPECT_EQ(form->ribbon->CurrentTab(), 0) << "not the help tab";
    }
}

TEST_F(WindowToolsTest, NewCurvesTakeTheirOwnColourAndTheWindowKeepsAUsableSize) {
    TTarnChartContent& content = form->chart->Content();
    TSourcePointSeries* points = content.SourceSeries().front();
    // The index is the enum value itself, so the entries of the box must keep the order of the
    // enum.
    form->cbbMatchLineType->setCurrentIndex(mltP3);
    // Called directly to fill the menu without opening it, which would block the test.
    form->mnuAddFromSourcePopup();
    ASSERT_FALSE(form->mnuAddFromSource->actions().isEmpty());
    form->mnuAddFromSource->actions().first()->trigger();
    const TChartSeries* curve = content.Series(content.SeriesCount() - 1);
    ASSERT_EQ(curve->Kind(), TSeriesKind::MatchLine);
    // The new curve is the last series, so the loop stops just before it; otherwise it would be
    // compared with itself. Series 0 is left out.
    for (std::size_t i = 1; i + 1 < content.SeriesCount(); ++i)
        EXPECT_NE(curve->Color(), content.Series(i)->Color()) << "series " << i;
    EXPECT_NE(curve->Color(), points->Color());

    // Both sides are below the minimum, so Qt has to enlarge the request to the limits checked
    // next.
    form->resize(200, 248);
    EXPECT_GE(form->width(), 720);
    EXPECT_GE(form->height(), 480);
}

} // namespace
} // namespace tarn::test
