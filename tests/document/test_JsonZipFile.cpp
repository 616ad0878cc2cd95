#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DocumentTestFiles.h"
#include "document/DocumentError.h"
#include "document/JsonZipFile.h"
#include "document/ZlibStream.h"
#include "optimisation/LoggingService.h"

using namespace tarn;
using namespace tarn::testing_files;
using json = nlohmann::ordered_json;

namespace {

std::string LongText() {
    std::string s;
    for (int i = 0; i < 20000; ++i)
        s += std::to_string(i * 7919 % 10007) + ",";
    return s;
}

// Files larger than the limit cannot be written by this process until the guard ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

std::size_t FilesIn(const std::filesystem::path& folder) {
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

} // namespace

TEST(ZlibStream, WholeStreamRoundTripAtTheDefaultLevel) {
    for (const std::string& text : {std::string(), std::string("{\"version\":3}"), LongText()}) {
        const std::string z = ZCompress(text);
        ASSERT_GE(z.size(), 6u);
        EXPECT_EQ(static_cast<unsigned char>(z[0]), 0x78); // deflate, 32K window
        EXPECT_EQ(static_cast<unsigned char>(z[1]), 0x9C); // default level
        EXPECT_EQ(ZDecompress(z), text);
        EXPECT_EQ(ZDecompress(z + "trailing bytes"), text);
    }
}

TEST(ZlibStream, DamagedStreamsAreRefused) {
    const std::string good = ZCompress(LongText());
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55;
    std::string badChecksum = good;
    badChecksum.back() ^= 1;
    const std::string bad[] = {"", "not a zlib stream", good.substr(0, 2), good.substr(0, good.size() / 2),
                               good.substr(0, good.size() - 1), flipped, badChecksum};
    for (const auto& z : bad)
        EXPECT_THROW(ZDecompress(z), EDocumentError) << "length " << z.size();
}

TEST(JsonZipFile, SavedObjectLoadsBack) {
    TempFolder dir;
    json obj = json::parse(R"({"version":3,"title":{"caption":"水文"},"series":[]})");
    SaveJsonZipFile(obj, dir / "a.hfrq");
    EXPECT_EQ(LoadJsonZipFile(dir / "a.hfrq"), obj);
    EXPECT_EQ(ZDecompress(ReadBytes(dir / "a.hfrq")),
              R"({"version":3,"title":{"caption":"\u6c34\u6587"},"series":[]})");
}

TEST(JsonZipFile, UnreadableFilesAreReportedAsErrors) {
    TempFolder dir;
    WriteBytes(dir / "plain.txt", "{\"version\":3}");
    WriteBytes(dir / "array.hfrq", ZCompress("[1,2]"));
    WriteBytes(dir / "text.hfrq", ZCompress("version 3"));
    std::filesystem::create_directory(dir / "folder.hfrq");
    for (const char* name : {"missing.hfrq", "plain.txt", "array.hfrq", "text.hfrq", "folder.hfrq"})
        EXPECT_THROW(LoadJsonZipFile(dir / name), EDocumentError) << name;
}

TEST(JsonZipFile, SavingReplacesTheFileAndKeepsItsPermissions) {
    TempFolder dir;
    const auto file = dir / "doc.hfrq";
    SaveJsonZipFile(json{{"n", 1}}, file);
    ::chmod(file.c_str(), 0640);
    SaveJsonZipFile(json{{"n", 2}}, file);
    EXPECT_EQ(LoadJsonZipFile(file)["n"], 2);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FilesIn(dir.path()), 1u); // no temporary file left behind
}

TEST(JsonZipFile, SavingThroughASymbolicLinkWritesItsTarget) {
    TempFolder dir;
    SaveJsonZipFile(json{{"n", 1}}, dir / "real.hfrq");
    std::filesystem::create_symlink(dir / "real.hfrq", dir / "link.hfrq");
    SaveJsonZipFile(json{{"n", 2}}, dir / "link.hfrq");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.hfrq"));
    EXPECT_EQ(LoadJsonZipFile(dir / "real.hfrq")["n"], 2);
}

TEST(JsonZipFile, AFailedSaveLeavesThePreviousFileIntactAndSaysSo) {
    TempFolder dir;
    const auto file = dir / "doc.hfrq";
    SaveJsonZipFile(json{{"n", 1}}, file);
    const std::string before = ReadBytes(file);

    json big = json::object();
    big["text"] = LongText();
    {
        FileSizeLimit limit(64); // the write of the new content fails part way
        EXPECT_THROW(SaveJsonZipFile(big, file), EDocumentError);
    }
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(FilesIn(dir.path()), 1u);

    EXPECT_THROW(SaveJsonZipFile(big, dir / "no such folder" / "doc.hfrq"), EDocumentError);
    EXPECT_THROW(SaveJsonZipFile(big, dir.path()), EDocumentError); // a folder is not replaced
}

TEST(JsonZipFile, AFolderWithoutWriteAccessFailsBeforeTouchingTheFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser; the size-limit test covers the failure path";
    TempFolder dir;
    const auto file = dir / "doc.hfrq";
    SaveJsonZipFile(json{{"n", 1}}, file);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(SaveJsonZipFile(json{{"n", 2}}, file), EDocumentError);
    EXPECT_EQ(LoadJsonZipFile(file)["n"], 1);
}

TEST(JsonZipFile, LoadingTracesThePayloadText) {
    TempFolder dir;
    SaveJsonZipFile(json::parse(R"({"version":3,"title":{"caption":"水"}})"), dir / "a.hfrq");
    std::vector<std::string> lines;
    SetLogSink([&](const std::string& line) { lines.push_back(line); });
    LoadJsonZipFile(dir / "a.hfrq");
    SetLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(R"({"version":3,"title":{"caption":"\u6c34"}})"), std::string::npos) << lines[0];
}
