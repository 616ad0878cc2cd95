#pragma once
// Desktop integration of the result documents: a shared-mime-info type for "*.hfrq" and a desktop
// entry that opens such a file with this program. Both are written under $XDG_DATA_HOME at every
// start, so moving the program repairs the association on its next run. Failures never stop the
// application: a missing association only costs the user a double-click.
#include <QString>

namespace tarn {

// One document type the application registers.
struct TFileTypeEntry {
    QString Extension;   // without the dot: "hfrq"
    QString MimeType;    // "application/x-tarn-hfrq"
    QString Description; // shown by file managers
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

// The start-up call: registers the result documents for the running program, silently.
void RegisterDocumentFileType(const QString& applicationName);

} // namespace tarn
