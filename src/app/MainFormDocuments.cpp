// "打开(&O)" and "保存(&S)": result documents of the chart content.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include "app/Prompter.h"
#include "app/TARNMainForm.h"
#include "document/DocumentError.h"
#include "document/ResultDocument.h"

namespace tarn {

namespace {
const QString DocumentFilter = QStringLiteral("水文频率分析成果文件(*.hfrq)");

std::filesystem::path ToPath(const QString& fileName)
{
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

// A large document takes seconds to read or write; the cursor says the window is busy, and comes
// back whatever way the work ends.
class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
} // namespace

bool TTARNMainForm::OpenFile(const QString& fileName)
{
    // Opening starts from an empty selection: the current curve may be about to go away.
    chart->ClearSelection();
    TOpenResult result;
    {
        TBusyCursor busy;
        result = tarn::OpenFile(chart->Content(), ToPath(fileName));
    }
    if (result.Status == TOpenStatus::Failed) {
        ShowWarning(this, QString::fromStdString(result.Message));
        return false;
    }
    if (result.Status == TOpenStatus::Opened)
        FFileName = QFileInfo(fileName).absoluteFilePath();
    if (!result.Skipped.empty()) {
        // The rest of the document is open; the curves left out are named with the reason, and the
        // file itself is untouched until the user saves.
        QStringList lines;
        for (const TSkippedCurve& skipped : result.Skipped)
            lines << QStringLiteral("第%1项曲线“%2”（%3）：%4")
                         .arg(skipped.Entry + 1)
                         .arg(QString::fromStdString(skipped.Title),
                              QString::fromStdString(MatchLineTypeDisplayText(skipped.Type)),
                              QString::fromStdString(skipped.Reason));
        ShowWarning(this, QStringLiteral("文件\"%1\"中有%2条曲线的参数无法计算，未能打开，其余内容已打开：\n%3")
                              .arg(fileName)
                              .arg(result.Skipped.size())
                              .arg(lines.join(QLatin1Char('\n'))));
    }
    chart->UndoZoom();
    if (tabs->currentWidget() == pageData)
        RebuildDataTab();
    return result.Status == TOpenStatus::Opened;
}

bool TTARNMainForm::SaveFile(const QString& fileName)
{
    try {
        TBusyCursor busy;
        tarn::SaveFile(chart->Content(), ToPath(fileName));
    } catch (const std::exception& error) {
        // A save that did not happen must never look like one that did; the previous file is intact.
        ShowError(this, QStringLiteral("无法保存文件\"%1\"，原有文件未作改动。\n%2")
                            .arg(fileName, QString::fromLocal8Bit(error.what())));
        return false;
    }
    FFileName = QFileInfo(fileName).absoluteFilePath();
    return true;
}

void TTARNMainForm::actOpenExecute()
{
    const QString fileName = Prompter().OpenFileName(this, QStringLiteral("打开"), DocumentFilter);
    if (!fileName.isEmpty())
        OpenFile(fileName);
}

void TTARNMainForm::actSaveExecute()
{
    QString fileName = Prompter().SaveFileName(this, QStringLiteral("保存"), DocumentFilter,
                                               QStringLiteral("hfrq"), FFileName);
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".hfrq");
    SaveFile(fileName);
}

} // namespace tarn
