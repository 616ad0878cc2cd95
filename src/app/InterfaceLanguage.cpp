#include "app/InterfaceLanguage.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QSettings>
#include <QTranslator>

#include "app/Prompter.h"
#include "series/ChartContent.h"
#include "statistics/EmpiricalFrequency.h"

namespace tarn {

namespace {

// The texts of the core the window shows, listed so that lupdate finds them: the core stays free of
// Qt and keeps its Chinese constants, the window translates them when it shows them.
const char* const CoreTextContext = "tarn::CoreText";
[[maybe_unused]] const char* const CoreTexts[] = {
    // curve types (MatchLineTypeDisplayText)
    QT_TRANSLATE_NOOP("tarn::CoreText", "正态分布"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "对数正态分布"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "P-Ⅲ型分布"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "对数P-Ⅲ型分布"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "耿贝尔型分布(极值-Ⅰ型)"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "广义极值分布(GEV)"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "广义逻辑分布(GLO)"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "三参数对数正态分布"),
    // columns of the observed-series sheet (SheetColumnCaption)
    QT_TRANSLATE_NOOP("tarn::CoreText", "年份"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "系列*"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "考证期(年)"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "考证系列点子数目"),
    QT_TRANSLATE_NOOP("tarn::CoreText", "门槛值"),
    // the title of a new chart (DefaultChartTitle)
    QT_TRANSLATE_NOOP("tarn::CoreText", "水文频率分析曲线图"),
};

QString CoreText(const std::string& text) {
    return QCoreApplication::translate(CoreTextContext, text.c_str());
}

const char* const SettingsOrganisation = "Tarn";
const char* const SettingsApplication = "interface";
const char* const LanguageKey = "language";

// What InstallTranslations put in place.
struct TInstalled {
    TLanguage Language = TLanguage::Chinese;
    QTranslator* Interface = nullptr;
    QTranslator* Qt = nullptr;
};

TInstalled& Installed() {
    static TInstalled installed;
    return installed;
}

QSettings UserInterfaceSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(SettingsOrganisation),
                     QString::fromLatin1(SettingsApplication));
}

} // namespace

QString MessagesLocaleName() {
    // The locale of messages by the POSIX precedence; "C", "POSIX" and an unset locale read English.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QLocale::system().name();
}

QString LanguageCode(TLanguage language) {
    return language == TLanguage::English ? QStringLiteral("en") : QStringLiteral("zh");
}

std::optional<TLanguage> LanguageOfCode(const QString& code) {
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("zh"))
        return TLanguage::Chinese;
    if (c == QLatin1String("en"))
        return TLanguage::English;
    return std::nullopt;
}

TLanguage LanguageOfLocaleName(const QString& name) {
    return name.startsWith(QLatin1String("zh")) ? TLanguage::Chinese : TLanguage::English;
}

std::optional<TLanguage> StoredLanguage() {
    return LanguageOfCode(UserInterfaceSettings().value(QString::fromLatin1(LanguageKey)).toString());
}

bool StoreLanguage(TLanguage language) {
    QSettings settings = UserInterfaceSettings();
    settings.setValue(QString::fromLatin1(LanguageKey), LanguageCode(language));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::optional<TLanguage> LanguageOfRun(QStringList& arguments, QString* error) {
    std::optional<TLanguage> chosen;
    for (int i = 0; i < arguments.size();) {
        QString code;
        if (arguments[i] == QLatin1String("--lang")) {
            if (i + 1 >= arguments.size()) {
                if (error)
                    *error = QStringLiteral("--lang needs a language: zh or en");
                return std::nullopt;
            }
            code = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i].startsWith(QLatin1String("--lang="))) {
            code = arguments[i].mid(7);
            arguments.remove(i);
        } else {
            ++i;
            continue;
        }
        chosen = LanguageOfCode(code);
        if (!chosen) {
            if (error)
                *error = QStringLiteral("unknown language '%1' for --lang (zh or en)").arg(code);
            return std::nullopt;
        }
    }
    if (chosen)
        return chosen;
    if (const auto stored = StoredLanguage())
        return stored;
    return LanguageOfLocaleName(MessagesLocaleName());
}

bool InstallTranslations(QCoreApplication& app, TLanguage language) {
    RemoveTranslations();
    TInstalled& installed = Installed();
    bool ok = true;
    if (language == TLanguage::English) {
        auto* own = new QTranslator(&app);
        if (own->load(QStringLiteral(":/translations/tarn_en.qm"))) {
            QCoreApplication::installTranslator(own);
            installed.Interface = own;
        } else {
            delete own;
            ok = false;
        }
    }
    // "qt_<lang>" loads the catalogue of every Qt module present (qtbase among them).
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString suffix = language == TLanguage::English ? QStringLiteral("en") : QStringLiteral("zh_CN");
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qt_") + suffix, folder) ||
        qt->load(QStringLiteral("qtbase_") + suffix, folder)) {
        QCoreApplication::installTranslator(qt);
        installed.Qt = qt;
    } else {
        delete qt;
    }
    installed.Language = ok ? language : TLanguage::Chinese;
    return ok;
}

void RemoveTranslations() {
    TInstalled& installed = Installed();
    for (QTranslator* translator : {installed.Interface, installed.Qt}) {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    installed = TInstalled{};
}

TLanguage InterfaceLanguage() {
    return Installed().Language;
}

QString LanguageNativeName(TLanguage language) {
    return language == TLanguage::English ? QStringLiteral("English") : QStringLiteral("中文");
}

QMenu* MakeLanguageMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mnuLanguage"));
    auto* group = new QActionGroup(menu);
    for (const TLanguage language : {TLanguage::English, TLanguage::Chinese}) {
        QAction* action = menu->addAction(LanguageNativeName(language));
        action->setObjectName(QStringLiteral("actLanguage_") + LanguageCode(language));
        action->setCheckable(true);
        action->setChecked(language == InterfaceLanguage());
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, menu, [parent, language] {
            if (!StoreLanguage(language)) {
                ShowError(parent,
                          QCoreApplication::translate("tarn::InterfaceLanguage", "无法保存界面语言的选择。"));
                return;
            }
            Prompter().Message(
                parent, QMessageBox::Information,
                QCoreApplication::translate("tarn::InterfaceLanguage", "界面语言将在重新启动程序后改为%1。")
                    .arg(LanguageNativeName(language)),
                QMessageBox::Ok, QMessageBox::Ok);
        });
    }
    return menu;
}

QString CurveTypeText(TMatchLineType type) {
    return CoreText(MatchLineTypeDisplayText(type));
}

QString SheetColumnText(int column) {
    return CoreText(SheetColumnCaption(column));
}

QString DefaultChartTitleText() {
    return CoreText(DefaultChartTitle);
}

QString OpenFailureText(const QString& file) {
    return QCoreApplication::translate("tarn::CoreText",
                                       "无法打开文件\"%1\"，可能文件已损坏或者文件版本不兼容。")
        .arg(file);
}

QString DocumentFilterText() {
    return QCoreApplication::translate("tarn::CoreText", "水文频率分析成果文件(*.hfrq)");
}

} // namespace tarn
