#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <functional>

#include "DocumentTestFiles.h"
#include "base/LoggingService.h"
#include "document/DocumentError.h"
#include "document/JsonZipFile.h"
#include "document/ZlibStream.h"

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
    const std::string bad[] = {"",
                               "not a zlib stream",
                               good.substr(0, 2),
                               good.substr(0, good.size() / 2),
                               good.substr(0, good.size() - 1),
                               flipped,
                               badChecksum};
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
    std::filesystem::permissions(dir.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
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

namespace {

// A zlib stream of `bytes` copies of one character, made a megabyte at a time, so that making it
// never holds the whole text.
std::string StreamOfRepeats(std::size_t bytes, char c) {
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
    const std::string block(std::size_t(1) << 20, c);
    std::string out;
    char buf[65536];
    std::size_t left = bytes;
    int flush;
    do {
        const std::size_t n = std::min(left, block.size());
        left -= n;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        zs.avail_in = uInt(n);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buf);
            zs.avail_out = sizeof buf;
            deflate(&zs, flush);
            out.append(buf, sizeof buf - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    return out;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDocumentError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(ZlibStream, DecompressionStopsAtTheLimitAndNamesIt) {
    const std::string text(5000, 'a');
    const std::string z = ZCompress(text);
    EXPECT_EQ(ZDecompress(z, 5000), text); // exactly the limit is still read
    EXPECT_EQ(
        ErrorOf([&] { ZDecompress(z, 4999); }),
        "the decompressed text is larger than 4999 bytes, the most a document or settings file may hold");
}

// A file of a few hundred kilobytes that inflates to 160 MiB: refused once the text passes the
// limit, so it costs at most that much memory; a stream of a gigabyte would stop at the same point.
TEST(JsonZipFile, AZipBombIsRefusedAtTheDocumentLimit) {
    TempFolder dir;
    const auto file = dir / "bomb.hfrq";
    WriteBytes(file, StreamOfRepeats(std::size_t(160) << 20, ' '));
    ASSERT_LT(std::filesystem::file_size(file), std::uintmax_t(1) << 20);
    const std::string message = ErrorOf([&] { LoadJsonZipFile(file); });
    EXPECT_EQ(message,
              "the decompressed text is larger than 128 MiB, the most a document or settings file may hold");
}

TEST(JsonZipFile, FilesLargerThanTheLimitAreRefusedBeforeReading) {
    TempFolder dir;
    const auto file = dir / "huge.hfrq";
    WriteBytes(file, "");
    std::filesystem::resize_file(file, MaxDocumentTextBytes + 1); // sparse: no disk space used
    EXPECT_EQ(ErrorOf([&] { LoadJsonZipFile(file); }),
              "\"" + file.string() +
                  "\" is larger than 128 MiB, the most a document or settings file may have");
    std::filesystem::resize_file(file, 100);
    EXPECT_EQ(ReadWholeFile(file, false, 100), std::string(100, '\0'));
    EXPECT_TRUE(Contains(ErrorOf([&] { ReadWholeFile(file, false, 99); }), "is larger than 99 bytes"));
}

namespace {

// Saves as an ordinary user: the tests may run as the superuser, whom permissions do not bind. The
// child reports "saved" or the error message.
std::string SaveAsOrdinaryUser(const json& obj, const std::filesystem::path& file) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result = "saved";
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            result = "(cannot drop privileges)";
        else
            try {
                SaveJsonZipFile(obj, file);
            } catch (const std::exception& e) {
                result = e.what();
            }
        if (::write(fds[1], result.data(), result.size()) < 0)
            ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        result.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

} // namespace

// The folder lets anybody replace its files; the file itself is not writable by the user saving
// (owned by another user, or read-only for its owner). The replacing rename would succeed, but a save
// over a file one may not write must fail as any failed save does and leave the file as it was.
TEST(JsonZipFile, AFileTheUserMayNotWriteIsNotReplaced) {
    TempFolder dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    struct Row {
        unsigned mode;
        bool saved;
    } rows[] = {{0444, false}, {0666, true}};
    for (const auto& r : rows) {
        const auto file = dir / ("doc" + std::to_string(r.mode) + ".hfrq");
        SaveJsonZipFile(json{{"n", 1}}, file);
        ::chmod(file.c_str(), r.mode);
        const std::string before = ReadBytes(file);
        const std::string result = SaveAsOrdinaryUser(json{{"n", 2}}, file);
        if (r.saved) {
            EXPECT_EQ(result, "saved") << std::oct << r.mode;
            EXPECT_EQ(LoadJsonZipFile(file)["n"], 2);
        } else {
            EXPECT_EQ(result, "cannot replace \"" + file.string() + "\": Permission denied")
                << std::oct << r.mode;
            EXPECT_EQ(ReadBytes(file), before);
        }
    }
    EXPECT_EQ(FilesIn(dir.path()), 2u); // no temporary file left behind
}

// A link is followed whether or not its target exists yet, so saving never turns a link into a file.
TEST(JsonZipFile, ADanglingLinkIsFollowedAndItsTargetCreated) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "sub");
    struct Row {
        const char* link;
        std::filesystem::path points_to;
        const char* created;
    } rows[] = {
        {"absolute.hfrq", dir / "sub" / "a.hfrq", "sub/a.hfrq"},
        {"relative.hfrq", "sub/r.hfrq", "sub/r.hfrq"}, // relative to the link's folder, not the cwd
        {"chain.hfrq", "relative2.hfrq", "sub/c.hfrq"},
    };
    std::filesystem::create_symlink("sub/c.hfrq", dir / "relative2.hfrq");
    for (const auto& r : rows) {
        std::filesystem::create_symlink(r.points_to, dir / r.link);
        SaveJsonZipFile(json{{"n", 7}}, dir / r.link);
        EXPECT_TRUE(std::filesystem::is_symlink(dir / r.link)) << r.link;
        EXPECT_EQ(LoadJsonZipFile(dir / r.created)["n"], 7) << r.link;
    }
    // A loop of links has no target: refused, nothing created.
    std::filesystem::create_symlink("loop2.hfrq", dir / "loop1.hfrq");
    std::filesystem::create_symlink("loop1.hfrq", dir / "loop2.hfrq");
    EXPECT_TRUE(Contains(ErrorOf([&] {
                             SaveJsonZipFile(json{{"n", 1}}, dir / "loop1.hfrq");
                         }),
                         "Too many levels of symbolic links"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "loop1.hfrq"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "loop2.hfrq"));
}

TEST(JsonZipFile, AnEmptyFileNameIsRefused) {
    EXPECT_EQ(ErrorOf([] { SaveJsonZipFile(json{{"n", 1}}, ""); }), "no file name given");
}
