#include "document/JsonZipFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "base/LoggingService.h"
#include "base/QuoteText.h"
#include "document/DocumentError.h"
#include "document/JsonText.h"
#include "document/ZlibStream.h"

namespace tarn {

namespace {

// A file name as messages show it: a name from a command line can be of any length and hold
// anything a terminal would act on.
std::string FileText(const std::filesystem::path& file) {
    return "\"" + QuoteForMessage(file.native(), 256) + "\"";
}

std::string ErrnoText(const std::string& what, const std::filesystem::path& file, int err) {
    return what + " " + FileText(file) + ": " + std::strerror(err);
}

// Where a save through this name lands: a symbolic link is followed, also one whose target does not
// exist yet (that target is created), so a link is never replaced by a file of its own.
std::filesystem::path SaveTarget(const std::filesystem::path& name) {
    std::filesystem::path target = name;
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(target, ec);
        if (ec || !std::filesystem::is_symlink(status))
            return target;
        if (hops == 40) // as the kernel counts
            throw EDocumentError(ErrnoText("cannot follow", name, ELOOP));
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
            throw EDocumentError(ErrnoText("cannot follow", name, ec.value()));
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
}

class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

} // namespace

std::string ReadWholeFile(const std::filesystem::path& AFileName, bool AShared, std::size_t AMaxSize) {
    FileHandle fd(::open(AFileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw EDocumentError(ErrnoText("cannot open", AFileName, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw EDocumentError(ErrnoText("cannot read", AFileName, errno));
    if (!S_ISREG(st.st_mode))
        throw EDocumentError(FileText(AFileName) + " is not a regular file");
    const auto tooLarge = [&] {
        return EDocumentError(FileText(AFileName) + " is larger than " + ByteLimitText(AMaxSize) +
                              ", the most a document or settings file may have");
    };
    if (std::uintmax_t(st.st_size) > AMaxSize)
        throw tooLarge();
    if (AShared) {
        while (::flock(fd.get(), LOCK_SH) != 0)
            if (errno != EINTR)
                throw EDocumentError(ErrnoText("cannot lock", AFileName, errno));
    }
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EDocumentError(ErrnoText("cannot read", AFileName, errno));
        }
        if (n == 0)
            break;
        if (std::size_t(n) > AMaxSize - data.size()) // the file grew while it was read
            throw tooLarge();
        data.append(buf, std::size_t(n));
    }
    return data; // closing the file releases the lock
}

TAtomicFile::TAtomicFile(const std::filesystem::path& AFileName) {
    if (AFileName.empty())
        throw EDocumentError("no file name given");
    FTarget = SaveTarget(AFileName);
    mode_t mode = 0666; // narrowed by the umask for a new file
    bool keepMode = false;
    struct stat st {};
    if (::stat(FTarget.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw EDocumentError(FileText(FTarget) + " is not a regular file");
        // The rename below needs only the folder's permission; a file the user may not write must
        // stay as it is all the same.
        if (::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0)
            throw EDocumentError(ErrnoText("cannot replace", FTarget, errno));
        mode = st.st_mode & 07777;
        keepMode = true;
    }

    FFolder = FTarget.has_parent_path() ? FTarget.parent_path() : ".";
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
        // The name is cut so that a long file name still leaves room for the suffix.
        FTemp = FFolder /
                ("." + FTarget.filename().string().substr(0, 100) + ".tmp" + std::to_string(rd() % 1000000u));
        FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (FFd < 0 && errno != EEXIST)
            throw EDocumentError(ErrnoText("cannot create a file beside", FTarget, errno));
    }
    if (FFd < 0)
        throw EDocumentError("cannot create a temporary file beside " + FileText(FTarget));
    if (keepMode && ::fchmod(FFd, mode) != 0)
        Fail("cannot set the permissions of");
}

TAtomicFile::~TAtomicFile() {
    Discard();
}

void TAtomicFile::Discard() noexcept {
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FCommitted && !FTemp.empty()) {
        ::unlink(FTemp.c_str());
        FTemp.clear();
    }
}

void TAtomicFile::Fail(const std::string& AWhat) {
    const int err = errno;
    Discard();
    throw EDocumentError(ErrnoText(AWhat, FTarget, err));
}

void TAtomicFile::Write(std::string_view ABytes) {
    if (FFd < 0)
        throw EDocumentError("cannot write " + FileText(FTarget) + ": the file was already closed");
    std::size_t done = 0;
    while (done < ABytes.size()) {
        const ssize_t n = ::write(FFd, ABytes.data() + done, ABytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("cannot write");
        }
        done += std::size_t(n);
    }
}

void TAtomicFile::Commit() {
    if (FFd < 0)
        throw EDocumentError("cannot write " + FileText(FTarget) + ": the file was already closed");
    if (::fsync(FFd) != 0)
        Fail("cannot write");
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0)
        Fail("cannot write");
    if (::rename(FTemp.c_str(), FTarget.c_str()) != 0)
        Fail("cannot replace");
    FCommitted = true;
    // Make the rename itself durable; a failure here no longer endangers either version.
    FileHandle dir(::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

void WriteFileAtomically(const std::filesystem::path& AFileName, std::string_view ABytes) {
    TAtomicFile file(AFileName);
    file.Write(ABytes);
    file.Commit();
}

void SaveJsonZipFile(const nlohmann::ordered_json& AObject, const std::filesystem::path& AFileName) {
    WriteFileAtomically(AFileName, ZCompress(WriteJsonText(AObject)));
}

nlohmann::ordered_json LoadJsonZipFile(const std::filesystem::path& AFileName, bool AShared) {
    nlohmann::ordered_json obj = ParseJsonText(ZDecompress(ReadWholeFile(AFileName, AShared)));
    if (!obj.is_object())
        throw EDocumentError("the file does not hold a JSON object");
    LogDebugLazy([&] { return WriteJsonText(obj); }); // re-serialised only when someone listens
    return obj;
}

} // namespace tarn
