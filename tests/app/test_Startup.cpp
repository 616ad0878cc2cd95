// The program refuses to start without a readable settings file beside it.
#include <QFile>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/Startup.h"

namespace tarn::test {
namespace {

TEST(Startup, SettingsFileMustExistAndLoad) {
    const struct {
        const char* What;
        const char* Bytes; // null: no file at all
        bool Starts;
        QMessageBox::Icon Icon;
        const char* TextStart;
    } rows[] = {
        {"missing", nullptr, false, QMessageBox::Critical, "缺少必要的运行文件"},
        {"not a zlib stream", "plain text", false, QMessageBox::Warning, "必要的运行文件已损坏"},
        {"empty", "", false, QMessageBox::Warning, "必要的运行文件已损坏"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        QTemporaryDir dir;
        TPrompterScope prompter;
        if (row.Bytes) {
            QFile f(dir.filePath(QString::fromUtf8(SettingsFileName)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(row.Bytes);
        }
        EXPECT_EQ(CheckSettingsAtStart(PathOf(dir.path())), row.Starts);
        ASSERT_EQ(prompter->Messages.size(), 1u);
        EXPECT_EQ(prompter->Messages[0].Icon, row.Icon);
        EXPECT_TRUE(prompter->Messages[0].Text.startsWith(QString::fromUtf8(row.TextStart)))
            << prompter->Messages[0].Text.toStdString();
    }
}

TEST(Startup, ReadableSettingsStartSilentlyAndBecomeTheProcessSettings) {
    QTemporaryDir dir;
    TPrompterScope prompter;
    auto object = DefaultSettingsObject();
    object["somekey"] = "kept";
    TTarnSettings settings;
    settings.Json() = object;
    settings.SaveAs(PathOf(dir.filePath(QString::fromUtf8(SettingsFileName))));
    EXPECT_TRUE(CheckSettingsAtStart(PathOf(dir.path())));
    EXPECT_TRUE(prompter->Messages.empty());
    EXPECT_EQ(Settings().Json().value("somekey", ""), "kept");
}

} // namespace
} // namespace tarn::test
