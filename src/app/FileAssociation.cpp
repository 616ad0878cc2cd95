/*
 * Makes the application the handler of its document type for the current user, by writing a MIME
 * package, a desktop entry and icons under the XDG data folder. The document-level call first
 * gives way to a system-wide entry, then to a user entry with a higher version, and otherwise
 * hands the running executable's path to the general registration. That one compares the files
 * with what is on disk, so a repeated start with nothing new rewrites nothing. The version written
 * into the desktop entry is what a later start reads back to decide whether to leave it alone.
 */
#include "app/FileAssociation.h"

#include "app/AppResources.h"
#include "app/ProductInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace tarn {

namespace {

// A database tool that hangs must not hold up the start of the application for long.
constexpr int ToolTimeoutMs = 10000;
// The Icon line of the desktop entry and the file name under apps/ both use this name; if they
// differed, the launcher would not find the icon.
const QString IconName = QStringLiteral("tarn");

// Unchanged and Written both count as success; they are kept apart because a Written file makes
// the desktop's caches stale.
enum class WriteOutcome { Unchanged, Written, Failed };

// Compares whole contents, so the generated text must be the same for the same input. A file that
// is missing or cannot be read is treated as different and goes on to the write.
WriteOutcome WriteIfChanged(const QString& path, const QByteArray& content) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return WriteOutcome::Unchanged;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return WriteOutcome::Failed;
    // Atomic replace: a launcher reading the entry meanwhile sees the old or the new file, never half.
    QSaveFile file(path);
    // A short write counts as a failure too. Leaving without commit() makes QSaveFile drop its
    // temporary file, so the previous file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return WriteOutcome::Failed;
    return WriteOutcome::Written;
}

// Escapes a value of type string or localestring of a desktop entry.
QString EscapeDesktopValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Covers the range below 0x20, which includes tab and line breaks, and DEL (0x7f).
bool HasControlCharacter(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Builds the shared-mime-info XML that ties the extension to the MIME type. The extension is
// expected without its dot, since the pattern puts "*." in front: "abc" gives "*.abc".
QByteArray MimePackage(const TFileTypeEntry& entry) {
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), entry.MimeType);
    w.writeTextElement(QStringLiteral("comment"), entry.Description);
    // The comment without a language is the fallback; the one marked zh_CN is chosen in that
    // locale.
    if (!entry.DescriptionZhCN.isEmpty()) {
        w.writeStartElement(QStringLiteral("comment"));
        w.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("zh_CN"));
        w.writeCharacters(entry.DescriptionZhCN);
        w.writeEndElement();
    }
    w.writeEmptyElement(QStringLiteral("glob"));
    w.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + entry.Extension);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// The path is escaped twice, in this order: first as an Exec argument, then as a string value. A
// launcher undoes the two layers in reverse. For /opt/a$b quoting gives "/opt/a\$b", and value
// escaping doubles the backslash to "/opt/a\\$b".
QByteArray DesktopEntry(const TFileTypeEntry& entry, const QString& applicationPath,
                        const QString& applicationName, bool withIcon) {
    // %f stays unquoted: the launcher substitutes it with one properly quoted file name.
    const QString exec =
        EscapeDesktopValue(QuoteDesktopExecArgument(applicationPath)) + QStringLiteral(" %f");
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + EscapeDesktopValue(applicationName) + QLatin1Char('\n');
    text += QStringLiteral("Comment=") + EscapeDesktopValue(entry.Description) + QLatin1Char('\n');
    if (!entry.DescriptionZhCN.isEmpty())
        text +=
            QStringLiteral("Comment[zh_CN]=") + EscapeDesktopValue(entry.DescriptionZhCN) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + exec + QLatin1Char('\n');
    if (withIcon)
        text += QStringLiteral("Icon=") + IconName + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    // MimeType is a list, hence the closing semicolon even for one type.
    text += QStringLiteral("MimeType=") + entry.MimeType + QStringLiteral(";\n");
    text += QStringLiteral("Categories=Science;Education;\n");
    const TEntryVersion version = DesktopEntryVersion();
    // Because the version is part of the text, a new version alone changes the content and gets
    // the entry rewritten. DesktopEntryVersionOf looks for this same key.
    text += QStringLiteral("X-Tarn-Version=%1.%2\n").arg(version.Major).arg(version.Minor);
    return text.toUtf8();
}

// Runs a database tool if it is installed; true when it ran and exited cleanly.
bool RunTool(const QString& name, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {folder});
    // Blocks the calling thread. A false result also covers a program that could not be started.
    if (!process.waitForFinished(ToolTimeoutMs)) {
        process.kill();
        // Gives the killed process a moment to end, so that QProcess is not destroyed while it
        // still runs.
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

QString XdgDataHome() {
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    // Relative values are invalid by the base-directory rules and must be ignored.
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// Wraps the argument in double quotes and puts a backslash before the characters that stay special
// inside them. A folder named 50% comes out as 50%%, which the launcher turns back into one
// percent sign.
QString QuoteDesktopExecArgument(const QString& argument) {
    QString out;
    out.reserve(argument.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : argument) {
        switch (c.unicode()) {
        case '"':
        case '`':
        case '$':
        case '\\':
            out += QLatin1Char('\\');
            out += c;
            break;
        case '%':
            out += QLatin1String("%%");
            break; // a lone % would start a field code
        default:
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Writes the MIME package first and the desktop entry second; a failure of either returns with Ok
// unset and starts no tool. An empty dataHome means the user's own data folder, an empty iconSvg
// leaves out both the icon files and the Icon line.
TFileAssociationResult RegisterFileType(const TFileTypeEntry& entry, const QString& applicationPath,
                                        const QString& applicationName, const QString& dataHome,
                                        const QByteArray& iconSvg) {
    TFileAssociationResult result;
    // A path with a line break cannot be expressed in an Exec line every launcher reads the same way.
    if (entry.Extension.isEmpty() || entry.MimeType.isEmpty() || !QDir::isAbsolutePath(applicationPath) ||
        HasControlCharacter(applicationPath) || HasControlCharacter(entry.MimeType))
        return result;
    const QString home = dataHome.isEmpty() ? XdgDataHome() : dataHome;
    const QString mimeDir = home + QStringLiteral("/mime");
    const QString applicationsDir = home + QStringLiteral("/applications");
    // A slash cannot stand in a file name, so a type such as text/plain becomes text-plain. The
    // icon under mimetypes/ uses the same form, which is how icon themes name the icon of a type.
    const QString packageName = QString(entry.MimeType).replace(QLatin1Char('/'), QLatin1Char('-'));

    const WriteOutcome mime = WriteIfChanged(
        mimeDir + QStringLiteral("/packages/") + packageName + QStringLiteral(".xml"), MimePackage(entry));
    if (mime == WriteOutcome::Failed)
        return result;
    const WriteOutcome desktop =
        WriteIfChanged(applicationsDir + QLatin1Char('/') + ProductInfo::DesktopFileName,
                       DesktopEntry(entry, applicationPath, applicationName, !iconSvg.isEmpty()));
    if (desktop == WriteOutcome::Failed)
        return result;
    result.Ok = true;
    result.Changed = mime == WriteOutcome::Written || desktop == WriteOutcome::Written;
    // Icons are a nicety: a failure there leaves the association working.
    if (!iconSvg.isEmpty()) {
        const QString scalable = home + QStringLiteral("/icons/hicolor/scalable/");
        // The outcomes are not counted in Changed, so a new icon alone does not start the database
        // tools.
        WriteIfChanged(scalable + QStringLiteral("apps/") + IconName + QStringLiteral(".svg"), iconSvg);
        WriteIfChanged(scalable + QStringLiteral("mimetypes/") + packageName + QStringLiteral(".svg"),
                       iconSvg);
    }

    // Rebuilding the caches costs a process start each; do it only when they can be stale.
    const bool mimeCacheMissing = !QFileInfo::exists(mimeDir + QStringLiteral("/mime.cache"));
    if (result.Changed || mimeCacheMissing) {
        // Both results are stored before they are combined, so the second tool runs whatever the
        // first returned.
        const bool mimeOk = RunTool(QStringLiteral("update-mime-database"), mimeDir);
        const bool desktopOk = RunTool(QStringLiteral("update-desktop-database"), applicationsDir);
        result.Refreshed = mimeOk || desktopOk;
    }
    return result;
}

QStringList XdgDataDirs() {
    QStringList dirs;
    for (const QString& dir :
         qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) // relative entries are invalid by the base-directory rules
            dirs << QDir::cleanPath(dir);
    if (dirs.isEmpty())
        dirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    return dirs;
}

// Searches the folders in the given order and returns the first entry found, or an empty string.
// An empty list means the folders of the environment.
QString SystemDesktopEntry(const QStringList& dataDirs) {
    for (const QString& dir : dataDirs.isEmpty() ? XdgDataDirs() : dataDirs) {
        const QString path = dir + QStringLiteral("/applications/") + ProductInfo::DesktopFileName;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

TEntryVersion DesktopEntryVersion() {
    return {ProductInfo::VersionMajor, ProductInfo::VersionMinor};
}

// The first line with the key decides. "2.10" gives 2 and 10, a bare "2" is accepted with the
// minor number left at its default, and "2.x" or an empty value gives nullopt. Parts after the
// second are ignored.
std::optional<TEntryVersion> DesktopEntryVersionOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = "X-Tarn-Version=";
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith(key))
            continue;
        // major.minor compared as numbers: 2.10 is newer than 2.9.
        const QList<QByteArray> parts = line.mid(key.size()).trimmed().split('.');
        // Without a minor part there is nothing to parse, so that check starts out as passed.
        bool majorOk = false, minorOk = parts.size() < 2;
        TEntryVersion v;
        v.Major = parts.value(0).toInt(&majorOk);
        if (parts.size() >= 2)
            v.Minor = parts[1].toInt(&minorOk);
        return majorOk && minorOk ? std::optional(v) : std::nullopt;
    }
    return std::nullopt;
}

// The order of the checks matters: both entries are looked up before anything is written, so
// giving way leaves the user's folder untouched.
TRegistrationOutcome RegisterDocumentFileType(const QString& applicationName, const QString& dataHome,
                                              const QStringList& dataDirs) {
    if (!SystemDesktopEntry(dataDirs).isEmpty())
        return TRegistrationOutcome::SystemWide;
    const QString home = dataHome.isEmpty() ? XdgDataHome() : dataHome;
    const std::optional<TEntryVersion> existing =
        DesktopEntryVersionOf(home + QStringLiteral("/applications/") + ProductInfo::DesktopFileName);
    // An equal version goes on to the registration, which repairs an entry whose executable path
    // has changed since. An entry without a readable version does not hold it back either.
    if (existing && *existing > DesktopEntryVersion())
        return TRegistrationOutcome::NewerEntry;
    const TFileTypeEntry entry{ProductInfo::DocumentExtension, ProductInfo::DocumentMimeType,
                               ProductInfo::DocumentDescription, ProductInfo::DocumentDescriptionZhCN};
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        return TRegistrationOutcome::Failed;
    return RegisterFileType(entry, QFileInfo(path).absoluteFilePath(), applicationName, home,
                            ApplicationIconSvg())
                   .Ok
               ? TRegistrationOutcome::Registered
               : TRegistrationOutcome::Failed;
}

} // namespace tarn
