// The program starts on the user's copy of the settings, made from the packaged defaults on the first
// start, and refuses to start without a readable one; a settings file that cannot be saved is told.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/Startup.h"
#include "app/TARNMainForm.h"
#include "document/JsonZipFile.h"

namespace tarn::test {
namespace {

// Points XDG_CONFIG_HOME at a folder for the scope.
class TConfigHomeScope {
  public:
    explicit TConfigHomeScope(const QString& folder)
        : FOld(qgetenv("XDG_CONFIG_HOME")), FHad(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", folder.toUtf8());
    }
    ~TConfigHomeScope() { FHad ? qputenv("XDG_CONFIG_HOME", FOld) : qunsetenv("XDG_CONFIG_HOME"); }

  private:
    QByteArray FOld;
    bool FHad;
};

void WriteRaw(const std::filesystem::path& file, const char* bytes) {
    std::filesystem::create_directories(file.parent_path());
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

std::filesystem::path WriteSettingsFile(const std::filesystem::path& file,
                                        const nlohmann::ordered_json& object) {
    std::filesystem::create_directories(file.parent_path());
    TTarnSettings settings;
    settings.Json() = object;
    settings.SaveAs(file);
    return file;
}

std::string Bytes(const std::filesystem::path& file) {
    return ReadWholeFile(file);
}

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    std::filesystem::path In(const char* name) const {
        return PathOf(FDir.filePath(QString::fromUtf8(name)));
    }

    QTemporaryDir FDir;
    TPrompterScope FPrompter;
};

// The real first start: the user's folder is empty, the defaults are the ones the build placed beside
// the programs. The copy is made, loaded, and it is the copy that is saved, not the defaults.
TEST_F(StartupTest, FirstStartMakesTheUserCopyFromTheDefaults) {
    TConfigHomeScope config(FDir.filePath(QStringLiteral("config")));
    const std::filesystem::path defaults = FindDefaultSettings(ApplicationFolder());
    ASSERT_FALSE(defaults.empty());
    const std::string defaultBytes = Bytes(defaults);
    const std::filesystem::path user = In("config/Tarn/Tarn.tcfg");
    ASSERT_EQ(UserSettingsFile(), user);

    EXPECT_TRUE(CheckSettingsAtStart());
    EXPECT_TRUE(FPrompter->Messages.empty());
    ASSERT_TRUE(std::filesystem::exists(user));
    EXPECT_EQ(Bytes(user), defaultBytes);
    EXPECT_EQ(Settings().FileName(), user);
    EXPECT_EQ(Settings().Version(), "2.0");

    Settings().Json()["remoteversion"] = "9.9";
    EXPECT_TRUE(SaveSettingsReportingFailure(nullptr));
    EXPECT_EQ(LoadJsonZipFile(user).value("remoteversion", ""), "9.9");
    EXPECT_EQ(Bytes(defaults), defaultBytes);
}

TEST_F(StartupTest, AnExistingUserCopyIsUsedAndNotOverwritten) {
    auto object = DefaultSettingsObject();
    object["somekey"] = "kept";
    const auto user = WriteSettingsFile(In("config/Tarn/Tarn.tcfg"), object);
    const auto defaults = WriteSettingsFile(In("share/Tarn.tcfg"), DefaultSettingsObject());
    const std::string before = Bytes(user);

    EXPECT_TRUE(CheckSettingsAtStart(user, defaults));
    EXPECT_TRUE(FPrompter->Messages.empty());
    EXPECT_EQ(Settings().Json().value("somekey", ""), "kept");
    EXPECT_EQ(Settings().FileName(), user);
    EXPECT_EQ(Bytes(user), before);
}

TEST_F(StartupTest, RefusesToStartWithoutAReadableUserCopy) {
    const struct {
        const char* What;
        const char* UserBytes;     // null: no user copy yet
        const char* DefaultsBytes; // null: no defaults; "good": a valid settings file
        const char* User;
        QMessageBox::Icon Icon;
        const char* TextStart;
        const char* Names; // the file the message names
    } rows[] = {
        {"no copy, no defaults", nullptr, nullptr, "cfg/Tarn/Tarn.tcfg", QMessageBox::Critical,
         "缺少必要的运行文件\"Tarn.tcfg\"", ""},
        {"no copy, damaged defaults", nullptr, "plain text", "cfg/Tarn/Tarn.tcfg", QMessageBox::Warning,
         "必要的运行文件已损坏", "share/Tarn.tcfg"},
        {"damaged copy", "plain text", "good", "cfg/Tarn/Tarn.tcfg", QMessageBox::Warning,
         "必要的运行文件已损坏", "cfg/Tarn/Tarn.tcfg"},
        {"empty copy", "", "good", "cfg/Tarn/Tarn.tcfg", QMessageBox::Warning, "必要的运行文件已损坏",
         "cfg/Tarn/Tarn.tcfg"},
        {"copy cannot be made", nullptr, "good", "blocked/Tarn/Tarn.tcfg", QMessageBox::Critical,
         "无法创建用户设置文件", "blocked/Tarn/Tarn.tcfg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        QTemporaryDir dir;
        TPrompterScope prompter;
        const auto in = [&](const char* name) { return PathOf(dir.filePath(QString::fromUtf8(name))); };
        WriteRaw(in("blocked"), "a file where the settings folder should be");
        const auto user = in(row.User);
        const auto defaults = in("share/Tarn.tcfg");
        if (row.UserBytes)
            WriteRaw(user, row.UserBytes);
        if (row.DefaultsBytes && std::string(row.DefaultsBytes) == "good")
            WriteSettingsFile(defaults, DefaultSettingsObject());
        else if (row.DefaultsBytes)
            WriteRaw(defaults, row.DefaultsBytes);
        const std::string userBefore = row.UserBytes ? Bytes(user) : std::string();

        EXPECT_FALSE(CheckSettingsAtStart(user, defaults));
        ASSERT_EQ(prompter->Messages.size(), 1u);
        const QString& text = prompter->Messages[0].Text;
        EXPECT_EQ(prompter->Messages[0].Icon, row.Icon);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(row.TextStart))) << text.toStdString();
        if (*row.Names) {
            EXPECT_TRUE(text.contains(dir.filePath(QString::fromUtf8(row.Names)))) << text.toStdString();
        }
        // Nothing is made or repaired behind the user's back.
        if (row.UserBytes) {
            EXPECT_EQ(Bytes(user), userBefore);
        } else {
            EXPECT_FALSE(std::filesystem::exists(user));
        }
    }
}

// The settings file disappears under the program and its place is taken by a folder: the save at
// close fails, is told with the file and the reason, and the window still closes.
TEST_F(StartupTest, AFailedSaveOfTheSettingsIsTold) {
    UseSettings(FDir, DefaultSettingsObject());
    const std::filesystem::path file = Settings().FileName();
    ASSERT_TRUE(std::filesystem::remove(file));
    std::filesystem::create_directory(file);

    EXPECT_FALSE(SaveSettingsReportingFailure(nullptr));
    ASSERT_EQ(FPrompter->Messages.size(), 1u);
    EXPECT_EQ(FPrompter->Messages[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(FPrompter->Messages[0].Text.startsWith(
        QStringLiteral("无法保存设置文件\"%1\"：").arg(QString::fromStdString(file.string()))))
        << FPrompter->Messages[0].Text.toStdString();
    EXPECT_GT(FPrompter->Messages[0].Text.size(),
              QStringLiteral("无法保存设置文件\"\"：").size() + QString::fromStdString(file.string()).size());

    FPrompter->Messages.clear();
    TTARNMainForm form{QStringList()};
    form.show();
    EXPECT_TRUE(form.close());
    ASSERT_EQ(FPrompter->Messages.size(), 1u);
    EXPECT_TRUE(FPrompter->Messages[0].Text.startsWith(QStringLiteral("无法保存设置文件")));
    EXPECT_FALSE(form.isVisible());
}

} // namespace
} // namespace tarn::test
