#pragma once
// The settings file "Tarn.tcfg" beside the program: one zlib stream of a compact JSON object, framed
// and encoded like a result document. The application only reads it at start and writes back the
// object it read, so keys it does not know survive a rewrite unchanged.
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
    // The texts of `titles`; none when absent. Elements that are not texts are skipped.
    std::vector<std::string> Titles() const;
    bool HasTitles() const;
    // `config.withmatchline`, false when absent or not a Boolean.
    bool WithMatchLine() const;

    // Takes over an add-in information answer: `version` into `remoteversion`, copies of `tips` and
    // `titles`. Each key is taken only when present with the right type, so a partial or malformed
    // answer never loses what the settings hold. True when the answer had all three.
    bool ApplyAddInInfo(const nlohmann::ordered_json& AAnswer);

  private:
    std::filesystem::path FFileName;
    nlohmann::ordered_json FJson = nlohmann::ordered_json::object();
};

// The process-wide settings object.
TTarnSettings& Settings();

// The folder of the running program (where "Tarn.tcfg" is looked for).
std::filesystem::path ApplicationFolder();

// The number a version text holds ("2.0" -> 2.0); 0 when it holds none.
double VersionTextToNumber(const std::string& AText);

} // namespace tarn
