/*
 * Registers a document type with the desktop inside a temporary data folder and reads back the
 * MIME package and desktop entry that were written. The Exec line is not compared as text alone:
 * ParseExec undoes its escaping in the order a launcher does, so a test can demand the original
 * program path. Other tests cover repeated registration, a program that has moved, paths and
 * folders that must be refused, and the choice of the data folder from the environment. ScopedEnv
 * changes that environment for a block and puts it back afterwards.
 */
#include "app/FileAssociation.h"
#include "app/ProductInfo.h"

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
    // This pass must come before the quoting pass, since the two layers of escapes are nested. A
    // single backslash in a path stands as four in the file: this pass leaves two, and the quoting
    // pass leaves one.
    QString value;
    for (int i = 0; i < raw.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as an ordinary character.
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
    // The flag have tells an argument that is empty but quoted from no argument at all, so ""
    // yields an empty string while repeated spaces yield nothing.
    bool inQuotes = false, have = false;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (inQuotes) {
            // Inside quotes a backslash takes the next character literally, so an escaped quote
            // does not end the argument and an escaped $ or backtick does not reach the failure
            // below.
            if (c == '\\' && i + 1 < value.size())
                current += value[++i];
            else if (c == '"')
                inQuotes = false;
            else if (c == '`' || c == '$')
                ADD_FAILURE() << "unescaped " << c.toLatin1() << " in " << raw.toStdString();
            else
                current += c;
        } else if (c == '"') {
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
    EXPECT_FALSE(inQuotes) << "unterminated quote in " << raw.toStdString();
    if (have)
        args << current;
    // The %f argument is left alone so that the tests can see the file placeholder; elsewhere a
    // doubled percent shrinks to one, as in /home/100%%/tarn.
    for (QString& a : args)
        if (a != "%f")
            a.replace("%%", "%");
    return args;
}

// A file that cannot be opened gives an empty text, so the comparisons that follow fail instead of
// crashing.
QString ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The equals sign is part of the match, so asking for Name does not hit a longer key that starts
// with the same letters. The first matching line wins, whatever group it is in.
QString KeyValue(const QString& desktop, const QString& key) {
    for (const QString& line : desktop.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return {};
}

const TFileTypeEntry Hfrq{ProductInfo::DocumentExtension, ProductInfo::DocumentMimeType,
                          ProductInfo::DocumentDescription};

// Sets an environment variable for the lifetime of the object. The initialisers save the old state
// before the body overwrites it, and had_ keeps a variable that was unset apart from one that was
// empty, so the destructor either restores or removes it. Nested objects unwind in reverse order.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

  private:
    // Just the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    QByteArray old_;
    bool had_;
};

} // namespace

TEST(FileAssociation, ExecLineGivesBackEveryProgramPathUnchanged) {
    // The paths carry what the two escape layers treat specially: space, double quote, dollar,
    // backtick, backslash and percent. Non-ASCII letters, a semicolon, an ampersand and single
    // quotes must come through as well.
    const QStringList paths = {
        "/opt/tarn/bin/tarn",     "/home/user/my programs/tarn",
        "/home/a\"b/tarn",        "/home/$HOME/`id`/tarn",
        "/home/back\\slash/tarn", "/home/100%/tarn",
        "/home/用户/水文/tarn",   "/tmp/semi;colon&amp/'single'/tarn",
    };
    for (const QString& path : paths) {
        // A new folder for each path, so that an entry left by the previous row cannot satisfy
        // this one.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const TFileAssociationResult r = RegisterFileType(Hfrq, path, "Tarn 水文频率分析", dir.path());
        ASSERT_TRUE(r.Ok) << path.toStdString();
        const QString desktop = ReadText(dir.path() + "/applications/" + ProductInfo::DesktopFileName);
        const QStringList args = ParseExec(KeyValue(desktop, "Exec"));
        // Exactly two arguments are demanded; a path with a space that lost its quotes would split
        // into three.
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

    const QString xml = ReadText(dir.path() + "/mime/packages/application-x-tarn-hfrq.xml");
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-tarn-hfrq\">"));
    EXPECT_TRUE(xml.contains("<comment>水文频率分析成果文件</comment>"));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.hfrq\"/>"));

    const QString desktop = ReadText(dir.path() + "/applications/tarn.desktop");
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(KeyValue(desktop, "Type"), "Application");
    EXPECT_EQ(KeyValue(desktop, "Name"), "Tarn 水文频率分析");
    EXPECT_EQ(KeyValue(desktop, "Exec"), "\"/opt/tarn/tarn\" %f");
    // The value is a list in which each item, including the last, ends with a semicolon.
    EXPECT_EQ(KeyValue(desktop, "MimeType"), "application/x-tarn-hfrq;");

    // When the system's tool is there, our package must be one it accepts.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        // Refreshed is checked only where the tool is installed, because without it the database
        // files below cannot be produced.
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
    // Equal content would also result from writing the file again; an unchanged time stamp shows
    // that the second call left it alone.
    const QDateTime stamp = QFileInfo(desktopPath).lastModified();

    const TFileAssociationResult again = RegisterFileType(Hfrq, "/opt/tarn/tarn", "Tarn", dir.path());
    EXPECT_TRUE(again.Ok);
    EXPECT_FALSE(again.Changed);
    EXPECT_EQ(ReadText(desktopPath), before);
    EXPECT_EQ(QFileInfo(desktopPath).lastModified(), stamp);

    // A moved program is repaired on its next start.
    const TFileAssociationResult moved = RegisterFileType(Hfrq, "/usr/local/bin/tarn", "Tarn", dir.path());
    EXPECT_TRUE(moved.Ok);
    // The same data folder is used with another program path, so the existing entry must be
    // rewritten and not just recognised.
    EXPECT_TRUE(moved.Changed);
    EXPECT_EQ(KeyValue(ReadText(desktopPath), "Exec"), "\"/usr/local/bin/tarn\" %f");
}

TEST(FileAssociation, FailsQuietlyWhereNothingCanBeWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The data folder is a plain file: no folder can be made below it.
    const QString blocker = dir.path() + "/blocker";
    // Opening for writing is enough to create the empty file. A file in place of a folder blocks
    // the creation of subfolders even for root, which a permission bit would not.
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
    // A path that is not absolute, one with a line break and an empty one. They can share one
    // folder because none of them may leave an entry behind.
    for (const QString& path : {QString("relative/tarn"), QString("/home/line\nbreak/tarn"), QString()}) {
        EXPECT_FALSE(RegisterFileType(Hfrq, path, "Tarn", dir.path()).Ok) << "row " << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/applications/tarn.desktop"))
            << "row " << path.toStdString();
    }
}

TEST(FileAssociation, DataHomeFollowsTheBaseDirectoryRules) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // HOME is redirected for the whole test, so nothing it does lands in the real home folder.
    ScopedEnv homeEnv("HOME", home.path().toUtf8());
    {
        ScopedEnv xdg("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        EXPECT_EQ(XdgDataHome(), home.path() + "/data");
        // The start-up call goes under $XDG_DATA_HOME.
        RegisterDocumentFileType("Tarn 水文频率分析");
        EXPECT_TRUE(QFileInfo::exists(home.path() + "/data/applications/tarn.desktop"));
        // With the built-in icon for the program and the documents.
        EXPECT_EQ(KeyValue(ReadText(home.path() + "/data/applications/tarn.desktop"), "Icon"), "tarn");
        EXPECT_TRUE(ReadText(home.path() + "/data/icons/hicolor/scalable/apps/tarn.svg").contains("<svg"));
        EXPECT_TRUE(QFileInfo::exists(home.path() +
                                      "/data/icons/hicolor/scalable/mimetypes/application-x-tarn-hfrq.svg"));
        EXPECT_TRUE(QFileInfo::exists(home.path() + "/data/mime/packages/application-x-tarn-hfrq.xml"));
    }
    // An empty value and a relative path both count as not set, and the default below HOME
    // applies. QDir::homePath() reads the redirected HOME here.
    for (const QByteArray& value : {QByteArray(""), QByteArray("relative/share")}) {
        ScopedEnv xdg("XDG_DATA_HOME", value);
        EXPECT_EQ(XdgDataHome(), QDir::homePath() + "/.local/share") << "row '" << value.toStdString() << "'";
    }
}
