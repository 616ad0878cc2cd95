// The English interface: under English no text of the window or of its dialogs is Chinese (the
// document's own texts aside, which are data), the core's texts are shown in English as tarn-cli names
// them, a new chart gets an English title, and the language of a run is chosen as documented.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>
#include <algorithm>
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <fstream>
#include <optional>

#include "AppTestSupport.h"
#include "app/AboutForm.h"
#include "app/AskSourceSeries.h"
#include "app/CompareCurvesDialog.h"
#include "app/InterfaceLanguage.h"
#include "app/LandscapeDialog.h"
#include "app/PictureOptionsDialog.h"
#include "app/QueryMatchLine.h"
#include "app/RegionDialog.h"
#include "app/Ribbon.h"
#include "app/TARNMainForm.h"
#include "chart/GrowthChart.h"
#include "chart/LandscapeChart.h"
#include "chart/RatioDiagram.h"
#include "series/SourcePointSeries.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn::test {
namespace {

// Tests one UTF-16 unit. The first range holds CJK punctuation, kana and ideographs, the second
// the full-width forms, so a full-width colon (0xFF1A) left in an English text counts as Chinese
// too. Signs such as "³" (0x00B3) or "Ⅲ" (0x2162) lie outside both ranges and are allowed.
bool IsCjk(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

bool HasCjk(const QString& text) {
    return std::any_of(text.begin(), text.end(), IsCjk);
}

// Collects every text a user can see in a widget tree, with where it was found, leaving out the
// document's own texts (data) wherever they appear inside a text.
class TTextWalk {
  public:
    explicit TTextWalk(QStringList data) : FData(std::move(data)) {
        // The longer first, so that a title is removed whole before a shorter one inside it.
        std::sort(FData.begin(), FData.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
    }

    // Cuts the data texts out of a copy and judges what is left, so a window title made of a
    // Chinese document title and English words passes. A failure records the whole text with its
    // place, not the remainder, so that it can be found in the window.
    void Add(const QString& where, const QString& text) {
        QString rest = text;
        for (const QString& d : FData)
            if (!d.isEmpty())
                rest.replace(d, QString());
        if (HasCjk(rest))
            Chinese << where + QStringLiteral(": ") + text;
        // Counts texts looked at, empty ones included. ExpectNoChinese uses it to tell a clean
        // walk from one that visited nothing.
        ++Count;
    }

    void Walk(QWidget* root) {
        // The search goes through all levels but leaves out the root itself, which is why it is
        // put in front. Hidden widgets are found as well, so a text need not be on screen to be
        // checked.
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* w : widgets) {
            const QString name =
                QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
            Add(name + QStringLiteral(" title"), w->windowTitle());
            Add(name + QStringLiteral(" tip"), w->toolTip());
            Add(name + QStringLiteral(" status tip"), w->statusTip());
            // The casts are separate tests and not an else chain, so a widget gets each check that
            // fits its type besides the title and tips above.
            if (auto* l = qobject_cast<QLabel*>(w))
                Add(name, l->text());
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                Add(name, b->text());
            if (auto* g = qobject_cast<QGroupBox*>(w))
                Add(name, g->title());
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                Add(name, e->text());
                Add(name + QStringLiteral(" placeholder"), e->placeholderText());
            }
            if (auto* c = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i)
                    Add(name + QStringLiteral(" item"), c->itemText(i));
            // A QTabWidget keeps its tab texts in an inner QTabBar, which the search reaches as a
            // child widget.
            if (auto* t = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < t->count(); ++i) {
                    Add(name + QStringLiteral(" tab"), t->tabText(i));
                    Add(name + QStringLiteral(" tab tip"), t->tabToolTip(i));
                }
            if (auto* d = qobject_cast<QDockWidget*>(w))
                Add(name, d->windowTitle());
            if (auto* t = qobject_cast<QTableWidget*>(w))
                WalkTable(name, t);
            for (QAction* a : w->actions())
                WalkAction(name, a);
            if (auto* m = qobject_cast<QMenu*>(w))
                Add(name + QStringLiteral(" menu"), m->title());
        }
        // Actions owned by the root but not added to a widget are missed by the loop above. Others
        // are visited twice, which can repeat a line in the report but does not change the
        // verdict.
        for (QAction* a : root->findChildren<QAction*>())
            WalkAction(QStringLiteral("action"), a);
    }

    QStringList Chinese;
    int Count = 0;

  private:
    // Follows submenus by calling itself, and the name grows with each level, so a reported text
    // shows the path of menus to it.
    void WalkAction(const QString& where, QAction* a) {
        // The language choice names each language in its own tongue.
        if (a->objectName().startsWith(QLatin1String("actLanguage_")))
            return;
        const QString name = where + QStringLiteral(" action ") + a->objectName();
        Add(name, a->text());
        // Qt derives the tip and the icon text from the action's text when none is set, so one
        // untranslated action can give several lines in the report.
        Add(name + QStringLiteral(" tip"), a->toolTip());
        Add(name + QStringLiteral(" icon text"), a->iconText());
        if (QMenu* m = a->menu()) {
            Add(name + QStringLiteral(" menu"), m->title());
            for (QAction* sub : m->actions())
                WalkAction(name, sub);
        }
    }

    // Headings and cells are table items, not widgets, so the search for children in Walk cannot
    // find them. A heading or cell that was never set is a null pointer and is skipped.
    void WalkTable(const QString& name, QTableWidget* t) {
        for (int c = 0; c < t->columnCount(); ++c)
            if (QTableWidgetItem* h = t->horizontalHeaderItem(c))
                Add(name + QStringLiteral(" heading"), h->text());
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (QTableWidgetItem* item = t->item(r, c)) {
                    Add(name + QStringLiteral(" cell"), item->text());
                    Add(name + QStringLiteral(" cell tip"), item->toolTip());
                }
    }

    // Kept longest first by the constructor, and Add relies on that order. With "AB" and "ABC" as
    // data, removing "AB" first would leave a "C" behind that no entry matches.
    QStringList FData;
};

QString ExampleDocument() {
    return QStringLiteral(TARN_SOURCE_DIR "/examples/shimen-annual-peaks.hfrq");
}

// The texts of a chart content that are data: the chart title, and the titles, names and labels of
// its series.
QStringList DataTexts(const TTarnChartContent& content) {
    QStringList data{QString::fromStdString(content.Title())};
    for (std::size_t i = 0; i < content.SeriesCount(); ++i) {
        const TChartSeries* s = content.Series(i);
        // The title is trimmed because Add looks for it as an exact part of a text. The trimmed
        // form is found whether the window shows the title with its outer spaces or without, and
        // leftover spaces are not Chinese.
        data << QString::fromStdString(s->Title()).trimmed() << QString::fromStdString(s->Name());
        // Labels exist on observed points only, so other series add just their title and name.
        if (auto* points = dynamic_cast<const TSourcePointSeries*>(s))
            for (const std::string& label : points->Labels())
                data << QString::fromStdString(label);
    }
    return data;
}

// Runs the window under English with settings in a folder of its own. The settings and the
// translation are in place before a test builds its form, because the texts are made while the
// window is built. Messages go to the prompter scope instead of the screen, so nothing waits for a
// user.
class EnglishInterfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        UseSettings(FDir, DefaultSettingsObject());
        ASSERT_TRUE(InstallTranslations(*qApp, TLanguage::English)) << "the English translation is built in";
    }
    void TearDown() override {
        // The hooks are set on the dialog classes, not on one dialog, and the lambdas refer to
        // local variables of the test. Left in place, they would be called later with references
        // to variables that no longer exist.
        TdlgAskSourceSeries::SetShowModalHook({});
        TdlgCompareCurves::SetShowModalHook({});
        TdlgLandscape::SetShowModalHook({});
        // The translation is installed on the application and outlives the test. The
        // InterfaceLanguage tests expect to start from the Chinese source texts.
        RemoveTranslations();
    }
    std::unique_ptr<TTARNMainForm> MakeForm(const QStringList& arguments) {
        auto form = std::make_unique<TTARNMainForm>(arguments);
        // Has the chart built before a test reads its axis labels and legend names, even when the
        // window is not shown.
        form->chart->EnsureBuilt();
        return form;
    }
    // Selects as a click would: the chart reports the selection to the window.
    void UserSelects(TTARNMainForm& form, TChartSeries* series) {
        TChartSelection selection;
        selection.Kind = TChartSelection::skSeries;
        // The series must belong to this form's chart, because the selection names it by index and
        // not by pointer.
        selection.SeriesIndex = form.chart->Content().IndexOf(series);
        form.chart->Select(selection);
        // The signal is emitted by hand so that the window reacts as it does to a click, for
        // example by setting _currentMatchLine.
        emit form.chart->SelectionChanged(form.chart->Selection());
    }
    void ExpectNoChinese(const TTextWalk& walk, const char* what) {
        // An empty walk has no Chinese in it either, so without this check a walk that saw nothing
        // would pass.
        EXPECT_GT(walk.Count, 0) << what;
        EXPECT_TRUE(walk.Chinese.isEmpty()) << what << " shows Chinese under English:\n"
                                            << walk.Chinese.join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir FDir;
    TPrompterScope FPrompter;
};

// A window narrower than the ribbon's groups (English texts are longer) scrolls the ribbon page
// sideways: no label, button or box of the curve tab is cut, the lookup's interval box included.
TEST_F(EnglishInterfaceTest, ANarrowWindowCutsNoTextOfTheRibbon) {
    auto form = MakeForm({ExampleDocument()});
    TTarnChartContent& content = form->chart->Content();
    // Selects each fitted curve in turn, so the last one stays selected and its tab is the one
    // measured.
    for (std::size_t i = 1; i < content.SeriesCount(); ++i)
        if (content.Series(i)->Kind() == TSeriesKind::MatchLine)
            UserSelects(*form, content.Series(i));
    ASSERT_NE(form->_currentMatchLine, nullptr);
    // Switched on so that the lookup's interval box is visible and is measured with the rest.
    form->actCrossLookup->setChecked(true);
    for (const int width : {1100, 1400, 1700}) {
        form->resize(width, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Lets the pending layout work finish, since the widths read below are only right after
        // it.
        QApplication::processEvents();
        int seen = 0;
        for (QWidget* w : form->ribbon->findChildren<QWidget*>()) {
            // Asks for visibility relative to the ribbon. Controls on hidden tabs are left out,
            // while those merely scrolled out of sight are still measured.
            if (!w->isVisibleTo(form->ribbon))
                continue;
            const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
            // A label or button must show its text whole, so it needs its full size hint. Edits
            // and combo boxes can scroll their content and need only their minimum hint.
            const int wanted = text ? w->sizeHint().width() : w->minimumSizeHint().width();
            if (!text && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w))
                continue;
            ++seen;
            // A minimum width set on the control counts too: with a hint of 40 and a set minimum
            // of 60, at least 60 pixels are required.
            EXPECT_GE(w->width(), std::max(wanted, w->minimumWidth()))
                << width << " px: " << w->metaObject()->className() << " " << w->objectName().toStdString()
                << " \"" << (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text().toStdString() : "")
                << (qobject_cast<QAbstractButton*>(w)
                        ? qobject_cast<QAbstractButton*>(w)->text().toStdString()
                        : "")
                << "\"";
        }
        // Guards against passing because few or no controls were visible to be measured.
        EXPECT_GT(seen, 20) << width;
        // The ribbon's page is no higher than it must be: the groups, and a scroll bar when it scrolls.
        EXPECT_LE(form->ribbon->height(), 160) << width;
    }
}

TEST_F(EnglishInterfaceTest, WindowAndDialogsShowNoChinese) {
    auto form = MakeForm({ExampleDocument()});
    TTarnChartContent& content = form->chart->Content();
    ASSERT_GT(content.SeriesCount(), 1u) << "the example document opened";
    // Taken once from the opened document and given to each walk below, so its own Chinese titles
    // and labels are not reported.
    const QStringList data = DataTexts(content);

    // The window on each of its pages, with the contextual tabs of a selected curve and series.
    TSourcePointSeries* points = content.SourceSeries().front();
    // Each page is made current before the walk, so texts that are set when a page is entered are
    // seen as well.
    for (int page = 0; page < form->tabs->count(); ++page) {
        form->tabs->setCurrentIndex(page);
        TTextWalk walk(data);
        walk.Walk(form.get());
        // The text made here lives until the end of the call, so the pointer from qPrintable stays
        // valid while ExpectNoChinese uses it.
        ExpectNoChinese(walk, qPrintable(QStringLiteral("the window on page %1").arg(page)));
    }
    UserSelects(*form, points);
    // The two popup handlers are called directly, with no menu opened, so that the texts they set
    // are there when the window is walked.
    form->mnuAddFromSourcePopup();
    form->mnuShowHidePopup();
    {
        TTextWalk walk(data);
        walk.Walk(form.get());
        ExpectNoChinese(walk, "the window with a series selected");
    }

    // The chart of the document: axis titles and legend (the curves' legend texts are made by the
    // window; the observed series' titles are data).
    {
        TTextWalk walk(data);
        // The plot paints its axis labels and legend itself. They are not widgets, so Walk does
        // not see them and they are added one by one.
        for (QCPAxis* axis : form->chart->axisRect()->axes())
            walk.Add(QStringLiteral("axis"), axis->label());
        for (int i = 0; i < form->chart->plottableCount(); ++i)
            walk.Add(QStringLiteral("legend"), form->chart->plottable(i)->name());
        ExpectNoChinese(walk, "the chart");
    }

    // The dialogs, each shown through its hook or built as the window builds it.
    bool asked = false;
    // The hook runs in place of the modal loop, which would otherwise wait for a user. It walks
    // the dialog while it exists and answers Rejected, so the window takes nothing over from it.
    TdlgAskSourceSeries::SetShowModalHook([&](TdlgAskSourceSeries& dialog) {
        asked = true;
        TTextWalk walk(data);
        walk.Walk(&dialog);
        ExpectNoChinese(walk, "the observed-series dialog");
        return int(QDialog::Rejected);
    });
    form->actAddSourceSeries->trigger();
    // The checks sit inside the hook, so if the dialog never opened they would not run and nothing
    // would fail. The flag catches that, here and for the two dialogs below.
    EXPECT_TRUE(asked);

    bool compared = false;
    TdlgCompareCurves::SetShowModalHook([&](TdlgCompareCurves& dialog) {
        compared = true;
        TTextWalk walk(data);
        walk.Walk(&dialog);
        ExpectNoChinese(walk, "the compare dialog");
        return int(QDialog::Rejected);
    });
    form->actCompareCurves->trigger();
    EXPECT_TRUE(compared);

    // The landscape of the example's curve: the dialog and its chart's title, legend and scale.
    bool landscape = false;
    // The observed series was selected above, so a fitted curve has to be selected again before
    // the landscape is asked for.
    for (std::size_t i = 1; i < content.SeriesCount(); ++i)
        if (content.Series(i)->Kind() == TSeriesKind::MatchLine)
            UserSelects(*form, content.Series(i));
    TdlgLandscape::SetShowModalHook([&](TdlgLandscape& dialog) {
        landscape = true;
        TTextWalk walk(data);
        walk.Walk(&dialog);
        // The title, legend and colour scale are painted by the chart and have to be added by
        // hand, as for the main chart.
        walk.Add(QStringLiteral("landscape title"), dialog.Chart()->TitleText());
        for (int i = 0; i < dialog.Chart()->plottableCount(); ++i)
            walk.Add(QStringLiteral("landscape legend"), dialog.Chart()->plottable(i)->name());
        walk.Add(QStringLiteral("landscape scale"), dialog.Chart()->Map()->colorScale()->label());
        ExpectNoChinese(walk, "the landscape dialog");
        return int(QDialog::Rejected);
    });
    form->actLandscape->trigger();
    EXPECT_TRUE(landscape);

    {
        TdlgQueryMatchLine dialog;
        nlohmann::ordered_json so = {{"Ex", 1000.0}, {"Cv", 0.5}, {"Cs_Cv", 3.0}, {"MatchLineType", "mltP3"}};
        // The parameters and the rows go in before Calculate, so that the walk also sees the cells
        // the calculation fills.
        dialog.SetRefProperties(so);
        dialog.LoadDefaultSheet();
        dialog.Calculate();
        TTextWalk walk(data);
        walk.Walk(&dialog);
        ExpectNoChinese(walk, "the lookup dialog");
    }
    {
        TAboutForm about(ApplicationTitle());
        TTextWalk walk(data);
        walk.Walk(&about);
        ExpectNoChinese(walk, "the About box");
    }
    {
        // The region view with a region analysed: its tables, notes, charts and their legends.
        form->actRegion->trigger();
        TdlgRegion& region = form->RegionDialog();
        // Set before Open, which starts the analysis. The small number keeps the run short, and
        // the walk looks at texts, not at the accuracy of the results.
        region.findChild<QSpinBox*>(QStringLiteral("spRegionSims"))->setValue(20);
        // Created before Open so that the signal cannot be sent before anyone listens.
        QSignalSpy done(&region, &TdlgRegion::Finished);
        region.Open(QStringLiteral(TARN_SOURCE_DIR "/tests/regional/reference/cascades.csv"));
        // Runs the event loop until the signal comes, for at most 300000 ms, that is five minutes,
        // and gives false when that time is over.
        ASSERT_TRUE(done.wait(300000));
        // Finishing is not the same as succeeding: a failed analysis has no result, and the tables
        // and charts would have little to check. The failure text is printed to show why.
        ASSERT_TRUE(region.Result().has_value()) << region.Failure().toStdString();
        TTextWalk walk(data);
        walk.Walk(&region);
        // The two charts are of different classes, so both are cast to their common base to stand
        // in one list.
        for (QCustomPlot* plot :
             {static_cast<QCustomPlot*>(region.Diagram()), static_cast<QCustomPlot*>(region.GrowthChart())}) {
            for (QCPAxis* axis : plot->axisRect()->axes())
                walk.Add(QStringLiteral("axis"), axis->label());
            for (int i = 0; i < plot->plottableCount(); ++i)
                walk.Add(QStringLiteral("legend"), plot->plottable(i)->name());
            // Chart titles are text elements inside the plot's layout. The argument true makes the
            // search go into nested layouts as well.
            for (QCPLayoutElement* e : plot->plotLayout()->elements(true))
                if (auto* title = qobject_cast<QCPTextElement*>(e))
                    walk.Add(QStringLiteral("chart title"), title->text());
        }
        ExpectNoChinese(walk, "the region view");
    }
    // The dialog is built for a raster picture and for one that is not, so texts that belong to
    // one kind only are covered.
    for (const bool raster : {true, false}) {
        TPictureOptionsDialog dialog(TPictureOptions{}, raster, QSize(800, 600));
        TTextWalk walk(data);
        walk.Walk(&dialog);
        ExpectNoChinese(walk, "the picture options");
    }

    // Messages: a question, a refusal and a document that does not open.
    UserSelects(*form, points);
    // The answer must be queued before the action asks its question. No keeps the series, so the
    // document is unchanged for the next step.
    FPrompter->Answers.push_back(QMessageBox::No);
    form->actDelete->trigger();
    // Names a file that was never made in the temporary folder, which brings up the message for a
    // document that does not open.
    form->OpenFile(FDir.filePath(QStringLiteral("missing.hfrq")));
    // The question about deleting and the failed opening give at least two messages. With fewer,
    // one of them was never shown and its text would go unchecked.
    ASSERT_GE(FPrompter->Messages.size(), 2u);
    TTextWalk messages(data);
    for (const TRecordedMessage& m : FPrompter->Messages)
        messages.Add(QStringLiteral("message"), m.Text);
    ExpectNoChinese(messages, "the messages");
}

TEST_F(EnglishInterfaceTest, WindowSpeaksEnglishAndANewChartGetsAnEnglishTitle) {
    auto form = MakeForm({ExampleDocument()});
    // A loaded document shows what it stores.
    const std::string stored = form->chart->Content().Title();
    // The [*] is Qt's place for the mark of unsaved changes. windowTitle() returns it as written,
    // so it belongs to the expected text.
    EXPECT_EQ(form->windowTitle().toStdString(),
              "shimen-annual-peaks.hfrq[*] - Tarn Hydrological Frequency Analysis");
    form->actNew->trigger();
    EXPECT_EQ(form->windowTitle().toStdString(), "Untitled[*] - Tarn Hydrological Frequency Analysis");
    EXPECT_EQ(form->chart->Content().Title(), "Hydrological frequency curve");
    // The stored title was copied before the new chart replaced the content. Since it differs from
    // the English default, loading did not put the default in its place.
    EXPECT_NE(stored, form->chart->Content().Title());
    // The new chart replaced the content MakeForm had built, so it has to be built again before
    // its axis labels are read.
    form->chart->EnsureBuilt();
    EXPECT_EQ(form->chart->xAxis->label().toStdString(), "Exceedance probability (%)");
    EXPECT_EQ(form->chart->xAxis2->label().toStdString(), "Return period T (years)");
}

// The tips and the title presets carry an English text beside the Chinese one in the settings: an English
// window shows those, and the status bar's tip is whole in its tooltip when the bar cuts it.
TEST_F(EnglishInterfaceTest, TipsAndTitlePresetsAreEnglish) {
    // The packaged settings, with their tips and presets.
    std::ifstream packaged(TARN_SOURCE_DIR "/resources/Tarn.tcfg.json");
    // Replaces the settings made in SetUp, and has to come before MakeForm so that the window is
    // built with these tips and presets.
    UseSettings(FDir, nlohmann::ordered_json::parse(packaged));
    auto form = MakeForm({});
    ASSERT_GT(form->cbbTitle->count(), 0);
    for (int i = 0; i < form->cbbTitle->count(); ++i)
        EXPECT_FALSE(
            form->cbbTitle->itemText(i).contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
            << form->cbbTitle->itemText(i).toStdString();
    // findText gives -1 when no entry matches. This makes sure that a known English preset is
    // there, not just that Chinese ones are missing.
    EXPECT_NE(form->cbbTitle->findText(QStringLiteral("Discharge (m³/s)")), -1);
    const QString tip = form->lblTip->text();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Tip:"))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
        << tip.toStdString();
    // The tooltip holds the tip without the "Tip:" in front, so the label's full text has to end
    // with it.
    EXPECT_TRUE(tip.endsWith(form->lblTip->toolTip())) << form->lblTip->toolTip().toStdString();
}

TEST_F(EnglishInterfaceTest, CoreTextsAreShownAsTarnCliNamesThem) {
    // Goes through the types by number, so they must run from 0 without gaps. A type added before
    // the count is checked with no change here.
    for (int t = 0; t < MatchLineTypeCount; ++t) {
        const auto type = TMatchLineType(t);
        EXPECT_EQ(CurveTypeText(type).toStdString(), MatchLineTypeEnglishText(type)) << t;
    }
    for (int column : {scLabel, scValue, scSurveyYear, scSurveyCount}) {
        // An empty text holds no Chinese and would pass that test alone, so it is refused as well.
        const QString text = SheetColumnText(column);
        EXPECT_FALSE(text.isEmpty() || HasCjk(text)) << column << ": " << text.toStdString();
    }
    EXPECT_EQ(DefaultChartTitleText().toStdString(), "Hydrological frequency curve");
    EXPECT_FALSE(HasCjk(OpenFailureText(QStringLiteral("x.hfrq"))));
    EXPECT_EQ(ApplicationTitle().toStdString(), "Tarn Hydrological Frequency Analysis");
    // Qt's own dialogs follow: the English catalogue of Qt is installed when the machine has it.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Save"), QStringLiteral("&Save"));
}

// The program's own texts are written in Chinese in the source, so they come out unchanged. Only
// the texts of Qt's dialogs need a catalogue, and a "&Save" that differs from its source shows
// that it was loaded.
TEST(InterfaceLanguage, ChineseIsTheSourceAndQtsDialogsSpeakChinese) {
    ASSERT_TRUE(InstallTranslations(*qApp, TLanguage::Chinese));
    EXPECT_EQ(InterfaceLanguage(), TLanguage::Chinese);
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Tarn 水文频率分析"));
    EXPECT_EQ(CurveTypeText(mltP3), QStringLiteral("P-Ⅲ型分布"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "&Save"), QStringLiteral("&Save"))
        << "Qt's translations are installed by the set-up script";
    // This test has no fixture to clean up after it, so it takes the translators out itself.
    RemoveTranslations();
}

// Checks the order of choice: the --lang option wins over the stored choice, and that wins over
// LANG. With "--lang en", a stored "zh" and LANG zh_CN.UTF-8 the result is English, and only
// a.hfrq is left in the arguments. From the environment a zh locale gives Chinese, and the others
// in the table, C.UTF-8 among them, give English.
TEST(InterfaceLanguage, TheLanguageOfARun) {
    struct Case {
        QStringList Arguments;
        const char* Stored; // "" for no stored choice
        const char* Lang;   // LANG; LC_ALL and LC_MESSAGES unset
        // Empty where the option is wrong, as with an unknown code or with no value after it. The
        // run then has no language and an error text instead.
        std::optional<TLanguage> Expected;
        QStringList Left; // the arguments left for the window
    };
    const QString doc = QStringLiteral("a.hfrq");
    const Case cases[] = {
        {{doc}, "", "zh_CN.UTF-8", TLanguage::Chinese, {doc}},
        {{doc}, "", "zh_TW.UTF-8", TLanguage::Chinese, {doc}},
        {{doc}, "", "en_US.UTF-8", TLanguage::English, {doc}},
        {{doc}, "", "C.UTF-8", TLanguage::English, {doc}},
        {{doc}, "", "de_DE.UTF-8", TLanguage::English, {doc}},
        {{doc}, "en", "zh_CN.UTF-8", TLanguage::English, {doc}}, // the menu's choice wins
        {{doc}, "zh", "en_US.UTF-8", TLanguage::Chinese, {doc}},
        {{QStringLiteral("--lang"), QStringLiteral("en"), doc},
         "zh",
         "zh_CN.UTF-8",
         TLanguage::English,
         {doc}},
        {{doc, QStringLiteral("--lang=zh")}, "en", "en_US.UTF-8", TLanguage::Chinese, {doc}},
        {{QStringLiteral("--lang"), QStringLiteral("EN")}, "", "zh_CN.UTF-8", TLanguage::English, {}},
        {{QStringLiteral("--lang"), QStringLiteral("fr"), doc}, "", "en_US.UTF-8", std::nullopt, {}},
        {{doc, QStringLiteral("--lang")}, "", "en_US.UTF-8", std::nullopt, {}},
    };
    const QByteArray savedAll = qgetenv("LC_ALL"), savedMessages = qgetenv("LC_MESSAGES"),
                     savedLang = qgetenv("LANG");
    // Both take precedence over LANG, so if the machine sets one of them the LANG of a row would
    // have no effect.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString() + " stored=" + c.Stored +
                     " LANG=" + c.Lang);
        qputenv("LANG", c.Lang);
        {
            // Each row starts without a stored choice. The inner block ends the settings object,
            // which writes the change out before the language is stored or read below.
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarn"),
                               QStringLiteral("interface"));
            settings.clear();
        }
        if (*c.Stored) {
            // LanguageOfCode gives an optional that is opened without a test, so a row may store
            // only a code it knows, such as "en" or "zh".
            ASSERT_TRUE(StoreLanguage(*LanguageOfCode(QString::fromLatin1(c.Stored))));
        }
        // A copy, because LanguageOfRun takes the option and its value out of the list it is
        // given, while the table is constant.
        QStringList arguments = c.Arguments;
        QString error;
        const std::optional<TLanguage> language = LanguageOfRun(arguments, &error);
        EXPECT_EQ(language, c.Expected);
        if (c.Expected) {
            EXPECT_EQ(arguments, c.Left);
        } else {
            // The arguments are not compared after a refusal. What counts is that the message
            // names the option the user got wrong.
            EXPECT_TRUE(error.contains(QStringLiteral("--lang"))) << error.toStdString();
        }
    }
    // Removes the choice stored by the last row that had one, so that later tests do not start
    // from it.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarn"), QStringLiteral("interface"))
        .clear();
    auto restore = [](const char* name, const QByteArray& value) {
        // qgetenv gives a null array for a variable that was not set. Such a variable is removed
        // again, since setting it to an empty text would not be the same state.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("LC_ALL", savedAll);
    restore("LC_MESSAGES", savedMessages);
    restore("LANG", savedLang);
}

TEST(InterfaceLanguage, TheMenuStoresTheChoiceForTheNextStart) {
    TPrompterScope prompter;
    QWidget parent;
    QMenu* menu = MakeLanguageMenu(&parent);
    // The actions are found by object name, the same "actLanguage_" names that WalkAction leaves
    // out.
    auto* english = menu->findChild<QAction*>(QStringLiteral("actLanguage_en"));
    auto* chinese = menu->findChild<QAction*>(QStringLiteral("actLanguage_zh"));
    ASSERT_TRUE(english && chinese);
    EXPECT_EQ(english->text(), QStringLiteral("English"));
    EXPECT_EQ(chinese->text(), QStringLiteral("中文"));
    // Nothing is installed in this test, so the process is expected to be in Chinese. It depends
    // on earlier tests having removed their translations.
    EXPECT_TRUE(chinese->isChecked()) << "the language of this process";
    english->trigger();
    // Triggering the action writes the choice to the store but installs no translation, so the
    // stored and the running language differ from here on.
    EXPECT_EQ(StoredLanguage(), TLanguage::English);
    EXPECT_EQ(InterfaceLanguage(), TLanguage::Chinese) << "the running window does not change";
    // The user is told once, in a message that names the chosen language, because the window
    // itself shows no change.
    ASSERT_EQ(prompter->Messages.size(), 1u);
    EXPECT_TRUE(prompter->Messages[0].Text.contains(QStringLiteral("English")));
    // Choosing the running language must overwrite the stored one too, otherwise the next start
    // would still be in English.
    chinese->trigger();
    EXPECT_EQ(StoredLanguage(), TLanguage::Chinese);
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarn"), QStringLiteral("interface"))
        .clear();
}

} // namespace
} // namespace tarn::test
