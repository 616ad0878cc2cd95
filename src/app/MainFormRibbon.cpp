// Layout of the main window: the ribbon with every command, the docking area and the status bar.
// Each command is wired here to its slot; the slots live in the files of their command groups.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/BandPanel.h"
#include "app/ColorBox.h"
#include "app/CommandRegistry.h"
#include "app/CurveParamBoxes.h"
#include "app/FitSettingsPanel.h"
#include "app/InterfaceLanguage.h"
#include "app/NumberBox.h"
#include "app/Ribbon.h"
#include "app/TARNMainForm.h"
#include "app/WidgetMakers.h"

namespace tarn {

namespace {

// The blue look of the window: ribbon pages, group frames and captions.
const char* const RibbonStyle = R"(
#ribbonPages { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #c4ddff);
               border-top: 1px solid #8db2e3; border-bottom: 1px solid #8db2e3; }
#ribbonGroup { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f2f8ff, stop:1 #d2e5fb);
               border: 1px solid #9ebfdb; border-radius: 3px; }
#ribbonGroupCaption { color: #15428b; background: #c2d9f1; border-radius: 2px; padding: 0 4px; }
QTabBar::tab { padding: 3px 12px; }
)";

} // namespace

// Runs in a fixed order: the commands must exist before groups can place their actions, and the
// loop at the end must come after the actions it collects. Controls get their starting values
// before their signals are connected, so filling the ribbon does not look like a user's edit.
void TTARNMainForm::BuildRibbon() {
    QStyle* s = style();
    ribbon = new TRibbon(this);
    ribbon->setStyleSheet(QString::fromUtf8(RibbonStyle));
    // The ribbon takes the place of the menu bar, so it spans the window above the central widget.
    setMenuWidget(ribbon);
    // The commands themselves (MainFormCommands.cpp); the ribbon only places them.
    RegisterCommands();

    // ---------------------------------------------------------------- tab 0 "主菜单"
    TRibbonTab* main = ribbon->AddTab(tr("主菜单"));
    TRibbonGroup* series = main->AddGroup(tr("系列"));
    series->AddLargeButton(actAddSourceSeries);

    series->NewColumn();
    cbbMatchLineType = new QComboBox;
    // The position of an item is the numeric value of its TMatchLineType, so items must be added
    // in enum order without gaps.
    for (int t = 0; t < MatchLineTypeCount; ++t)
        cbbMatchLineType->addItem(CurveTypeText(TMatchLineType(t)));
    // Connected after the list is filled, because adding the first item to an empty combo box
    // moves its index from -1 to 0 and would call the slot during construction.
    connect(cbbMatchLineType, &QComboBox::currentIndexChanged, this, &TTARNMainForm::cbbMatchLineTypeChange);
    series->AddControl(tr("线型"), cbbMatchLineType);

    auto* addPanel = new QWidget;
    auto* addForm = new QFormLayout(addPanel);
    // These three boxes are what actAddMatchLineExecute reads. The third holds a ratio, not Cs
    // itself: the starting values Cv 0.5 and Cs/Cv 3 stand for a Cs of 1.5.
    spAddEx = new TNumberBox(-UnboundedValue, UnboundedValue, 1, addPanel);
    spAddEx->setValue(1000);
    spAddCv = new TNumberBox(0, 10, 0.01, addPanel);
    spAddCv->setValue(0.5);
    spAddCs_Cv = new TNumberBox(2, 10, 0.01, addPanel);
    spAddCs_Cv->setValue(3);
    addForm->addRow(QStringLiteral("Ex"), spAddEx);
    addForm->addRow(QStringLiteral("Cv"), spAddCv);
    addForm->addRow(QStringLiteral("Cs/Cv"), spAddCs_Cv);
    auto* addButton = new QToolButton(addPanel);
    // The button in the panel and the split button's own face have different actions but the same
    // effect on the chart: actAddMatchLineFromParamsExecute logs the values and then calls
    // actAddMatchLineExecute.
    addButton->setDefaultAction(actAddMatchLine);
    addForm->addRow(QString(), addButton);
    series->AddSplitButton(actAddMatchLineFromParams, addPanel, false);

    // The two menus list the series when they open; their items are commands of their own.
    mnuAddFromSource = new QMenu(this);
    // The handler clears the menu before filling it, so entries for series removed since the last
    // opening do not pile up.
    connect(mnuAddFromSource, &QMenu::aboutToShow, this,
            [this] { RunCommand([this] { mnuAddFromSourcePopup(); }); });
    // The icon goes on the button's action: a button takes its icon from its action again whenever the
    // action changes (as the lock during a command does), and one set on the button alone would vanish.
    QToolButton* addFromSource = series->AddMenuButton(tr("从原始系列添加曲线"), mnuAddFromSource);
    addFromSource->defaultAction()->setIcon(s->standardIcon(QStyle::SP_FileLinkIcon));
    // The lock is put on the action that opens the menu, since the items are created afresh at
    // each opening and are not registered with FCommands themselves.
    FCommands->Add(QStringLiteral("curve.addFromSourceMenu"), addFromSource->defaultAction(),
                   cfLockedDuringRun);

    series->NewColumn();
    series->AddSmallButton(actDelete);
    mnuShowHide = new QMenu(this);
    // Rebuilding at each opening also sets the check marks from the present visibility of the
    // series, which may have changed through actHide.
    connect(mnuShowHide, &QMenu::aboutToShow, this, [this] { RunCommand([this] { mnuShowHidePopup(); }); });
    QToolButton* showHide = series->AddMenuButton(tr("显示/隐藏"), mnuShowHide);
    showHide->defaultAction()->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    FCommands->Add(QStringLiteral("series.showHideMenu"), showHide->defaultAction(), cfLockedDuringRun);

    series->AddSmallButton(actCompareCurves);
    series->AddSmallButton(actUndo);
    series->AddSmallButton(actRedo);

    main->AddGroup(tr("区域"))->AddLargeButton(actRegion);

    TRibbonGroup* results = main->AddGroup(tr("成果"));
    results->AddLargeButton(actNew);
    results->AddLargeButton(actOpen);
    auto* saveMenu = new QMenu(this);
    saveMenu->addAction(actSaveAs);
    saveMenu->addAction(actSavePicture);
    results->AddSplitButton(actSave, saveMenu);
    results->AddLargeButton(actPrint);
    // Commands that are part of the ribbon but never shown.
    actDxf = MakeAction(this, QStringLiteral("New Button"));
    actSelfTest = MakeAction(this, QStringLiteral("New Button"));
    actBatchFrequency = MakeAction(this, QStringLiteral("New Button"));
    actFiveCurves = MakeAction(this, QStringLiteral("New Button"));
    saveMenu->addAction(actReport); // the curve report is offered beside the picture
    for (QAction* hidden : {actDxf, actSelfTest, actBatchFrequency, actFiveCurves})
        hidden->setVisible(false);
    // The flags are 0, so unlike the entries with cfLockedDuringRun this one is not marked for
    // locking while a run is in progress.
    FCommands->Add(QStringLiteral("diagnostics.selfTest"), actSelfTest, 0, [this] { actSelfTestExecute(); });

    // The language of the window, for the next start.
    TRibbonGroup* language = main->AddGroup(tr("语言"));
    language->AddMenuButton(tr("界面语言"), MakeLanguageMenu(this), true)
        ->defaultAction()
        ->setIcon(s->standardIcon(QStyle::SP_ComputerIcon));

    grpNotice = main->AddGroup(tr("提示"));
    grpNotice->AddLargeButton(actNewVersion);
    // Stays hidden until the add-in information host calls ShowNewVersion; the group is built now
    // so that only its visibility has to change then.
    grpNotice->setVisible(false);

    // ---------------------------------------------------------------- tab 1 "帮助"
    TRibbonGroup* help = ribbon->AddTab(tr("帮助"))->AddGroup(tr("帮助"));
    for (QAction* a : {actHelpTopics, actVisitWeb, actSendMail, actAbout})
        help->AddLargeButton(a);
    help->AddSmallButton(actRegisterFileType);

    // ---------------------------------------------------------------- tab 2 "频率曲线" (contextual)
    TRibbonTab* curveTab = ribbon->AddTab(tr("频率曲线"));
    TRibbonGroup* params = curveTab->AddGroup(tr("曲线参数"));
    params->SetCollapsible(false);
    FParamBoxes = new TCurveParamBoxes(this);
    FParamBoxes->AddTo(*params);
    // Typing in the boxes of one curve is one step of the history; a run would fight them over the curve.
    connect(FParamBoxes, &TCurveParamBoxes::Edited, this, [this] {
        // The merge key is worked out at the moment of each edit, not when the signal is
        // connected, so it belongs to whatever is current then.
        RunRecorded(
            tr("修改曲线参数"), [this] { spParamsChange(); }, MergeKeyOfCurrent(MergeParams));
    });
    // Kept in a local so that begin and end below come from the same array.
    const std::array<QWidget*, 3> boxes = FParamBoxes->Widgets();
    // The boxes are widgets without actions, so they are registered as editors, together under one
    // key.
    FCommands->AddEditors(QStringLiteral("curve.params"), {boxes.begin(), boxes.end()}, cfLockedDuringRun);
    actCrossLookup->setCheckable(true);
    // toggled also fires when code changes the checked state, which triggered would not, so the
    // handler follows the button however it is switched.
    connect(actCrossLookup, &QAction::toggled, this,
            [this](bool down) { RunCommand([=, this] { actCrossLookupToggle(down); }); });
    params->AddLargeButton(actCrossLookup);

    grpCrossLookup = curveTab->AddGroup(tr("互查"));
    spXp = new TNumberBox(-UnboundedValue, UnboundedValue, 1);
    spXp->setValue(1000);
    edXp2T = ResultBox(nullptr);
    // With an exceedance probability of 1/T, return periods from 2 to 10000 run from 50% down to
    // 0.01%.
    spT = IntBox(2, 10000, 10, nullptr);
    edT2Xp = ResultBox(nullptr);
    grpCrossLookup->AddControl(tr("设计值"), spXp);
    grpCrossLookup->AddControl(tr("->重现期"), edXp2T);
    grpCrossLookup->NewColumn();
    grpCrossLookup->AddControl(tr("重现期"), spT);
    grpCrossLookup->AddControl(tr("->设计值"), edT2Xp);
    edT2Range = ResultBox(nullptr);
    edT2Range->setObjectName(QStringLiteral("edT2Range"));
    edT2Range->setMinimumWidth(150);
    grpCrossLookup->NewColumn();
    grpCrossLookup->AddControl(tr("置信区间"), edT2Range);
    // Each direction of the lookup has an input and a result box of its own. Writing an answer
    // into the other input instead would fire that box's valueChanged and start the opposite
    // lookup.
    connect(spXp, &QDoubleSpinBox::valueChanged, this, [this] { RunCommand([this] { spXpChange(); }); });
    connect(spT, &QSpinBox::valueChanged, this, [this] { RunCommand([this] { spTChange(); }); });
    grpCrossLookup->SetCaptionButton(actBatchLookup);
    // Hidden to match actCrossLookup, which starts unchecked; the two states have to agree from
    // the beginning.
    grpCrossLookup->setVisible(false);

    TRibbonGroup* optimise = curveTab->AddGroup(tr("智能优化"));
    optimise->SetCollapsible(false);
    // One panel object serves two places: it drops down from the optimise button, and its method
    // choice is put directly into the group below, where it can be seen without opening the panel.
    FFitSettings = new TFitSettingsPanel;
    optimise->AddSplitButton(actOptimize, FFitSettings);
    optimise->NewColumn();
    FFitSettings->AddMethodChoiceTo(*optimise);
    optimise->AddSmallButton(actLandscape);

    TRibbonGroup* band = curveTab->AddGroup(tr("置信区间"));
    FBandPanel = new TBandPanel(this);
    FBandPanel->AddTo(*band);
    connect(FBandPanel, &TBandPanel::Edited, this, [this] { BandSettingsEdited(); });
    connect(FBandPanel, &TBandPanel::ComputeRequested, this, [this] { actComputeBandExecute(); });
    // A band's bootstrap is a run of its own; its settings belong to the curve being fitted.
    FCommands->Add(QStringLiteral("band.show"), FBandPanel->ShowAction(), cfLockedDuringRun);
    FCommands->Add(QStringLiteral("band.compute"), FBandPanel->ComputeAction(), cfLockedDuringRun);
    FCommands->AddEditors(QStringLiteral("band.settings"), FBandPanel->Widgets(), cfLockedDuringRun);

    // ---------------------------------------------------------------- tab 3 "编辑" (contextual)
    TRibbonTab* editTab = ribbon->AddTab(tr("编辑"));
    TRibbonGroup* edit = editTab->AddGroup(QString());
    // The same QAction already has a button in the main tab. Both buttons follow its enabled
    // state, so locking the command once covers both.
    edit->AddLargeButton(actDelete);
    edit->AddLargeButton(actHide);
    editTab->AddGroup(tr("审查"))->AddLargeButton(actSeriesReview);
    TRibbonGroup* format = editTab->AddGroup(tr("格式"));
    cbSeriesColor = new TColorBox;
    cbSeriesColor->setText(tr("颜色"));
    // No merge key is passed here, unlike for the title below: picking a colour is one complete
    // change, not a series of keystrokes.
    connect(cbSeriesColor, &TColorBox::ColorChanged, this,
            [this] { RunRecorded(tr("修改颜色"), [this] { cbSeriesColorChange(); }); });
    format->AddControl(QString(), cbSeriesColor);
    TRibbonGroup* title = editTab->AddGroup(tr("标题"));
    cbbTitle = new QComboBox;
    // Editable, so the listed titles are suggestions and any other text can be typed.
    cbbTitle->setEditable(true);
    cbbTitle->setFixedWidth(186);
    cbbTitle->addItems({tr("流量(m³/s)"), tr("雨量(mm)"), tr("洪量(m³)"), tr("洪量(万m³)"), tr("频率(%)"),
                        tr("站原始数据系列"), tr("水文频率分析曲线图")});
    // Filling the list makes its first item current; -1 clears that, so the box does not show a
    // title that nothing has. This must come before the connection below, or cbbTitleChange would
    // be called with these texts.
    cbbTitle->setCurrentIndex(-1);
    connect(cbbTitle, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // editTextChanged fires at every keystroke: typing "abc" sends "a", "ab" and "abc", which
        // the merge key lets the history join into one step. The text is captured by reference and
        // is valid only during this slot, so the step must run before RunRecorded returns.
        RunRecorded(
            tr("修改标题"), [&] { cbbTitleChange(text); }, MergeKeyOfCurrent(MergeTitle));
    });
    title->AddControl(tr("标题"), cbbTitle);

    // Qt delivers a shortcut only through a widget that holds the action, and a button on a ribbon
    // page that is not showing does not count. Adding the actions to the window itself keeps their
    // shortcuts working on every tab. Actions created later, such as the items of the series
    // menus, are not covered.
    for (QAction* a : findChildren<QAction*>())
        addAction(a);
}

// Builds the central tab widget with the chart, data and batch lookup pages. FDocument must exist
// beforehand, because the chart is constructed on its content.
void TTARNMainForm::BuildDocking() {
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setDocumentMode(true);

    pageChart = new QWidget(tabs);
    auto* chartLayout = new QVBoxLayout(pageChart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chart = new TTarnChart(FDocument->Content(), pageChart);
    chartLayout->addWidget(chart);
    tabs->addTab(pageChart, tr("频率分析曲线图"));

    pageData = new QWidget(tabs);
    auto* dataLayout = new QVBoxLayout(pageData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    // Left empty here; RebuildDataTab is called when the user turns to the page and also after
    // commands that add or remove point series.
    dataLevels = new QTabWidget(pageData);
    dataLevels->setObjectName(QStringLiteral("dataLevels"));
    dataLayout->addWidget(dataLevels);
    tabs->addTab(pageData, tr("数据"));

    pageBatchLookup = new QWidget(tabs);
    const int batchIndex = tabs->addTab(pageBatchLookup, tr("批量互查"));
    // The page keeps its place, index 2 after the chart at 0 and the data at 1, while its tab is
    // hidden. Showing it later needs no insertion and shifts no other page.
    tabs->setTabVisible(batchIndex, false);

    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Compared by page, not by a fixed number, so the order of the tabs can change. An index
        // of -1, sent when no tab is left, gives a null widget and matches nothing.
        if (tabs->widget(index) == pageData)
            RunCommand([this] { RebuildDataTab(); });
    });
    setCentralWidget(tabs);
}

// Items appear in the order they are added: progress, version with the tip buttons, tip icon and
// tip text from the left, and the readout at the right end.
void TTARNMainForm::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    // Child widgets without a cursor of their own inherit this hand, which is why the readout sets
    // the arrow back for itself.
    bar->setCursor(Qt::PointingHandCursor);

    pnlProgress = new QWidget(bar);
    auto* progressLayout = new QHBoxLayout(pnlProgress);
    progressLayout->setContentsMargins(2, 0, 2, 0);
    lblProgress = new QLabel(tr("优化进度"), pnlProgress);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    progressLayout->addWidget(lblProgress);
    progressBar = new QProgressBar(pnlProgress);
    progressBar->setFixedWidth(185);
    progressLayout->addWidget(progressBar);
    // Hidden as a whole between runs. TProgressBarItem shows and hides a panel rather than the bar
    // alone, so the caption cannot be left behind.
    pnlProgress->setVisible(false);
    bar->addWidget(pnlProgress);

    auto* versionPanel = new QWidget(bar);
    auto* versionLayout = new QHBoxLayout(versionPanel);
    versionLayout->setContentsMargins(2, 0, 2, 0);
    // Field width 3, format 'f' and one decimal give "2.0"; without the fixed decimal the number
    // would appear as "2".
    lblVersion = new QLabel(tr("版本: %1").arg(2.0, 3, 'f', 1), versionPanel);
    btnPrevTip = new QToolButton(versionPanel);
    btnPrevTip->setText(QStringLiteral("<<--"));
    btnPrevTip->setToolTip(tr("<<--前一条提示"));
    btnPrevTip->setAutoRaise(true);
    btnNextTip = new QToolButton(versionPanel);
    btnNextTip->setText(QStringLiteral("-->>"));
    btnNextTip->setToolTip(tr("-->>后一条提示"));
    btnNextTip->setAutoRaise(true);
    versionLayout->addWidget(lblVersion);
    versionLayout->addWidget(btnPrevTip);
    versionLayout->addWidget(btnNextTip);
    bar->addWidget(versionPanel);
    // A click before StartTips has made the panel does nothing, since the handlers look the panel
    // up and test it for null.
    connect(btnPrevTip, &QToolButton::clicked, this, [this] { RunCommand([this] { btnPrevTipClick(); }); });
    connect(btnNextTip, &QToolButton::clicked, this, [this] { RunCommand([this] { btnNextTipClick(); }); });

    // The text here is a placeholder: StartTips hands this label to the TTipPanel. The underline
    // and the bar's hand cursor make it look like a link.
    lblTip = new QLabel(tr("提示"), bar);
    QFont tipFont = lblTip->font();
    tipFont.setUnderline(true);
    lblTip->setFont(tipFont);
    auto* tipIcon = new QLabel(bar);
    tipIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(14, 14));
    bar->addWidget(tipIcon);
    // The stretch of 1 gives the tip the width that the other items, added with stretch 0, leave
    // over.
    bar->addWidget(lblTip, 1);

    lblReadout = new QLabel(bar);
    lblReadout->setObjectName(QStringLiteral("lblReadout"));
    lblReadout->setMinimumWidth(300);
    lblReadout->setCursor(Qt::ArrowCursor);
    // A permanent widget stays visible while showMessage displays a temporary text, which covers
    // the items added with addWidget. After a compared curve is added, for example, that text may
    // stay for 30000 ms, and the readout remains usable meanwhile.
    bar->addPermanentWidget(lblReadout);
}

} // namespace tarn
