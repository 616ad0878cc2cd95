/*
 * Exercises a settings object kept in a zlib-compressed JSON file, and the functions that find
 * that file and create the user's copy. Most tests compress a JSON text into a temporary folder,
 * load it, and then query the object, merge a parsed answer into it, or save it and decompress the
 * result. Save takes no path and writes to the file loaded before, so it needs an earlier
 * successful Load. A merge changes only the held JSON until Save is called. The location tests
 * work on paths alone, under changed environment variables or in a small folder tree built for the
 * purpose.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "DocumentTestFiles.h"
#include "document/DocumentError.h"
#include "document/JsonText.h"
#include "document/JsonZipFile.h"
#include "document/Settings.h"
#include "document/ZlibStream.h"

using namespace tarn;
using namespace tarn::testing_files;
using json = nlohmann::ordered_json;

namespace {

const char* const SampleSettings = R"J({"version":"2.0","remoteversion":"2.1",
  "tips":[{"title":"\u63d0\u793a\u4e00","fontcolor":255,"link":"https:\/\/example.org\/a"},{"title":"second"}],
  "titles":["\u6d41\u91cf(m\u00b3\/s)","Q"],
  "config":{"withmatchline":true,"addinservice":"","future":{"x":[1,2.5,"y"]}},
  "zz_unknown":{"nested":[true,null,-16777208,1E-5]},"lastopened":"\u6587\u4ef6.hfrq"})J";

// Sets (or, with null, removes) an environment variable for the scope and puts the old state back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the variable changes, since setenv and unsetenv may
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        // An empty string sets the variable to empty, which is a different state from null
        // removing it; the XDG rows below use both.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Tests whether an old value existed, not whether it had text, so a variable that was set but
    // empty comes back as empty instead of being removed.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    // Only the pointer is kept, so the name must outlive the guard; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The name is fixed, so a second call in the same folder takes the place of the first file.
std::filesystem::path WriteSettings(const TempFolder& dir, const std::string& text) {
    const auto file = dir / "Tarn.tcfg";
    WriteBytes(file, ZCompress(text));
    return file;
}

} // namespace

TEST(Settings, KeysAreReadAsDescribed) {
    TempFolder dir;
    TTarnSettings s;
    ASSERT_TRUE(s.Load(WriteSettings(dir, SampleSettings)));
    EXPECT_EQ(s.Version(), "2.0");
    EXPECT_EQ(s.RemoteVersionNumber(), 2.1);
    EXPECT_TRUE(s.HasNewerVersion());
    // Tips gives a pointer, null when there is no usable array, so the check must stop the test
    // before the dereferences below.
    ASSERT_NE(s.Tips(), nullptr);
    EXPECT_EQ((*s.Tips())[0]["title"], "提示一");
    EXPECT_EQ((*s.Tips())[0]["fontcolor"], 255);
    EXPECT_EQ(s.Titles(), (std::vector<std::string>{"流量(m³/s)", "Q"}));
    EXPECT_TRUE(s.WithMatchLine());
}

TEST(Settings, UnknownKeysSurviveARewriteUnchanged) {
    TempFolder dir;
    const auto file = WriteSettings(dir, SampleSettings);
    TTarnSettings s;
    ASSERT_TRUE(s.Load(file));
    s.Save();
    // Written back exactly as read: same keys, same order, same values.
    EXPECT_EQ(ZDecompress(ReadBytes(file)), WriteJsonText(json::parse(SampleSettings)));

    ASSERT_TRUE(
        s.ApplyAddInInfo(json::parse(R"({"version":"2.2","tips":[{"title":"new"}],"titles":["T"]})")));
    s.Save();
    TTarnSettings again;
    ASSERT_TRUE(again.Load(file));
    // The answer's "version" is the remote one: it replaces 2.1 here, while the file's own version
    // stays 2.0 as checked below.
    EXPECT_EQ(again.RemoteVersion(), "2.2");
    EXPECT_EQ(again.Titles(), (std::vector<std::string>{"T"}));
    EXPECT_EQ(again.Json()["zz_unknown"], json::parse(SampleSettings)["zz_unknown"]);
    EXPECT_EQ(again.Json()["config"], json::parse(SampleSettings)["config"]);
    EXPECT_EQ(again.Json()["lastopened"], "文件.hfrq");
    EXPECT_EQ(again.Version(), "2.0");
}

// A version that is absent or no number counts as 0, so "abc" is not newer than 2.0, but 0.5 is
// newer than "x". The 10.0 row separates the two ways of comparing: as text "10.0" sorts before
// "2.0", as a number it is greater.
TEST(Settings, VersionNumbersCompareAsNumbers) {
    struct Row {
        const char* keys;
        bool newer;
    } rows[] = {
        {R"("version":"2.0","remoteversion":"2.1")", true},
        {R"("version":"2.0","remoteversion":"2.0")", false},
        {R"("version":"2.0","remoteversion":"10.0")", true},
        {R"("version":"2.0")", false},
        {R"("version":"2.0","remoteversion":"abc")", false},
        {R"("version":"x","remoteversion":"0.5")", true}, // no numeric version: any known one is newer
        {R"("version":2.0,"remoteversion":2.5)", true},
    };
    TempFolder dir;
    for (const auto& r : rows) {
        TTarnSettings s;
        ASSERT_TRUE(s.Load(WriteSettings(dir, std::string("{") + r.keys + "}")));
        EXPECT_EQ(s.HasNewerVersion(), r.newer) << r.keys;
    }
    EXPECT_EQ(VersionTextToNumber(" 2.0 "), 2.0);
    // One stray character voids the whole text; the leading 2.0 is not salvaged.
    EXPECT_EQ(VersionTextToNumber("2.0a"), 0.0);
    EXPECT_EQ(VersionTextToNumber(""), 0.0);
}

TEST(Settings, MissingOrOddKeysReadAsNothing) {
    TempFolder dir;
    TTarnSettings s;
    // Each key is present with the wrong type: an object for the tips, a string for the titles, a
    // number for the flag. None is converted, so 1 does not count as true.
    ASSERT_TRUE(s.Load(WriteSettings(dir, R"({"tips":{},"titles":"x","config":{"withmatchline":1}})")));
    EXPECT_EQ(s.Tips(), nullptr);
    EXPECT_FALSE(s.HasTitles());
    EXPECT_TRUE(s.Titles().empty());
    EXPECT_FALSE(s.WithMatchLine());
    EXPECT_EQ(s.Version(), "");
    EXPECT_EQ(s.VersionNumber(), 0.0);
}

TEST(Settings, PartialOrMalformedAnswersNeverLoseValues) {
    TempFolder dir;
    TTarnSettings s;
    ASSERT_TRUE(s.Load(WriteSettings(dir, SampleSettings)));
    // A copy, not a reference, so that it still shows the old state after the calls below.
    const json before = s.Json();
    EXPECT_FALSE(s.ApplyAddInInfo(json::parse("[1,2]")));
    EXPECT_FALSE(s.ApplyAddInInfo(json::parse(R"({"tips":"none","titles":{}})")));
    EXPECT_EQ(s.Json(), before);
    // The result tells whether the answer was complete, not whether anything was taken: the titles
    // are replaced although the call returns false.
    EXPECT_FALSE(s.ApplyAddInInfo(json::parse(R"({"titles":["only"]})")));
    EXPECT_EQ(s.Titles(), (std::vector<std::string>{"only"}));
    EXPECT_EQ(s.Json()["tips"], before["tips"]);
    EXPECT_EQ(s.RemoteVersion(), "2.1");
}

// English title presets beside the Chinese ones: an English window takes them, and an answer that brings
// new titles without English ones drops the old English ones, which would no longer match.
TEST(Settings, EnglishTitlePresetsGoWithTheirChineseOnes) {
    TempFolder dir;
    TTarnSettings s;
    ASSERT_TRUE(s.Load(WriteSettings(dir, SampleSettings)));
    EXPECT_EQ(s.Titles(true), s.Titles()); // none stated: the Chinese ones
    ASSERT_TRUE(s.ApplyAddInInfo(json::parse(
        R"({"version":"2.2","tips":[],"titles":["流量","雨量"],"titles_en":["Discharge","Rainfall"]})")));
    EXPECT_EQ(s.Titles(), (std::vector<std::string>{"流量", "雨量"}));
    EXPECT_EQ(s.Titles(true), (std::vector<std::string>{"Discharge", "Rainfall"}));
    ASSERT_TRUE(s.ApplyAddInInfo(json::parse(R"({"version":"2.3","tips":[],"titles":["洪量"]})")));
    EXPECT_EQ(s.Titles(true), (std::vector<std::string>{"洪量"}));
}

TEST(Settings, AFileThatCannotBeLoadedKeepsWhatWasHeld) {
    TempFolder dir;
    TTarnSettings s;
    ASSERT_TRUE(s.Load(WriteSettings(dir, SampleSettings)));
    WriteBytes(dir / "broken.tcfg", "not compressed");
    WriteBytes(dir / "array.tcfg", ZCompress("[]"));
    // Three different stages fail: opening the file, inflating it, and accepting its JSON, which
    // is well formed but no object.
    for (const char* name : {"missing.tcfg", "broken.tcfg", "array.tcfg"}) {
        EXPECT_FALSE(s.Load(dir / name)) << name;
        EXPECT_EQ(s.Version(), "2.0");
        // The file name is part of the held state; otherwise values from one file would be paired
        // with the name of another.
        EXPECT_EQ(s.FileName(), dir / "Tarn.tcfg");
    }
    // Nothing was loaded, so there is no file to write to.
    TTarnSettings never;
    EXPECT_THROW(never.Save(), std::exception);
}

// The build places the default settings beside the programs; they must load and carry the keys the
// application starts from.
TEST(Settings, DefaultSettingsFileBesideTheProgramsLoads) {
    TTarnSettings s;
    ASSERT_TRUE(s.Load(std::filesystem::path(TARN_BIN_DIR) / SettingsFileName));
    EXPECT_EQ(s.Version(), "2.0");
    EXPECT_FALSE(s.HasNewerVersion());
    ASSERT_NE(s.Tips(), nullptr);
    EXPECT_FALSE(s.Tips()->empty());
    for (const auto& tip : *s.Tips())
        EXPECT_TRUE(tip["title"].is_string());
    EXPECT_EQ(s.Titles(), (std::vector<std::string>{"流量(m³/s)", "雨量(mm)", "洪量(m³)", "洪量(万m³)",
                                                    "频率(%)", "站原始数据系列", "水文频率分析曲线图"}));
    EXPECT_FALSE(s.WithMatchLine());
    for (unsigned char c : ZDecompress(ReadBytes(std::filesystem::path(TARN_BIN_DIR) / SettingsFileName)))
        ASSERT_LT(c, 0x80u);
}

// Hang guard (the test's CTest TIMEOUT): a settings file with a million tips used to freeze the
// start-up for minutes; a zip bomb is refused at the document limit without taking the memory.
TEST(Settings, HostileSettingsFilesAreReadOrRefusedInBoundedTime) {
    TempFolder dir;
    std::string text = R"({"version":"2.0","tips":[)";
    // Three bytes a tip make about 3 MB of text, far below the document limit, so this file has to
    // be read, not refused.
    for (int i = 0; i < 1000000; ++i)
        text += i ? ",{}" : "{}";
    text += "]}";
    TTarnSettings s;
    ASSERT_TRUE(s.Load(WriteSettings(dir, text)));
    ASSERT_NE(s.Tips(), nullptr);
    EXPECT_EQ(s.Tips()->size(), 1000000u);

    // A stream of a few hundred kilobytes holding 129 MiB of text, beyond the limit: refused, and the
    // settings read before are kept.
    std::string bomb;
    {
        // 129 blocks of 1 MiB pass the 128 MiB limit by one block. The inner scope frees the
        // uncompressed text before the load starts.
        const std::string block(std::size_t(1) << 20, ' ');
        std::string all;
        for (int i = 0; i < 129; ++i)
            all += block;
        bomb = ZCompress(all);
    }
    const auto file = dir / "bomb.tcfg";
    WriteBytes(file, bomb);
    EXPECT_FALSE(s.Load(file));
    EXPECT_EQ(s.Version(), "2.0");
    EXPECT_EQ(s.Tips()->size(), 1000000u);
}

TEST(SettingsLocation, UserCopyLivesInTheXdgConfigFolder) {
    const struct {
        const char* What;
        const char* Config; // XDG_CONFIG_HOME, null: unset
        const char* Expected;
    } rows[] = {
        {"XDG_CONFIG_HOME set", "/tmp/cfg", "/tmp/cfg/Tarn/Tarn.tcfg"},
        {"unset", nullptr, "/home/someone/.config/Tarn/Tarn.tcfg"},
        {"empty", "", "/home/someone/.config/Tarn/Tarn.tcfg"},
        {"relative (ignored by the XDG rule)", "cfg", "/home/someone/.config/Tarn/Tarn.tcfg"},
    };
    ScopedEnv home("HOME", "/home/someone");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        // Made anew for each row, so the previous state returns before the next row sets its own;
        // HOME stays fixed around the loop.
        ScopedEnv config("XDG_CONFIG_HOME", row.Config);
        EXPECT_EQ(UserSettingsFile(), std::filesystem::path(row.Expected));
        EXPECT_EQ(UserSettingsFolder(), std::filesystem::path(row.Expected).parent_path());
    }
}

// The defaults beside the programs win (the build tree); an installation has them in its data folder.
TEST(SettingsLocation, DefaultsAreFoundBesideTheProgramsOrInTheDataFolder) {
    TempFolder root;
    const auto bin = root / "usr/bin";
    const auto data = root / "usr/share/tarn";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(data);
    // An empty path means not found; it is not an error. Only the program folder is passed, so the
    // data folder has to be derived from it, as share/tarn beside bin.
    EXPECT_EQ(FindDefaultSettings(bin), std::filesystem::path());

    // The content is no valid settings file, which shows that the search does not load what it
    // finds.
    WriteBytes(data / SettingsFileName, "x");
    EXPECT_EQ(FindDefaultSettings(bin), data / SettingsFileName);

    WriteBytes(bin / SettingsFileName, "x");
    EXPECT_EQ(FindDefaultSettings(bin), bin / SettingsFileName);

    // Any packaged file, in a folder of its own, is looked for in the same places.
    EXPECT_EQ(FindDataFile(bin, "manual/README.md"), std::filesystem::path());
    std::filesystem::create_directories(data / "manual");
    WriteBytes(data / "manual/README.md", "x");
    EXPECT_EQ(FindDataFile(bin, "manual/README.md"), data / "manual/README.md");
    std::filesystem::create_directories(data / "manual/folder.md");
    EXPECT_EQ(FindDataFile(bin, "manual/folder.md"), std::filesystem::path()) << "a folder is no file";
}

TEST(SettingsLocation, FirstStartCopiesTheDefaultsAndLeavesAnExistingCopyAlone) {
    TempFolder dir;
    const auto defaults = WriteSettings(dir, SampleSettings);
    // None of these folders exists yet; the copy has to create the whole chain.
    const auto user = dir / "config/deeper/Tarn/Tarn.tcfg";

    EXPECT_TRUE(CreateUserSettings(user, defaults));
    EXPECT_EQ(ReadBytes(user), ReadBytes(defaults));

    // The user's own copy is kept as it is, even when the defaults change.
    WriteBytes(user, ZCompress(R"({"version":"mine"})"));
    WriteBytes(defaults, ZCompress(R"({"version":"new defaults"})"));
    // False reports that a copy was already there. Failures are thrown instead, as the next test
    // shows.
    EXPECT_FALSE(CreateUserSettings(user, defaults));
    TTarnSettings s;
    ASSERT_TRUE(s.Load(user));
    EXPECT_EQ(s.Version(), "mine");
}

TEST(SettingsLocation, CopiesThatCannotBeMadeAreRefusedWithTheirReason) {
    TempFolder dir;
    const auto defaults = WriteSettings(dir, SampleSettings);
    WriteBytes(dir / "a-file", "x");
    const struct {
        const char* What;
        std::filesystem::path User;
        std::filesystem::path Defaults;
        const char* Reason;
    } rows[] = {
        {"no defaults", dir / "cfg/Tarn.tcfg", dir / "missing.tcfg", "cannot open"},
        {"folder blocked by a file", dir / "a-file/Tarn/Tarn.tcfg", defaults, "cannot create the folder"},
        {"no settings folder known", {}, defaults, "no settings folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        try {
            CreateUserSettings(row.User, row.Defaults);
            ADD_FAILURE() << "no error";
        } catch (const EDocumentError& e) {
            EXPECT_NE(std::string(e.what()).find(row.Reason), std::string::npos) << e.what();
        }
        // A refused copy must leave nothing at the target, since a later start would take a
        // leftover for the user's own file. The row without a path has nothing to look for.
        if (!row.User.empty()) {
            EXPECT_FALSE(std::filesystem::exists(row.User));
        }
    }
}
