// Every command of the window, registered once: its id, its action (text, icon, hint, shortcut), its
// flags and its body. The ribbon places the actions; the undo history and the lock of a run follow
// from the flags.
#include <QAction>
#include <QKeySequence>
#include <QStyle>

#include "app/CommandRegistry.h"
#include "app/DocumentHistory.h"
#include "app/TARNMainForm.h"
#include "app/WidgetMakers.h"
#include "base/LoggingService.h"
#include "statistics/DistributionSelfTest.h"

namespace tarn {

namespace {

// Texts are marked for translation in the window's context (QT_TRANSLATE_NOOP, spelled out for
// lupdate) and translated where the action is made.
constexpr unsigned Edit = cfEditsDocument;
constexpr unsigned Lock = cfLockedDuringRun;
constexpr QStyle::StandardPixmap NoIcon = QStyle::SP_CustomBase;
constexpr QKeySequence::StandardKey NoKey = QKeySequence::UnknownKey;

struct TCommandSpec {
    const char* Id;
    QAction* TTARNMainForm::*Member;
    const char* Text;
    QStyle::StandardPixmap Icon;
    const char* Hint;
    QKeySequence::StandardKey Key;
    unsigned Flags;
    void (TTARNMainForm::*Body)(); // null: the window wires the action itself
};

// Commands that can take the curve being fitted or its series away, put another document in place,
// change what is selected, or run fits of their own are locked during a run. Commands that may change
// the chart content are one step of the history each.
const TCommandSpec kCommands[] = {
    // series and curves
    {"series.addSource", &TTARNMainForm::actAddSourceSeries,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "添加 原始系列(&A)"), QStyle::SP_FileDialogNewFolder,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "添加原始系列"), NoKey, Edit | Lock,
     &TTARNMainForm::actAddSourceSeriesExecute},
    {"curve.addFromParams", &TTARNMainForm::actAddMatchLineFromParams,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "从参数添加频率曲线"), QStyle::SP_FileIcon, nullptr, NoKey,
     Edit | Lock, &TTARNMainForm::actAddMatchLineFromParamsExecute},
    {"curve.add", &TTARNMainForm::actAddMatchLine, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "添加"), NoIcon,
     nullptr, NoKey, Edit | Lock, &TTARNMainForm::actAddMatchLineExecute},
    {"series.delete", &TTARNMainForm::actDelete, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "删除(&D)"),
     QStyle::SP_TrashIcon, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "删除当前选择系列"), NoKey, Edit | Lock,
     &TTARNMainForm::actDeleteExecute},
    {"series.hide", &TTARNMainForm::actHide, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "隐藏(&H)"),
     QStyle::SP_DialogDiscardButton, nullptr, NoKey, Edit | Lock, &TTARNMainForm::actHideExecute},
    {"curve.compare", &TTARNMainForm::actCompareCurves, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "比较曲线"),
     QStyle::SP_FileDialogInfoView,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "所选系列的各种线型、各种方法的曲线及拟合优度"), NoKey,
     Edit | Lock, &TTARNMainForm::actCompareCurvesExecute},
    // the review reads the series and changes nothing; it may run beside a fit
    {"series.review", &TTARNMainForm::actSeriesReview, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "序列审查"),
     QStyle::SP_FileDialogContentsView,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "检验所选观测系列的趋势、突变、独立性和异常值"), NoKey, 0,
     &TTARNMainForm::actSeriesReviewExecute},
    // the region view reads files of its own and changes nothing of the document
    {"region.open", &TTARNMainForm::actRegion, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "区域分析"),
     QStyle::SP_DirIcon,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm",
                       "多站区域频率分析（指标洪水法，L-矩）：不和谐性、均匀性、拟合优度和增长曲线"),
     NoKey, 0, &TTARNMainForm::actRegionExecute},
    // the landscape reads the fit and changes nothing, but the curve must not move under it
    {"curve.landscape", &TTARNMainForm::actLandscape, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "拟合景观"),
     QStyle::SP_FileDialogContentsView,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "适线准则在 Cv × Cs/Cv 上的分布：数据是否确定了偏态"), NoKey,
     Lock, &TTARNMainForm::actLandscapeExecute},
    {"curve.optimise", &TTARNMainForm::actOptimize, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "开始优化(&G)"),
     QStyle::SP_MediaPlay, nullptr, NoKey, Edit | Lock, &TTARNMainForm::actOptimizeExecute},
    // the history itself: undoing and redoing put other documents in place
    {"edit.undo", &TTARNMainForm::actUndo, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "撤销(&Z)"),
     QStyle::SP_ArrowBack, nullptr, QKeySequence::Undo, Lock, &TTARNMainForm::actUndoExecute},
    {"edit.redo", &TTARNMainForm::actRedo, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "重做(&Y)"),
     QStyle::SP_ArrowForward, nullptr, QKeySequence::Redo, Lock, &TTARNMainForm::actRedoExecute},
    // documents
    {"document.new", &TTARNMainForm::actNew, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "新建(&N)"),
     QStyle::SP_FileIcon, nullptr, QKeySequence::New, Edit | Lock, &TTARNMainForm::actNewExecute},
    {"document.open", &TTARNMainForm::actOpen, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "打开(&O)"),
     QStyle::SP_DialogOpenButton, nullptr, QKeySequence::Open, Edit | Lock, &TTARNMainForm::actOpenExecute},
    {"document.save", &TTARNMainForm::actSave, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "保存(&S)"),
     QStyle::SP_DialogSaveButton, nullptr, QKeySequence::Save, 0, &TTARNMainForm::actSaveExecute},
    {"document.saveAs", &TTARNMainForm::actSaveAs, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "另存为(&A)..."),
     NoIcon, nullptr, QKeySequence::SaveAs, 0, &TTARNMainForm::actSaveAsExecute},
    // output
    {"output.picture", &TTARNMainForm::actSavePicture, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "保存为图片"),
     NoIcon, nullptr, NoKey, 0, &TTARNMainForm::actSavePictureExecute},
    {"output.print", &TTARNMainForm::actPrint, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "打印(&P)"),
     QStyle::SP_FileDialogContentsView, nullptr, NoKey, 0, &TTARNMainForm::actPrintExecute},
    {"output.report", &TTARNMainForm::actReport, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "报表(&R)"), NoIcon,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "报表(R)"), NoKey, 0, &TTARNMainForm::actReportExecute},
    // the current curve
    {"curve.crossLookup", &TTARNMainForm::actCrossLookup,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "互查(&S)"), QStyle::SP_FileDialogListView, nullptr, NoKey, 0,
     nullptr},
    {"curve.batchLookup", &TTARNMainForm::actBatchLookup,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "多值批量互查"), QStyle::SP_ArrowDown,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "多值批量互查"), NoKey, 0,
     &TTARNMainForm::actBatchLookupExecute},
    // help
    {"help.newVersion", &TTARNMainForm::actNewVersion,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "有新版本(&U)"), QStyle::SP_BrowserReload, nullptr, NoKey, 0,
     &TTARNMainForm::actNewVersionExecute},
    {"help.topics", &TTARNMainForm::actHelpTopics, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "帮助主题(&I)"),
     QStyle::SP_DialogHelpButton, nullptr, NoKey, 0, &TTARNMainForm::actHelpTopicsExecute},
    {"help.web", &TTARNMainForm::actVisitWeb, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "访问开发网站(&W)"),
     QStyle::SP_DriveNetIcon, nullptr, NoKey, 0, &TTARNMainForm::actVisitWebExecute},
    {"help.mail", &TTARNMainForm::actSendMail, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "发送邮件(&M)"),
     QStyle::SP_MessageBoxInformation, nullptr, NoKey, 0, &TTARNMainForm::actSendMailExecute},
    {"help.registerFileType", &TTARNMainForm::actRegisterFileType,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "关联 .hfrq 文件"), QStyle::SP_FileLinkIcon,
     QT_TRANSLATE_NOOP("tarn::TTARNMainForm",
                       "让文件管理器用本程序打开成果文件（仅当前用户；随软件包安装时不需要）"),
     NoKey, 0, &TTARNMainForm::actRegisterFileTypeExecute},
    {"help.about", &TTARNMainForm::actAbout, QT_TRANSLATE_NOOP("tarn::TTARNMainForm", "关于(&A)"),
     QStyle::SP_TitleBarMenuButton, nullptr, NoKey, 0, &TTARNMainForm::actAboutExecute},
};

} // namespace

void TTARNMainForm::RegisterCommands() {
    FCommands = std::make_unique<TCommandRegistry>(
        [this](const QString& name, unsigned flags, const std::function<void()>& body) {
            if (flags & cfEditsDocument)
                RunRecorded(name, body);
            else
                RunCommand(body, name);
        });
    QStyle* s = style();
    for (const TCommandSpec& c : kCommands) {
        QAction* action = MakeAction(this, tr(c.Text), c.Icon == NoIcon ? QIcon() : s->standardIcon(c.Icon),
                                     c.Hint ? tr(c.Hint) : QString());
        if (c.Key != NoKey)
            action->setShortcut(c.Key);
        this->*c.Member = action;
        std::function<void()> body;
        if (c.Body)
            body = [this, f = c.Body] { (this->*f)(); };
        FCommands->Add(QString::fromLatin1(c.Id), action, c.Flags, std::move(body));
    }
    // The platform's redo key is Ctrl+Shift+Z here; Ctrl+Y is the one users bring from elsewhere and the
    // one the manual names, so both work.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y);
    if (!redoKeys.contains(ctrlY))
        redoKeys.prepend(ctrlY);
    actRedo->setShortcuts(redoKeys);
}

void TTARNMainForm::actSelfTestExecute() {
    for (const std::string& line : DistributionSelfTestLines())
        LogDebug(line);
}

void TTARNMainForm::actUndoExecute() {
    FDocument->History().Stack().undo();
}

void TTARNMainForm::actRedoExecute() {
    FDocument->History().Stack().redo();
}

} // namespace tarn
