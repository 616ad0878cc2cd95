/*
 * Keeps the program's settings as one JSON object in memory and works out where the settings files
 * live. Load fills the object and remembers the file name that Save later writes to; the accessors
 * look keys up on each call, so a missing or mistyped key gives an empty or false result rather
 * than an error. ApplyAddInInfo merges an information answer into the same object without writing
 * it to disk. The path functions find the user's copy and the packaged defaults, from which
 * CreateUserSettings makes a copy that Load can then read.
 */
#include "document/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "document/DocumentError.h"
#include "document/JsonText.h"
#include "document/JsonZipFile.h"

namespace tarn {

const char* const SettingsFileName = "Tarn.tcfg";

// The installation's data folder as seen from its programs' folder; the build system passes the
// relative path between the two install folders.
#ifndef TARN_DATA_FROM_BIN
#define TARN_DATA_FROM_BIN "../share/tarn"
#endif

namespace {

using json = nlohmann::ordered_json;

// Booleans, null, arrays and objects give the same empty text as an absent key. Callers rely on
// that: VersionTextToNumber turns it into 0, and ApplyAddInInfo takes it as no version.
std::string ScalarText(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_number_integer() || it->is_number_unsigned())
        return it->dump();
    if (it->is_number_float())
        return FormatJsonReal(it->get<double>());
    return {};
}

} // namespace

// The whole text between the outer blanks must be one number: " 2.5 " gives 2.5, while "2.0.1"
// gives 0 because parsing stops at the second dot, before the end.
double VersionTextToNumber(const std::string& AText) {
    std::size_t b = AText.find_first_not_of(" \t");
    std::size_t e = AText.find_last_not_of(" \t");
    if (b == std::string::npos)
        return 0.0;
    const char* first = AText.data() + b;
    const char* last = AText.data() + e + 1;
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
    if (*first == '+')
        ++first;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // std::from_chars also accepts "inf" and "nan", hence the finite check; a NaN would make each
    // greater-than comparison of versions false.
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        return 0.0;
    return v;
}

bool TTarnSettings::Load(const std::filesystem::path& AFileName) {
    try {
        // Read into a local first: an exception then leaves both members alone, and FJson and
        // FFileName change together.
        json obj = LoadJsonZipFile(AFileName, /*AShared=*/true);
        FJson = std::move(obj);
        FFileName = AFileName;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TTarnSettings::Save() const {
    if (FFileName.empty())
        throw EDocumentError("the settings were not loaded from a file");
    SaveAs(FFileName);
}

void TTarnSettings::SaveAs(const std::filesystem::path& AFileName) const {
    SaveJsonZipFile(FJson, AFileName);
}

std::string TTarnSettings::Version() const {
    return ScalarText(FJson, "version");
}
std::string TTarnSettings::RemoteVersion() const {
    return ScalarText(FJson, "remoteversion");
}
double TTarnSettings::VersionNumber() const {
    return VersionTextToNumber(Version());
}
double TTarnSettings::RemoteVersionNumber() const {
    return VersionTextToNumber(RemoteVersion());
}
// An unusable version counts as 0 on either side: without a remote number a local 2.0 gives 0 > 2,
// false, while an unreadable local version makes a remote 2.0 newer.
bool TTarnSettings::HasNewerVersion() const {
    return RemoteVersionNumber() > VersionNumber();
}

json* TTarnSettings::Tips() {
    auto it = FJson.find("tips");
    if (it == FJson.end() || !it->is_array())
        return nullptr;
    return &*it;
}

bool TTarnSettings::HasTitles() const {
    auto it = FJson.find("titles");
    return it != FJson.end() && it->is_array();
}

std::vector<std::string> TTarnSettings::Titles(bool english) const {
    std::vector<std::string> result;
    auto it = FJson.find("titles");
    // An English array wins even when it is empty or `titles` is absent; a value of another type
    // falls back to `titles`.
    if (auto en = FJson.find("titles_en"); english && en != FJson.end() && en->is_array())
        it = en;
    if (it == FJson.end() || !it->is_array())
        return result;
    for (const auto& t : *it)
        if (t.is_string())
            result.push_back(t.get<std::string>());
    return result;
}

bool TTarnSettings::WithMatchLine() const {
    auto c = FJson.find("config");
    if (c == FJson.end() || !c->is_object())
        return false;
    auto w = c->find("withmatchline");
    return w != c->end() && w->is_boolean() && w->get<bool>();
}

bool TTarnSettings::ApplyAddInInfo(const json& a) {
    if (!a.is_object())
        return false;
    bool complete = true;
    const std::string version = ScalarText(a, "version");
    if (!version.empty())
        FJson["remoteversion"] = version;
    else
        complete = false;
    if (auto t = a.find("tips"); t != a.end() && t->is_array())
        FJson["tips"] = *t;
    else
        complete = false;
    if (auto t = a.find("titles"); t != a.end() && t->is_array()) {
        FJson["titles"] = *t;
        // New titles without an English array remove the stored one, so Titles(true) falls back to
        // the new titles instead of offering stale ones. This does not affect the returned value.
        if (auto en = a.find("titles_en"); en != a.end() && en->is_array())
            FJson["titles_en"] = *en;
        else
            FJson.erase("titles_en");
    } else {
        complete = false;
    }
    return complete;
}

TTarnSettings& Settings() {
    static TTarnSettings instance;
    return instance;
}

std::filesystem::path ApplicationFolder() {
    // The link resolves to the real executable, so a start through a symbolic link still gives the
    // folder of the program itself. If it cannot be read, the working directory stands in.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}

namespace {

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // No HOME (a service, a bare environment): the account's home from the password database.
    std::vector<char> buffer(16384);
    // The strings in the entry point into the buffer, so the path must be built before the
    // function returns. A user without an entry gives result 0 with a null `found`, which is why
    // both are tested.
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    return {};
}

} // namespace

std::filesystem::path UserSettingsFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        const std::filesystem::path folder(config);
        if (folder.is_absolute())
            return folder / "Tarn";
    }
    const std::filesystem::path home = HomeFolder();
    if (home.empty())
        return {};
    return home / ".config" / "Tarn";
}

std::filesystem::path UserSettingsFile() {
    const std::filesystem::path folder = UserSettingsFolder();
    // An empty folder is passed on as it is; appending the name to it would give a relative path
    // in the working directory.
    return folder.empty() ? folder : folder / SettingsFileName;
}

namespace {

std::vector<std::filesystem::path> DataFileCandidates(const std::filesystem::path& AProgramFolder,
                                                      const std::filesystem::path& ARelativePath) {
    // With the default macro, programs in "/opt/x/bin" give "/opt/x/share/tarn" as the second
    // folder. The ".." is removed in the text alone, without consulting the disk.
    return {AProgramFolder / ARelativePath,
            (AProgramFolder / TARN_DATA_FROM_BIN).lexically_normal() / ARelativePath};
}

} // namespace

std::vector<std::filesystem::path> DefaultSettingsCandidates(const std::filesystem::path& AProgramFolder) {
    return DataFileCandidates(AProgramFolder, SettingsFileName);
}

std::filesystem::path FindDefaultSettings(const std::filesystem::path& AProgramFolder) {
    return FindDataFile(AProgramFolder, SettingsFileName);
}

std::filesystem::path FindDataFile(const std::filesystem::path& AProgramFolder,
                                   const std::filesystem::path& ARelativePath) {
    for (const auto& candidate : DataFileCandidates(AProgramFolder, ARelativePath)) {
        std::error_code ec;
        // The error_code overload makes an inaccessible candidate count as not found, so the
        // search goes on to the next folder instead of throwing.
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}

bool CreateUserSettings(const std::filesystem::path& AUserFile, const std::filesystem::path& ADefaultsFile) {
    if (AUserFile.empty())
        throw EDocumentError("no settings folder is known: neither XDG_CONFIG_HOME nor HOME names one");
    std::error_code ec;
    // symlink_status looks at the link itself, so even a link whose target is missing counts as an
    // existing copy and is kept.
    if (std::filesystem::exists(std::filesystem::symlink_status(AUserFile, ec)))
        return false;
    // The defaults are read before any folder is created, so unreadable defaults leave no empty
    // settings folder behind.
    const std::string bytes = ReadWholeFile(ADefaultsFile);
    const std::filesystem::path folder = AUserFile.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            throw EDocumentError("cannot create the folder \"" + folder.string() + "\": " + ec.message());
    }
    WriteFileAtomically(AUserFile, bytes);
    return true;
}

} // namespace tarn
