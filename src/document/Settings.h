#pragma once
// The settings file "Tarn.tcfg": one zlib stream of a compact JSON object, framed and encoded like a
// result document. The defaults ship with the programs (beside them in the build tree, in the data
// folder of an installation), where an installed program may not write; each user works on a copy in
// the XDG config folder, made from the defaults on the first start. The application only reads the
// copy at start and writes back the object it read, so keys it does not know survive a rewrite
// unchanged.
//
// Keys: `version` (text, the installed version, e.g. "2.0"), `remoteversion` (text, the newest
// version the add-in information service reported), `tips` (array of {title, fontcolor, link}),
// `titles` (array of texts, the title box's suggestions), `config` (object; `withmatchline`).
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarn {

extern const char* const SettingsFileName; // "Tarn.tcfg"

class TTarnSettings {
  public:
    // Reads the file under a shared lock, keeps its object and remembers the file for Save. False on
    // any failure (missing, unreadable, not a zlib stream, not a JSON object); the settings held so far
    // are then kept.
    bool Load(const std::filesystem::path& AFileName);
    // Writes the object back to the file it was loaded from (atomically). Raises EDocumentError.
    void Save() const;
    void SaveAs(const std::filesystem::path& AFileName) const;

    bool Loaded() const { return !FFileName.empty(); }
    const std::filesystem::path& FileName() const { return FFileName; }

    nlohmann::ordered_json& Json() { return FJson; }
    const nlohmann::ordered_json& Json() const { return FJson; }

    // The text of `version` / `remoteversion` ("" when absent; a number is given as written).
    std::string Version() const;
    std::string RemoteVersion() const;
    // The number in those texts, 0 when absent or not a number.
    double VersionNumber() const;
    double RemoteVersionNumber() const;
    // A newer version is known when the number in `remoteversion` exceeds the one in `version`.
    bool HasNewerVersion() const;

    // `tips` itself, or null when there is no `tips` array. The pointer lives inside the settings
    // object: fetch it again after anything adds keys (ApplyAddInInfo does), never keep it.
    nlohmann::ordered_json* Tips();
    // The texts of `titles`; none when absent. Elements that are not texts are skipped. With
    // `english`, those of the optional `titles_en` when it is there (an English window offers English
    // presets), else those of `titles`.
    std::vector<std::string> Titles(bool english = false) const;
    bool HasTitles() const;
    // `config.withmatchline`, false when absent or not a Boolean.
    bool WithMatchLine() const;

    // Takes over an add-in information answer: `version` into `remoteversion`, copies of `tips` and
    // `titles` (and of `titles_en` with them: English presets of other titles would not match). Each key is
    // taken only when present with the right type, so a partial or malformed answer never loses what the
    // settings hold. True when the answer had all three.
    bool ApplyAddInInfo(const nlohmann::ordered_json& AAnswer);

  private:
    std::filesystem::path FFileName;
    nlohmann::ordered_json FJson = nlohmann::ordered_json::object();
};

// The process-wide settings object.
TTarnSettings& Settings();

// The folder of the running program.
std::filesystem::path ApplicationFolder();

// The user's settings folder: "$XDG_CONFIG_HOME/Tarn" when that variable holds an absolute path (the
// XDG rule: a relative one is ignored), else "~/.config/Tarn". Empty when no home folder is known.
std::filesystem::path UserSettingsFolder();
// UserSettingsFolder() / "Tarn.tcfg"; empty when the folder is unknown.
std::filesystem::path UserSettingsFile();

// Where the packaged defaults are looked for, in this order: beside the programs (the build tree, or
// an unpacked copy), then the installation's data folder reached from the programs' folder
// ("<prefix>/share/tarn" for programs in "<prefix>/bin"), so a relocated installation finds its own.
std::vector<std::filesystem::path> DefaultSettingsCandidates(const std::filesystem::path& AProgramFolder);
// The first candidate that exists; empty when there is none.
std::filesystem::path FindDefaultSettings(const std::filesystem::path& AProgramFolder);
// Any packaged file (the manual, say, "manual/README.md"), looked for in the same two places; empty when
// it is in neither.
std::filesystem::path FindDataFile(const std::filesystem::path& AProgramFolder,
                                   const std::filesystem::path& ARelativePath);

// Makes the user's copy from the defaults: the folders up to it are created and the defaults' bytes
// written as one step, so a failed copy leaves no partial file. An existing copy is never replaced
// (false, nothing written); true when the copy was made. Raises EDocumentError naming the reason
// when the defaults cannot be read or the copy cannot be written.
bool CreateUserSettings(const std::filesystem::path& AUserFile, const std::filesystem::path& ADefaultsFile);

// The number a version text holds ("2.0" -> 2.0); 0 when it holds none.
double VersionTextToNumber(const std::string& AText);

} // namespace tarn
