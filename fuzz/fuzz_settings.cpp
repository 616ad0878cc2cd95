// libFuzzer target for the settings reader: the payload text of "Tarn.tcfg" (the zlib framing is
// the documents target's), read into the settings object, every accessor the program uses at
// start-up, and the same text taken as an add-in information answer.
//
// What the settings promise, checked for every input:
//   - refusal only by EDocumentError, accessors never throw whatever the types of the keys;
//   - Titles holds only texts, Tips is an array when present;
//   - an answer never loses what the settings hold: keys it does not bring, or brings with the wrong
//     type, are unchanged, and unknown keys survive;
//   - the settings can always be written back, and read back as the same text.
// Build and run: scripts/fuzz-settings.sh (see fuzz/README.md).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/DocumentError.h"
#include "document/JsonText.h"
#include "document/Settings.h"

using namespace tarn;
using json = nlohmann::ordered_json;

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "fuzz_settings: %s\n", what);
    std::abort();
}

const char* const BaseSettings =
    R"({"version":"2.0","remoteversion":"2.0","tips":[{"title":"a","fontcolor":0,"link":""}],)"
    R"("titles":["Q"],"config":{"withmatchline":true},"zz_unknown":[1,2]})";

void UseAsTheProgramDoes(TTarnSettings& s) {
    (void)s.Version();
    (void)s.RemoteVersion();
    (void)s.VersionNumber();
    (void)s.HasNewerVersion();
    (void)s.WithMatchLine();
    (void)s.HasTitles();
    if (const json* tips = s.Tips(); tips && !tips->is_array())
        Finding("Tips is not an array");
    const auto titles = s.Titles();
    if (s.HasTitles() && titles.size() > s.Json()["titles"].size())
        Finding("more titles than the array holds");
}

void CheckWritesBack(const TTarnSettings& s) {
    const std::string text = WriteJsonText(s.Json());
    try {
        if (WriteJsonText(ParseJsonText(text)) != text)
            Finding("settings written back do not read back as the same text");
    } catch (const EDocumentError&) {
        Finding("settings written back cannot be read");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    json payload;
    try {
        payload = ParseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const EDocumentError&) {
        return 0;
    }

    if (payload.is_object()) {
        TTarnSettings s;
        s.Json() = payload;
        UseAsTheProgramDoes(s);
        CheckWritesBack(s);
    }

    // The same text as an answer of the add-in information service, applied to ordinary settings.
    TTarnSettings s;
    s.Json() = ParseJsonText(BaseSettings);
    const json before = s.Json();
    const bool complete = s.ApplyAddInInfo(payload);
    const json& after = s.Json();
    for (const char* key : {"version", "config", "zz_unknown"})
        if (after[key] != before[key])
            Finding("an answer changed a key it has no say over");
    const bool hasTips = payload.is_object() && payload.contains("tips") && payload["tips"].is_array();
    const bool hasTitles = payload.is_object() && payload.contains("titles") && payload["titles"].is_array();
    if (after["tips"] != (hasTips ? payload["tips"] : before["tips"]))
        Finding("tips were lost or not taken over");
    if (after["titles"] != (hasTitles ? payload["titles"] : before["titles"]))
        Finding("titles were lost or not taken over");
    if (complete && !(hasTips && hasTitles))
        Finding("an answer without tips or titles is called complete");
    UseAsTheProgramDoes(s);
    CheckWritesBack(s);
    return 0;
}
