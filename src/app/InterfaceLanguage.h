#pragma once
// The language of the window. Chinese is the language the texts are written in; English comes from the
// translation built into the program (translations/tarn_en.ts). The language of a run is, in order:
// `tarn --lang zh|en`, the user's choice made in the main menu (kept in Tarn/interface.ini of the
// user's configuration folder, read at the next start), the system locale (Chinese locales speak
// Chinese, any other English). Documents and the settings file carry no language: their texts are
// data and are shown as they are.
#include <QString>
#include <QStringList>
#include <optional>

#include "statistics/MathLib.h"

class QCoreApplication;
class QMenu;
class QWidget;

namespace tarn {

enum class TLanguage { Chinese, English };

// "zh" or "en".
QString LanguageCode(TLanguage language);
// The language of a code ("zh", "en", any letter case), or none.
std::optional<TLanguage> LanguageOfCode(const QString& code);
// The system's locale for messages: LC_ALL, LC_MESSAGES, LANG (the first one set), else Qt's system
// locale.
QString MessagesLocaleName();
// Chinese for a Chinese locale name ("zh_CN", "zh_TW.UTF-8", "zh"), English for any other.
TLanguage LanguageOfLocaleName(const QString& name);

// The user's stored choice, none when the user never chose.
std::optional<TLanguage> StoredLanguage();
// Keeps the choice for the next start; false when it could not be written.
bool StoreLanguage(TLanguage language);

// Takes "--lang zh|en" (or "--lang=zh|en") out of the arguments (program name excluded) and returns
// the language of the run: the option's, else the stored choice, else the system locale's. A missing
// or unknown code sets `error` and returns none.
std::optional<TLanguage> LanguageOfRun(QStringList& arguments, QString* error);

// Installs the window's translation and Qt's own (file and print dialogs, standard buttons) for the
// language. Qt's translations are optional: when they are not on the machine Qt's dialogs speak
// English. Returns false when the window's own English translation could not be loaded.
bool InstallTranslations(QCoreApplication& app, TLanguage language);
// Removes what InstallTranslations installed; the window speaks Chinese again (for tests).
void RemoveTranslations();
// The language installed for this process (Chinese until InstallTranslations says otherwise).
TLanguage InterfaceLanguage();

// The name of a language in that language ("English", "中文"): how a language is offered in a
// choice, whatever the interface speaks.
QString LanguageNativeName(TLanguage language);
// The language choice of the main menu: one checkable entry per language, the one of this run
// checked. Choosing stores the choice for the next start and tells the user that it takes effect
// after a restart.
QMenu* MakeLanguageMenu(QWidget* parent);

// Texts of the Qt-free core shown by the window, in the interface language.
QString CurveTypeText(TMatchLineType type);   // "P-Ⅲ型分布" / "P-III distribution"
QString SheetColumnText(int column);          // SheetColumnCaption in the interface language
QString DefaultChartTitleText();              // the title a new chart gets
QString OpenFailureText(const QString& file); // a document that could not be read
QString DocumentFilterText();                 // the file dialogs' filter of result documents

} // namespace tarn
