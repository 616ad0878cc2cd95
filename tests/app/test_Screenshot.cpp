// Renders the main window on the example document into PNG files under the build tree
// (build/screenshots/), so the look of the program can be checked without a display.
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/Ribbon.h"
#include "app/TARNMainForm.h"
#include "optimisation/RandomNumbers.h"

namespace tarn::test {
namespace {

TEST(Screenshot, MainWindowOnTheExampleDocument) {
    QTemporaryDir dir;
    UseSettings(dir, DefaultSettingsObject());
    TPrompterScope prompter;
    const QString example = QStringLiteral(TARN_SOURCE_DIR "/examples/shimen-annual-peaks.hfrq");
    TTARNMainForm form({example});
    form.resize(1100, 680);
    form.show();
    form.chart->EnsureBuilt();
    ASSERT_GE(form.chart->Content().SeriesCount(), 3u) << "the example document opens";
    EXPECT_TRUE(prompter->Messages.empty());

    const QString folder = QStringLiteral(TARN_BIN_DIR "/../screenshots");
    QDir().mkpath(folder);
    QApplication::processEvents();
    form.chart->replot();
    EXPECT_TRUE(form.grab().save(folder + QStringLiteral("/main-window.png")));

    // The fitted curve selected: both contextual tabs, the curve tab in front.
    form.chart->Select({TChartSelection::skSeries, 2});
    emit form.chart->SelectionChanged(form.chart->Selection());
    form.chart->replot();
    EXPECT_TRUE(form.grab().save(folder + QStringLiteral("/curve-selected.png")));

    form.tabs->setCurrentWidget(form.pageData);
    QApplication::processEvents();
    EXPECT_TRUE(form.grab().save(folder + QStringLiteral("/data-tab.png")));
}

// The picture of the window in the README (scripts/screenshot.sh copies it): the example document
// with its fitted curve selected and fitted again, the results panel, and the cursor readout at the
// 1 % frequency.
TEST(Screenshot, ReadmeWindow) {
    QTemporaryDir dir;
    UseSettings(dir, DefaultSettingsObject());
    TPrompterScope prompter;
    const QString example = QStringLiteral(TARN_SOURCE_DIR "/examples/shimen-annual-peaks.hfrq");
    TTARNMainForm form({example});
    form.resize(1180, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.chart->EnsureBuilt();
    ASSERT_GE(form.chart->Content().SeriesCount(), 3u);
    form.chart->Select({TChartSelection::skSeries, 2});
    emit form.chart->SelectionChanged(form.chart->Selection());
    ASSERT_NE(form._currentMatchLine, nullptr);
    SeedRandom(7);
    form.actOptimize->trigger();
    EXPECT_TRUE(prompter->Messages.empty());
    QApplication::processEvents();
    form.chart->replot();
    const QPoint at(int(form.chart->xAxis->coordToPixel(StdNormalInv(0.01))),
                    int(form.chart->yAxis->coordToPixel(form.chart->yAxis->range().center())));
    QTest::mouseMove(form.chart, at);
    QApplication::processEvents();
    const QString folder = QStringLiteral(TARN_BIN_DIR "/../screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(form.grab().save(folder + QStringLiteral("/readme-window.png")));
}

} // namespace
} // namespace tarn::test
