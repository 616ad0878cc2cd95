// "新建(&N)", "打开(&O)", "保存(&S)" and "另存为(&A)": the window's side of its document (TTarnDocument
// reads, writes and replaces it): the window title naming the document, the messages of what could not
// be read or written, and the question before unsaved changes would be lost.
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include "app/InterfaceLanguage.h"
#include "app/Prompter.h"
#include "app/TARNMainForm.h"
#include "base/QuoteText.h"
#include "document/DocumentError.h"
#include "document/ResultDocument.h"

namespace tarn {

namespace {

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

void TTARNMainForm::UpdateWindowTitle() {
    const QString& fileName = FDocument->FileName();
    const QString name = fileName.isEmpty() ? tr("未命名") : QFileInfo(fileName).fileName();
    // "[*]" is where Qt puts the mark of unsaved changes.
    setWindowTitle(QStringLiteral("%1[*] - %2").arg(name, ApplicationTitle()));
}

void TTARNMainForm::SetDocumentModified(bool modified) {
    FDocument->SetModified(modified);
}

bool TTARNMainForm::MaybeSave() {
    if (!FDocument->IsModified())
        return true;
    const QString& fileName = FDocument->FileName();
    const QString name = fileName.isEmpty() ? tr("未命名") : QFileInfo(fileName).fileName();
    const auto answer =
        Prompter().Message(this, QMessageBox::Warning, tr("“%1”已修改，是否保存修改？").arg(name),
                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer == QMessageBox::Save)
        return SaveDocument(false);
    return false;
}

bool TTARNMainForm::OpenFile(const QString& fileName) {
    // Opening starts from an empty selection (the document says it may replace the content first).
    TOpenResult result;
    {
        TBusyCursor busy;
        result = FDocument->Open(fileName);
    }
    if (result.Status == TOpenStatus::Failed) {
        // The reader's reason tells a damaged file from one of another program or a newer version.
        ShowWarning(this, tr("%1\n原因：%2")
                              .arg(OpenFailureText(fileName),
                                   QString::fromStdString(QuoteForMessage(result.Reason, 500))));
        return false;
    }
    if (result.Status == TOpenStatus::VersionIgnored) {
        ShowWarning(this, tr("无法打开文件\"%1\"：文件的版本不是本程序能读取的版本(1、2、3)，"
                             "可能由更新版本的程序保存。图表未作改动。")
                              .arg(fileName));
        return false;
    }
    if (!result.Skipped.empty()) {
        // The rest of the document is open; the curves left out are named with the reason, and the
        // file itself is untouched until the user saves.
        QStringList lines;
        for (const TSkippedCurve& skipped : result.Skipped)
            lines << tr("第%1项曲线“%2”（%3）：%4")
                         .arg(skipped.Entry + 1)
                         .arg(QString::fromStdString(skipped.Title), CurveTypeText(skipped.Type),
                              QString::fromStdString(skipped.Reason));
        ShowWarning(this, tr("文件\"%1\"中有%2条曲线的参数无法计算，未能打开，其余内容已打开：\n%3")
                              .arg(fileName)
                              .arg(result.Skipped.size())
                              .arg(lines.join(QLatin1Char('\n'))));
    }
    chart->UndoZoom();
    return true;
}

bool TTARNMainForm::SaveFile(const QString& fileName) {
    try {
        TBusyCursor busy;
        FDocument->SaveAs(fileName);
    } catch (const std::exception& error) {
        // A save that did not happen must never look like one that did; the previous file is intact.
        ShowError(this, tr("无法保存文件\"%1\"，原有文件未作改动。\n%2")
                            .arg(fileName, QString::fromLocal8Bit(error.what())));
        return false;
    }
    return true;
}

bool TTARNMainForm::SaveDocument(bool askForName) {
    const QString current = FDocument->FileName();
    if (!askForName && !current.isEmpty())
        return SaveFile(current);
    QString fileName = Prompter().SaveFileName(this, askForName ? tr("另存为") : tr("保存"),
                                               DocumentFilterText(), QStringLiteral("hfrq"), current);
    if (fileName.isEmpty())
        return false;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".hfrq");
    return SaveFile(fileName);
}

void TTARNMainForm::actNewExecute() {
    if (!MaybeSave())
        return;
    // A new chart is titled in the interface language; the title is the document's from then on.
    FDocument->New(DefaultChartTitleText().toStdString());
    chart->UndoZoom();
}

void TTARNMainForm::actSaveAsExecute() {
    SaveDocument(true);
}

void TTARNMainForm::actOpenExecute() {
    if (!MaybeSave())
        return;
    const QString fileName = Prompter().OpenFileName(this, tr("打开"), DocumentFilterText());
    if (!fileName.isEmpty())
        OpenFile(fileName);
}

void TTARNMainForm::actSaveExecute() {
    SaveDocument(false);
}

} // namespace tarn
