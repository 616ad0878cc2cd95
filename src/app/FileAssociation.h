#pragma once
// Desktop integration of the result documents: a shared-mime-info type for "*.hfrq" and a desktop
// entry that opens such a file with this program. The package installs both for every user; a
// program run from elsewhere (a build tree, an unpacked copy) writes them under $XDG_DATA_HOME when
// the user asks for it ("关联 .hfrq 文件"), never on its own: an entry written at every start would
// hide the packaged one (and its translations), hand the documents to whichever binary ran last, and
// outlive the program it points at. Failures never stop the application: a missing association only
// costs the user a double-click.
#include <QString>
#include <QStringList>
#include <compare>
#include <optional>

namespace tarn {

// One document type the application registers.
struct TFileTypeEntry {
    QString Extension;            // without the dot: "hfrq"
    QString MimeType;             // "application/x-tarn-hfrq"
    QString Description;          // shown by file managers
    QString DescriptionZhCN = {}; // the same for a Chinese desktop (Comment[zh_CN]); empty: none
};

struct TFileAssociationResult {
    bool Ok = false;        // both files are in place with the wanted content
    bool Changed = false;   // at least one file was (re)written this time
    bool Refreshed = false; // the desktop databases were rebuilt
};

// The folder user data goes to: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString XdgDataHome();

// Quotes one argument for the Exec key of a desktop entry (quoting and escaping rules of the
// desktop entry format, including the string-value escape layer), so that any program path
// survives the launcher's parsing unchanged.
QString QuoteDesktopExecArgument(const QString& argument);

// Writes the MIME package and the desktop entry for `entry` under `dataHome` (XdgDataHome() when
// empty). A file whose content is already right is not touched; when something changed, or the
// MIME cache is missing, update-mime-database and update-desktop-database are run if installed.
// `applicationPath` is the absolute path of the program, `applicationName` its display name. With
// `iconSvg` the icon goes to the hicolor theme, for the program ("tarn") and for the document type.
TFileAssociationResult RegisterFileType(const TFileTypeEntry& entry, const QString& applicationPath,
                                        const QString& applicationName, const QString& dataHome = {},
                                        const QByteArray& iconSvg = {});

// The folders of system-wide data: the absolute entries of $XDG_DATA_DIRS, else /usr/local/share and
// /usr/share.
QStringList XdgDataDirs();
// The desktop entry of the program installed for every user (applications/tarn.desktop in one of
// `dataDirs`, XdgDataDirs() when empty), or empty when there is none.
QString SystemDesktopEntry(const QStringList& dataDirs = {});

// The version a desktop entry we write carries (key X-Tarn-Version), and the version of the entry at
// `path` (major, minor), or nothing for an entry without one (written by an older version) or no file.
struct TEntryVersion {
    int Major = 0, Minor = 0;
    auto operator<=>(const TEntryVersion&) const = default;
};
TEntryVersion DesktopEntryVersion();
std::optional<TEntryVersion> DesktopEntryVersionOf(const QString& path);

enum class TRegistrationOutcome {
    Registered, // written (or already in place) for the running program
    SystemWide, // the program is installed for every user: its association holds, nothing written
    NewerEntry, // the user's entry comes from a newer version: left as it is
    Failed,     // the files could not be written
};

// "关联 .hfrq 文件": registers the result documents for the running program under `dataHome`
// (XdgDataHome() when empty), unless the program is installed system-wide (SystemDesktopEntry of
// `dataDirs`) or the user's entry is of a newer version.
TRegistrationOutcome RegisterDocumentFileType(const QString& applicationName, const QString& dataHome = {},
                                              const QStringList& dataDirs = {});

} // namespace tarn
