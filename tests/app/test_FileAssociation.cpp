/*
 * Checks the registration of the document type with the desktop: a MIME package, a desktop entry
 * and icons written below a data folder. The tests pass temporary folders, directly or through
 * XDG_DATA_HOME, and read the written files back with ReadText and KeyValue, so the user's own
 * desktop files stay out of it. ParseExec undoes the escaping of an Exec value, which ties the
 * written text to the program path a launcher would run. ScopedEnv changes variables of the whole
 * process, so its objects must live as long as the calls that depend on them.
 */
#include "AppTestSupport.h"
#include "app/FileAssociation.h"
#include "app/ProductInfo.h"
#include "app/TARNMainForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarn;

namespace {

// Reads an Exec value the way a desktop-entry launcher does: first the string escapes of the file
// format, then the quoting rules of the Exec key, then field codes (%% is a literal percent).
QStringList ParseExec(const QString& raw) {
    // The two passes must run in this order because the escapes are nested. One backslash in a
    // path stands in the file as four: this pass makes two of them, and the quoting pass below
    // makes one.
    QString value;
    for (int i = 0; i < raw.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept. Before a character
        // without a special meaning the backslash is dropped, so a doubled one gives a single one.
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const QChar n = raw[++i];
            value += n == 's'   ? QChar(' ')
                     : n == 'n' ? QChar('\n')
                     : n == 't' ? QChar('\t')
                     : n == 'r' ? QChar('\r')
                                : n;
        } else {
            value += raw[i];
        }
    }
    QStringList args;
    QString current;
    // have marks that an argument has begun even while current is empty. An empty pair of quotes
    // thus counts as an argument, while several spaces in a row add none.
    bool inQuotes = false, have = false;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (inQuotes) {
            // The escaped character is taken here unseen, so an escaped backtick or dollar sign
            // does not reach the failure branch below; a bare one does.
            if (c == '\\' && i + 1 < value.size())
                current += value[++i];
            else if (c == '"')
                inQuotes = false;
            else if (c == '`' || c == '$')
                ADD_FAILURE() << "unescaped " << c.toLatin1() << " in " << raw.toStdString();
            else
                current += c;
        } else if (c == '"') {
            // A quote may also open in the middle of an argument; the quoted text is then joined
            // to what current already holds.
            inQuotes = have = true;
        } else if (c == ' ') {
            if (have)
                args << current;
            current.clear();
            have = false;
        } else {
            current += c;
            have = true;
        }
    }
    // This is recorded as a test failure, but the arguments found so far are still returned, so
    // the caller's comparison prints them too.
    EXPECT_FALSE(inQuotes) << "unterminated quote in " << raw.toStdString();
    if (have)
        args << current;
    // The bare %f is the placeholder for the document and stays as it is. In the other arguments a
    // doubled percent becomes one: /home/100%%/tarn in the entry is the folder /home/100%/tarn.
    for (QString& a : args)
        if (a != "%f")
            a.replace("%%", "%");
    return args;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller.
QString ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The equals sign is part of the match, so asking for Comment does not find Comment[zh_CN]. The
// first matching line counts, whatever group it is in, and a missing key looks the same as an
// empty value.
QString KeyValue(const QString& desktop, const QString& key) {
    for (const QString& line : desktop.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return {};
}

// The entry under test comes from the product's constants, while most expectations below are
// spelled out as literals. A changed constant therefore fails a test instead of changing both
// sides at once.
const TFileTypeEntry Hfrq{ProductInfo::DocumentExtension, ProductInfo::DocumentMimeType,
                          ProductInfo::DocumentDescription, ProductInfo::DocumentDescriptionZhCN};

// Sets an environment variable for one scope and restores it at the end. Nested objects are undone
// in reverse order, so an inner change of a variable gives way to the outer one.
class ScopedEnv {
  public:
    // The old state is read in the initialisers, before the body overwrites the variable.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

  private:
    // Just the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; string literals do.
    const char* name_;
    QByteArray old_;
    // Needed beside old_ because qgetenv gives an empty array both for an unset variable and for
    // an empty one.
    bool had_;
};

} // namespace

TEST(FileAssociation, ExecLineGivesBackEveryProgramPathUnchanged) {
    // Each row holds characters that mean something to the entry format, to the quoting or to the
    // field codes, or that lie outside ASCII. The first is a plain path for comparison.
    const QStringList paths = {
        "/opt/tarn/bin/tarn",     "/home/user/my programs/tarn",
        "/home/a\"b/tarn",        "/home/$HOME/`id`/tarn",
        "/home/back\\slash/tarn", "/home/100%/tarn",
        "/home/用户/水文/tarn",   "/tmp/semi;colon&amp/'single'/tarn",
    };
    for (const QString& path : paths) {
        // A new folder for each row, so the entry read below cannot be left over from the row
        // before.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const TFileAssociationResult r = RegisterFileType(Hfrq, path, "Tarn 水文频率分析", dir.path());
        ASSERT_TRUE(r.Ok) << path.toStdString();
        const QString desktop = ReadText(dir.path() + "/applications/" + ProductInfo::DesktopFileName);
        const QStringList args = ParseExec(KeyValue(desktop, "Exec"));
        // The whole list is compared: a path split at its space would give three arguments instead
        // of two and fail.
        EXPECT_EQ(args, (QStringList{path, "%f"}))
            << "row " << path.toStdString() << ": " << KeyValue(desktop, "Exec").toStdString();
    }
}

TEST(FileAssociation, WritesMimeTypeAndDesktopEntryForHfrq) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TFileAssociationResult r =
        RegisterFileType(Hfrq, "/opt/tarn/tarn", "Tarn 水文频率分析", dir.path());
    ASSERT_TRUE(r.Ok);
    EXPECT_TRUE(r.Changed);

    // The package is named after the MIME type with its slash turned into a hyphen.
    const QString xml = ReadText(dir.path() + "/mime/packages/application-x-tarn-hfrq.xml");
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-tarn-hfrq\">"));
    // English for every desktop, Chinese for a Chinese one, as the packaged type has them.
    EXPECT_TRUE(xml.contains("<comment>Tarn frequency analysis document</comment>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<comment xml:lang=\"zh_CN\">水文频率分析成果文件</comment>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.hfrq\"/>"));

    const QString desktop = ReadText(dir.path() + "/applications/tarn.desktop");
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(KeyValue(desktop, "Type"), "Application");
    EXPECT_EQ(KeyValue(desktop, "Name"), "Tarn 水文频率分析");
    // Even a path without special characters is written in quotes, with the placeholder outside
    // them.
    EXPECT_EQ(KeyValue(desktop, "Exec"), "\"/opt/tarn/tarn\" %f");
    EXPECT_EQ(KeyValue(desktop, "MimeType"), "application/x-tarn-hfrq;");
    EXPECT_EQ(KeyValue(desktop, "Comment"), "Tarn frequency analysis document");
    EXPECT_EQ(KeyValue(desktop, "Comment[zh_CN]"), "水文频率分析成果文件");
    EXPECT_EQ(KeyValue(desktop, "X-Tarn-Version"),
              QStringLiteral("%1.%2").arg(ProductInfo::VersionMajor).arg(ProductInfo::VersionMinor));

    // When the system's tool is there, our package must be one it accepts.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        // These files are made by update-mime-database from the package, so they can be expected
        // just where the tool is installed.
        EXPECT_TRUE(r.Refreshed);
        EXPECT_TRUE(QFileInfo::exists(dir.path() + "/mime/application/x-tarn-hfrq.xml"));
        EXPECT_TRUE(ReadText(dir.path() + "/mime/globs2").contains("application/x-tarn-hfrq:*.hfrq"));
    }
}

TEST(FileAssociation, SecondRegistrationChangesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(RegisterFileType(Hfrq, "/opt/tarn/tarn", "Tarn", dir.path()).Ok);
    const QString desktopPath = dir.path() + "/applications/tarn.desktop";
    const QString before = ReadText(desktopPath);
    // The text alone cannot tell an untouched file from one rewritten with the same bytes; the
    // modification time can.
    const QDateTime stamp = QFileInfo(desktopPath).lastModified();

    const TFileAssociationResult again = RegisterFileType(Hfrq, "/opt/tarn/tarn", "Tarn", dir.path());
    EXPECT_TRUE(again.Ok);
    EXPECT_FALSE(again.Changed);
    EXPECT_EQ(ReadText(desktopPath), before);
    EXPECT_EQ(QFileInfo(desktopPath).lastModified(), stamp);

    // A moved program is repaired by its next registration.
    const TFileAssociationResult moved = RegisterFileType(Hfrq, "/usr/local/bin/tarn", "Tarn", dir.path());
    EXPECT_TRUE(moved.Ok);
    EXPECT_TRUE(moved.Changed);
    EXPECT_EQ(KeyValue(ReadText(desktopPath), "Exec"), "\"/usr/local/bin/tarn\" %f");
}

TEST(FileAssociation, FailsQuietlyWhereNothingCanBeWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The data folder is a plain file: no folder can be made below it.
    const QString blocker = dir.path() + "/blocker";
    // Opening for writing creates the blocking file. Unlike a folder without write permission, it
    // also stops a test run as root.
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const TFileAssociationResult r = RegisterFileType(Hfrq, "/opt/tarn/tarn", "Tarn", blocker);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Changed);
}

TEST(FileAssociation, RefusesPathsALauncherCannotRunAsWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A relative path, a path with a line break and an empty one. The rows share a folder, so an
    // entry left by one of them would fail the later rows as well.
    for (const QString& path : {QString("relative/tarn"), QString("/home/line\nbreak/tarn"), QString()}) {
        EXPECT_FALSE(RegisterFileType(Hfrq, path, "Tarn", dir.path()).Ok) << "row " << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/applications/tarn.desktop"))
            << "row " << path.toStdString();
    }
}

TEST(FileAssociation, DataHomeFollowsTheBaseDirectoryRules) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // QDir::homePath() follows HOME on Unix, so the fallback tested at the end also points into
    // the temporary folder.
    ScopedEnv homeEnv("HOME", home.path().toUtf8());
    {
        ScopedEnv xdg("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        EXPECT_EQ(XdgDataHome(), home.path() + "/data");
        // The command goes under $XDG_DATA_HOME (with no system-wide entry in the way).
        QTemporaryDir system;
        // No data folder is given here; the files checked below show that XDG_DATA_HOME decides.
        // The system folder is empty, so no installed entry stops the registration.
        ASSERT_EQ(RegisterDocumentFileType("Tarn 水文频率分析", {}, {system.path()}),
                  TRegistrationOutcome::Registered);
        EXPECT_TRUE(QFileInfo::exists(home.path() + "/data/applications/tarn.desktop"));
        // With the built-in icon for the program and the documents.
        EXPECT_EQ(KeyValue(ReadText(home.path() + "/data/applications/tarn.desktop"), "Icon"), "tarn");
        EXPECT_TRUE(ReadText(home.path() + "/data/icons/hicolor/scalable/apps/tarn.svg").contains("<svg"));
        EXPECT_TRUE(QFileInfo::exists(home.path() +
                                      "/data/icons/hicolor/scalable/mimetypes/application-x-tarn-hfrq.svg"));
        EXPECT_TRUE(QFileInfo::exists(home.path() + "/data/mime/packages/application-x-tarn-hfrq.xml"));
    }
    // An empty value and a relative one are both treated as if the variable were not set.
    for (const QByteArray& value : {QByteArray(""), QByteArray("relative/share")}) {
        ScopedEnv xdg("XDG_DATA_HOME", value);
        EXPECT_EQ(XdgDataHome(), QDir::homePath() + "/.local/share") << "row '" << value.toStdString() << "'";
    }
}

namespace {

// Writes a file with its parent folders, replacing an old one. ASSERT macros need a function
// returning void, and they leave just this helper: the calling test goes on after a failure. The
// file is closed on return, so it can be read at once.
void WriteText(const QString& path, const QByteArray& text) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// The registration for one user stays out of the way of the package's and of a newer version's.
TEST(FileAssociation, NothingIsWrittenOverASystemEntryOrANewerOne) {
    QTemporaryDir home, system;
    ASSERT_TRUE(home.isValid() && system.isValid());
    const QString userEntry = home.path() + "/applications/tarn.desktop";

    // Installed for every user (in the second folder of the system's data path): nothing written.
    QTemporaryDir first;
    // The first folder stays empty, so the search has to go on to the second one to find this
    // entry.
    WriteText(system.path() + "/applications/tarn.desktop", "[Desktop Entry]\nExec=tarn %f\n");
    EXPECT_EQ(SystemDesktopEntry({first.path(), system.path()}),
              system.path() + "/applications/tarn.desktop");
    EXPECT_EQ(RegisterDocumentFileType("Tarn", home.path(), {first.path(), system.path()}),
              TRegistrationOutcome::SystemWide);
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) << "not a file written";

    // No system entry: a user entry of a newer version stays; an older one, or one without a version
    // (an earlier release wrote none), is replaced.
    const struct {
        const char* Entry;
        TRegistrationOutcome Outcome;
    } rows[] = {
        {"X-Tarn-Version=99.0\n", TRegistrationOutcome::NewerEntry},
        {"X-Tarn-Version=2.10\n", TRegistrationOutcome::NewerEntry},
        {"X-Tarn-Version=1.9\n", TRegistrationOutcome::Registered},
        {"Exec=/old/build/tarn %f\n", TRegistrationOutcome::Registered},
    };
    // The rows hold while the program's own version lies between 1.9 and 2.10. As text, 2.10 would
    // sort before 2.9, which is why such a number is among them.
    for (const auto& row : rows) {
        const QByteArray text = QByteArray("[Desktop Entry]\n") + row.Entry;
        WriteText(userEntry, text);
        EXPECT_EQ(RegisterDocumentFileType("Tarn", home.path(), {first.path()}), row.Outcome) << row.Entry;
        if (row.Outcome == TRegistrationOutcome::NewerEntry) {
            // A newer entry must stay byte for byte, not merely keep its version line.
            EXPECT_EQ(ReadText(userEntry).toUtf8(), text) << row.Entry;
        } else {
            EXPECT_EQ(DesktopEntryVersionOf(userEntry), DesktopEntryVersion()) << row.Entry;
        }
    }
    // Versions compare as numbers, part by part.
    EXPECT_GT((TEntryVersion{2, 10}), (TEntryVersion{2, 9}));
    // A version that is not made of numbers gives no value, the same as none at all.
    WriteText(userEntry, "X-Tarn-Version=2.x\n");
    EXPECT_FALSE(DesktopEntryVersionOf(userEntry).has_value());
}

// A start writes no desktop files; the window's command registers, and says when the package's
// association makes that needless.
TEST(FileAssociation, TheWindowRegistersOnlyWhenAskedAndNotOverThePackage) {
    QTemporaryDir data, system, empty, config;
    ASSERT_TRUE(data.isValid() && system.isValid() && empty.isValid() && config.isValid());
    // This must be set before the window is built, or files written at the start would go
    // elsewhere and escape the check below.
    ScopedEnv home("XDG_DATA_HOME", data.path().toUtf8());
    tarn::test::UseSettings(config, tarn::test::DefaultSettingsObject());
    tarn::test::TPrompterScope prompter;
    TTARNMainForm form{QStringList()};
    // Lets work queued by the constructor run before the folder is checked.
    QApplication::processEvents();
    EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        << "the start wrote files";
    ASSERT_NE(form.actRegisterFileType, nullptr);

    WriteText(system.path() + "/applications/tarn.desktop", "[Desktop Entry]\nExec=tarn %f\n");
    {
        // The variable is set after the window was built, so the command has to look up the system
        // folders when it runs.
        ScopedEnv dirs("XDG_DATA_DIRS", system.path().toUtf8());
        form.actRegisterFileType->trigger();
    }
    EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    ASSERT_EQ(prompter->Messages.size(), 1u);
    EXPECT_EQ(prompter->Messages[0].Icon, QMessageBox::Information);
    EXPECT_TRUE(prompter->Messages[0].Text.contains(system.path()))
        << prompter->Messages[0].Text.toStdString();

    {
        ScopedEnv dirs("XDG_DATA_DIRS", empty.path().toUtf8());
        form.actRegisterFileType->trigger();
    }
    EXPECT_TRUE(QFileInfo::exists(data.path() + "/applications/tarn.desktop"));
    // The prompter keeps the first message, so the second command brings the count to two.
    ASSERT_EQ(prompter->Messages.size(), 2u);
    EXPECT_TRUE(prompter->Messages[1].Text.contains(QCoreApplication::applicationFilePath()))
        << prompter->Messages[1].Text.toStdString();
}
