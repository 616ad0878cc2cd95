/*
 * Finds the manual's Markdown file on disk and shows it in a window around a text browser, opened
 * at one section. ShowManual is the way in: it reuses the window already hanging under the parent,
 * or takes a path from ManualFile and builds a new one. The first show queues a scroll through the
 * text that the constructor loaded.
 */
#include "app/ManualWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Prompter.h"
#include "document/Settings.h"

namespace tarn {

namespace {

const char* const ManualPath = "manual/README.md";

} // namespace

TManualWindow::TManualWindow(const QString& file, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ManualWindow"));
    setWindowTitle(tr("使用手册"));
    // A help window stays open beside the work: not modal, with the buttons of a window.
    setWindowFlags(Qt::Window);
    resize(900, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FBrowser = new QTextBrowser(this);
    FBrowser->setObjectName(QStringLiteral("manualBrowser"));
    // Links to other sites go to the browser; the manual's own pictures and sections stay here.
    FBrowser->setOpenExternalLinks(true);
    FBrowser->setSearchPaths({QFileInfo(file).absolutePath()});
    FBrowser->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()),
                        QTextDocument::MarkdownResource);
    layout->addWidget(FBrowser);
}

// Compared with the heading text in the file, so it is not translated. A manual without this exact
// level 2 heading simply opens at its top.
QString TManualWindow::StartHeading() {
    return QStringLiteral("The window");
}

void TManualWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FScrolled)
        return;
    // Set before the scroll is queued, so a second show cannot queue another and a reopened window
    // keeps the reader's place.
    FScrolled = true;
    // Once the browser has laid the text out for its width: the section's heading at the top.
    QTimer::singleShot(0, this, [this] {
        QTextDocument* text = FBrowser->document();
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
            if (block.blockFormat().headingLevel() == 2 && block.text() == StartHeading()) {
                // The rectangle is in document coordinates, which the scroll bar counts too; for a
                // heading near the end the bar stops at its maximum.
                const QRectF at = text->documentLayout()->blockBoundingRect(block);
                FBrowser->verticalScrollBar()->setValue(int(at.top()));
                return;
            }
    });
}

QString ManualFile() {
    // Encoded and decoded with Qt's file-name rules, so folder names outside ASCII survive the
    // round trip.
    const std::filesystem::path found =
        FindDataFile(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(), ManualPath);
    return found.empty() ? QString() : QFile::decodeName(found.string().c_str());
}

TManualWindow* ShowManual(QWidget* parent) {
    // Closing the window only hides it, so it is found here again. Without a parent there is
    // nothing to search and a new window is built.
    auto* window =
        parent ? parent->findChild<TManualWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) {
        const QString file = ManualFile();
        if (file.isEmpty()) {
            const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
            ShowError(
                parent,
                TManualWindow::tr(
                    "找不到使用手册：%1 旁的 manual 文件夹和安装的 share/tarn/manual 里都没有 README.md。")
                    .arg(folder));
            return nullptr;
        }
        window = new TManualWindow(file, parent);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace tarn
