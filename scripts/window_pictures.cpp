// window-pictures: pictures of the main window on the example document, for the README and for
// looking at the program without a display. A tool run by hand (scripts/screenshot.sh runs the first
// form), not a test.
//
//   window-pictures readme FILE.png        the README picture: the example's curve fitted again with a
//                                          fixed seed, the results panel, the cursor readout at 1 %
//   window-pictures views FOLDER           main-window.png, curve-selected.png and data-tab.png
//   window-pictures example-fit FILE.png   the default fit of the example series as a user makes it;
//                                          prints the generations, the time it took and the parameters
//   window-pictures review FILE.png        the panel "序列审查" on the example's series (its curve
//                                          selected), beside the chart
//   window-pictures curves FILE.png        the example with a Gumbel and a normal curve added (colours
//                                          as a new curve takes them; both cut at 0) and the fitted
//                                          curve's analytic band with its legend line
//   window-pictures ml-band FILE.png       the example's curve fitted by maximum likelihood with its
//                                          analytic band (from the likelihood's observed information)
//   window-pictures sample FOLDER          the source-series dialog with a worked series, two floods
//                                          surveyed in 50 years, ranked as independent samples
//                                          (sample-dialog.png), and the window with it added
//                                          (sample-window.png)
//   window-pictures region FOLDER          the region view "区域分析" on the North Cascades region (its
//                                          table of at-site L-moments): the L-moment ratio diagram with
//                                          the site table (region.png), the growth curve with H and Z
//                                          (region-growth.png)
//   window-pictures band-follow FOLDER     a bootstrap band just after its curve moved, drawn faint while
//                                          it is computed again (band-moved.png), and once it has
//                                          followed the curve (band-followed.png)
//   window-pictures landscape FILE.png     the fit's landscape of the example's curve in its own
//                                          window, after a bootstrap band of the optimiser's fit (its
//                                          replicates' fits are the cloud)
//
//   window-pictures manual FILE.png        the manual "帮助主题" opens, as it comes with the program
//
// With TARN_PICTURE_LANG=en the window speaks English.
//
// Under the offscreen platform unless QT_QPA_PLATFORM says otherwise (the README picture is made
// under a virtual X server, so the window gets real decorations and fonts).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/AppTestSupport.h"
#include "app/AskSourceSeries.h"
#include "app/BandFollower.h"
#include "app/BandPanel.h"
#include "app/FitSettingsPanel.h"
#include "app/InterfaceLanguage.h"
#include "app/LandscapeDialog.h"
#include "app/MainFormOptimise.h"
#include "app/ManualWindow.h"
#include "app/PasteTable.h"
#include "app/RegionDialog.h"
#include "app/Ribbon.h"
#include "app/TARNMainForm.h"
#include "chart/ChartColors.h"
#include "optimisation/RandomNumbers.h"
#include "statistics/MathLib.h"

namespace {

using namespace tarn;
using namespace tarn::test;

const QString kExample = QStringLiteral(TARN_SOURCE_DIR "/examples/shimen-annual-peaks.hfrq");

bool Fail(const char* what) {
    std::fprintf(stderr, "window-pictures: %s\n", what);
    return false;
}

bool Save(QWidget& form, const QString& file) {
    if (!form.grab().save(file))
        return Fail(("cannot write " + file.toStdString()).c_str());
    std::printf("%s\n", file.toUtf8().constData());
    return true;
}

// The example document's fitted curve selected: both contextual tabs, the curve tab in front.
bool SelectFittedCurve(TTARNMainForm& form) {
    form.chart->EnsureBuilt();
    if (form.chart->Content().SeriesCount() < 3)
        return Fail("the example document did not open with its curve");
    form.chart->Select({TChartSelection::skSeries, 2});
    emit form.chart->SelectionChanged(form.chart->Selection());
    return form._currentMatchLine != nullptr || Fail("the example's curve could not be selected");
}

// The window at the given size, shown and exposed.
bool ShowAt(TTARNMainForm& form, int width, int height) {
    form.resize(width, height);
    form.show();
    return QTest::qWaitForWindowExposed(&form) || Fail("the window did not come up");
}

bool Readme(const QString& file) {
    TTARNMainForm form({kExample});
    if (!ShowAt(form, 1180, 700) || !SelectFittedCurve(form))
        return false;
    SeedRandom(7);
    form.actOptimize->trigger();
    QApplication::processEvents();
    form.chart->replot();
    const QPoint at(int(form.chart->xAxis->coordToPixel(StdNormalInv(0.01))),
                    int(form.chart->yAxis->coordToPixel(form.chart->yAxis->range().center())));
    QTest::mouseMove(form.chart, at);
    QApplication::processEvents();
    return Save(form, file);
}

bool Views(const QString& folder) {
    QDir().mkpath(folder);
    TTARNMainForm form({kExample});
    form.resize(1100, 680);
    form.show();
    form.chart->EnsureBuilt();
    QApplication::processEvents();
    form.chart->replot();
    if (!Save(form, folder + QStringLiteral("/main-window.png")) || !SelectFittedCurve(form))
        return false;
    form.chart->replot();
    if (!Save(form, folder + QStringLiteral("/curve-selected.png")))
        return false;
    form.tabs->setCurrentWidget(form.pageData);
    QApplication::processEvents();
    return Save(form, folder + QStringLiteral("/data-tab.png"));
}

bool ExampleFit(const QString& file) {
    TTARNMainForm form;
    form.resize(1100, 720);
    form.show();
    if (!form.OpenFile(kExample))
        return Fail("the example document did not open");
    if (!SelectFittedCurve(form) || !form.actOptimize->isEnabled())
        return Fail("the optimise command is not available on the example's curve");
    form.actCrossLookup->setChecked(true);
    QTest::qWait(200);
    form.actOptimize->trigger();
    const TOptimiseController& controller = TOptimiseController::Of(form);
    std::printf("default fit: %d generations in %.1f ms; Ex %.2f Cv %.3f Cs/Cv %.2f\n",
                controller.LastRunGenerations(), controller.LastRunMilliseconds(),
                form._currentMatchLine->Ex(), form._currentMatchLine->Cv(), form._currentMatchLine->Cs_Cv());
    QTest::qWait(300);
    return Save(form, file);
}

bool Review(const QString& file) {
    TTARNMainForm form({kExample});
    if (!ShowAt(form, 1280, 760) || !SelectFittedCurve(form))
        return false;
    form.actSeriesReview->trigger();
    QTest::qWait(200);
    form.chart->replot();
    return Save(form, file);
}

bool Curves(const QString& file) {
    TTARNMainForm form({kExample});
    if (!ShowAt(form, 1180, 700))
        return false;
    for (const TMatchLineType type : {mltGumbel, mltNormal}) {
        const TColor color = UnusedCurveColor(form.chart->Content());
        form.chart->AddMatchLineSeries(type, 1400, 0.8, 0)->SetColor(color);
    }
    if (!SelectFittedCurve(form))
        return false;
    form.BandPanel().ShowAction()->trigger();
    QApplication::processEvents();
    form.chart->replot();
    return Save(form, file);
}

bool MlBand(const QString& file) {
    TTARNMainForm form({kExample});
    if (!ShowAt(form, 1180, 700) || !SelectFittedCurve(form))
        return false;
    auto* method = form.findChild<QComboBox*>(QStringLiteral("cbbFitMethod"));
    if (!method)
        return Fail("the fit method box is missing");
    method->setCurrentIndex(static_cast<int>(TFitMethod::MaximumLikelihood));
    form.actOptimize->trigger();
    QApplication::processEvents();
    form.BandPanel().ShowAction()->trigger();
    QApplication::processEvents();
    form.chart->replot();
    return Save(form, file);
}

// A bootstrap band, the curve moved (the old band dimmed while the new one is computed in the
// background), and the band once it has followed the curve.
bool BandFollow(const QString& folder) {
    QDir().mkpath(folder);
    TTARNMainForm form({kExample});
    if (!ShowAt(form, 1180, 700) || !SelectFittedCurve(form))
        return false;
    auto* method = form.findChild<QComboBox*>(QStringLiteral("cbbFitMethod"));
    auto* bandMethod = form.findChild<QComboBox*>(QStringLiteral("cbBandMethod"));
    if (!method || !bandMethod)
        return Fail("the fit method or band method box is missing");
    method->setCurrentIndex(static_cast<int>(TFitMethod::LMoments));
    bandMethod->setCurrentIndex(1);
    form.BandPanel().ShowAction()->trigger();
    TCustomMatchLineSeries* curve = form._currentMatchLine;
    if (!curve || !curve->CurrentBand())
        return Fail("no bootstrap band was computed");
    // Moved as a user moves it: a new Cv typed into its box.
    auto* cv = form.findChild<QDoubleSpinBox*>(QStringLiteral("spCv"));
    if (!cv)
        return Fail("the Cv box is missing");
    cv->setValue(cv->value() + 0.08);
    QApplication::processEvents();
    form.chart->EnsureBuilt();
    form.chart->replot();
    if (!curve->StaleBand() || !Save(form, folder + QStringLiteral("/band-moved.png")))
        return Fail("the moved curve shows no dimmed band");
    QSignalSpy finished(&form.BandFollower(), &TBandFollower::Finished);
    for (int k = 0; k < 5 && !curve->CurrentBand(); ++k)
        finished.wait(20000);
    form.chart->EnsureBuilt();
    form.chart->replot();
    return curve->CurrentBand() ? Save(form, folder + QStringLiteral("/band-followed.png"))
                                : Fail("the band did not follow the curve");
}

bool Sample(const QString& folder) {
    QDir().mkpath(folder);
    TTARNMainForm form;
    if (!ShowAt(form, 1180, 700))
        return false;
    bool saved = false;
    TdlgAskSourceSeries::SetShowModalHook([&](TdlgAskSourceSeries& dialog) {
        const char* values[] = {"600", "1200", "580", "950", "500", "450", "400", "380", "300", "250"};
        for (int i = 0; i < 10; ++i) {
            dialog.Sheet()->SetCellText(i + 1, 0, QString::number(1990 + i));
            dialog.Sheet()->SetCellText(i + 1, 1, QString::fromLatin1(values[i]));
        }
        dialog.Sheet()->SetCellText(1, 2, QStringLiteral("50"));
        dialog.Sheet()->SetCellText(1, 3, QStringLiteral("2"));
        auto* treatment = dialog.findChild<QComboBox*>(QStringLiteral("cbbSampleTreatment"));
        if (treatment)
            treatment->setCurrentIndex(1);
        dialog.resize(900, 620);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            Fail("the dialog did not come up");
        QTest::mouseClick(dialog.btnCalc, Qt::LeftButton);
        QApplication::processEvents();
        saved = treatment && Save(dialog, folder + QStringLiteral("/sample-dialog.png"));
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        return dialog.result();
    });
    form.actAddSourceSeries->trigger();
    TdlgAskSourceSeries::SetShowModalHook(nullptr);
    QApplication::processEvents();
    form.chart->replot();
    return saved && Save(form, folder + QStringLiteral("/sample-window.png"));
}

bool Region(const QString& folder) {
    QDir().mkpath(folder);
    TTARNMainForm form;
    if (!ShowAt(form, 1000, 640))
        return false;
    form.actRegion->trigger();
    TdlgRegion& dialog = form.RegionDialog();
    dialog.resize(1360, 820);
    if (!QTest::qWaitForWindowExposed(&dialog))
        return Fail("the region view did not come up");
    dialog.Open(QStringLiteral(TARN_SOURCE_DIR "/tests/regional/reference/cascades.csv"));
    while (dialog.Running())
        QTest::qWait(50);
    if (!dialog.Result())
        return Fail(("the region was not analysed: " + dialog.Failure().toStdString()).c_str());
    QTest::qWait(100);
    if (!Save(dialog, folder + QStringLiteral("/region.png")))
        return false;
    dialog.findChild<QTabWidget*>(QStringLiteral("tabsRegionCharts"))->setCurrentIndex(1);
    dialog.findChild<QTabWidget*>(QStringLiteral("tabsRegionTables"))->setCurrentIndex(1);
    QTest::qWait(100);
    return Save(dialog, folder + QStringLiteral("/region-growth.png"));
}

bool Landscape(const QString& file) {
    TTARNMainForm form({kExample});
    if (!ShowAt(form, 1180, 700) || !SelectFittedCurve(form))
        return false;
    // A bootstrap band of the optimiser's fit, seeded: its replicates are the cloud.
    SeedRandom(7);
    form.findChild<QSpinBox*>(QStringLiteral("spBandReplicates"))->setValue(200);
    form.findChild<QComboBox*>(QStringLiteral("cbBandMethod"))->setCurrentIndex(1);
    form.BandPanel().ShowAction()->trigger();
    if (!form._currentMatchLine->CurrentBand())
        return Fail("the bootstrap band was not computed");
    bool saved = false;
    TdlgLandscape::SetShowModalHook([&](TdlgLandscape& dialog) {
        dialog.show();
        if (QTest::qWaitForWindowExposed(&dialog)) {
            QApplication::processEvents();
            saved = Save(dialog, file);
        }
        return 0;
    });
    form.actLandscape->trigger();
    TdlgLandscape::SetShowModalHook({});
    return saved || Fail("the landscape was not shown");
}

bool Manual(const QString& file) {
    TTARNMainForm form;
    if (!ShowAt(form, 1000, 640))
        return false;
    form.actHelpTopics->trigger();
    auto* manual = form.findChild<TManualWindow*>();
    if (!manual || !QTest::qWaitForWindowExposed(manual))
        return Fail("the manual did not come up");
    QApplication::processEvents();
    return Save(*manual, file);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Desktop files the window might write go to a private folder, never the user's.
    QTemporaryDir dataHome;
    if (dataHome.isValid())
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QApplication app(argc, argv);
    const std::string command = argc == 3 ? argv[1] : "";
    if (command != "readme" && command != "views" && command != "example-fit" && command != "review" &&
        command != "curves" && command != "ml-band" && command != "sample" && command != "band-follow" &&
        command != "region" && command != "landscape" && command != "manual") {
        std::fprintf(stderr, "usage: window-pictures readme FILE.png | views FOLDER | example-fit FILE.png | "
                             "review FILE.png | curves FILE.png | ml-band FILE.png | sample FOLDER | "
                             "band-follow FOLDER | region FOLDER | landscape FILE.png | manual FILE.png\n");
        return 2;
    }
    if (qEnvironmentVariable("TARN_PICTURE_LANG") == QLatin1String("en"))
        InstallTranslations(app, TLanguage::English);
    // The application's default settings and a prompter that answers every message box, so that a run
    // never waits for a click and never reads the user's own settings.
    QTemporaryDir settings;
    UseSettings(settings, DefaultSettingsObject());
    TPrompterScope prompter;
    const QString target = QString::fromLocal8Bit(argv[2]);
    const bool ok = command == "readme"        ? Readme(target)
                    : command == "views"       ? Views(target)
                    : command == "review"      ? Review(target)
                    : command == "curves"      ? Curves(target)
                    : command == "ml-band"     ? MlBand(target)
                    : command == "sample"      ? Sample(target)
                    : command == "band-follow" ? BandFollow(target)
                    : command == "region"      ? Region(target)
                    : command == "landscape"   ? Landscape(target)
                    : command == "manual"      ? Manual(target)
                                               : ExampleFit(target);
    for (const auto& m : prompter->Messages)
        std::fprintf(stderr, "window-pictures: the window said: %s\n", m.Text.toUtf8().constData());
    return ok && prompter->Messages.empty() ? 0 : 1;
}
