// Renders the main window on the example document into PNG files under the build tree
// (build/screenshots/), so the look of the program can be checked without a display.
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/Ribbon.h"
#include "app/TARNMainForm.h"

namespace tarn::test {
namespace {

TEST(Screenshot, MainWindowOnTheExampleDocument)
{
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

} // namespace
} // namespace tarn::test
