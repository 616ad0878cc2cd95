#include "document/JsonZipFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "document/DocumentError.h"
#include "document/JsonText.h"
#include "document/ZlibStream.h"
#include "optimisation/LoggingService.h"

namespace tarn {

namespace {

std::string ErrnoText(const std::string& what, const std::filesystem::path& file, int err) {
    return what + " \"" + file.string() + "\": " + std::strerror(err);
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

std::string ReadWholeFile(const std::filesystem::path& AFileName, bool AShared) {
    FileHandle fd(::open(AFileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw EDocumentError(ErrnoText("cannot open", AFileName, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw EDocumentError(ErrnoText("cannot read", AFileName, errno));
    if (!S_ISREG(st.st_mode))
        throw EDocumentError("\"" + AFileName.string() + "\" is not a regular file");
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
        data.append(buf, std::size_t(n));
    }
    return data; // closing the file releases the lock
}

void WriteFileAtomically(const std::filesystem::path& AFileName, std::string_view ABytes) {
    std::filesystem::path target = AFileName;
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
        auto resolved = std::filesystem::canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    mode_t mode = 0666; // narrowed by the umask for a new file
    bool keepMode = false;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw EDocumentError("\"" + target.string() + "\" is not a regular file");
        mode = st.st_mode & 07777;
        keepMode = true;
    }

    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::random_device rd;
    std::filesystem::path temp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temp = folder / ("." + target.filename().string() + ".tmp" + std::to_string(rd() % 1000000u));
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (raw < 0 && errno != EEXIST)
            throw EDocumentError(ErrnoText("cannot create a file beside", target, errno));
    }
    if (raw < 0)
        throw EDocumentError("cannot create a temporary file beside \"" + target.string() + "\"");
    FileHandle fd(raw);

    auto fail = [&](const std::string& what) {
        const int err = errno;
        ::close(fd.release());
        ::unlink(temp.c_str());
        throw EDocumentError(ErrnoText(what, target, err));
    };
    if (keepMode && ::fchmod(fd.get(), mode) != 0)
        fail("cannot set the permissions of");
    std::size_t done = 0;
    while (done < ABytes.size()) {
        const ssize_t n = ::write(fd.get(), ABytes.data() + done, ABytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write");
        }
        done += std::size_t(n);
    }
    if (::fsync(fd.get()) != 0)
        fail("cannot write");
    if (::close(fd.release()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw EDocumentError(ErrnoText("cannot write", target, err));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw EDocumentError(ErrnoText("cannot replace", target, err));
    }
    // Make the rename itself durable; a failure here no longer endangers either version.
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

void SaveJsonZipFile(const nlohmann::ordered_json& AObject, const std::filesystem::path& AFileName) {
    WriteFileAtomically(AFileName, ZCompress(WriteJsonText(AObject)));
}

nlohmann::ordered_json LoadJsonZipFile(const std::filesystem::path& AFileName, bool AShared) {
    nlohmann::ordered_json obj = ParseJsonText(ZDecompress(ReadWholeFile(AFileName, AShared)));
    if (!obj.is_object())
        throw EDocumentError("the file does not hold a JSON object");
    LogDebug(WriteJsonText(obj));
    return obj;
}

} // namespace tarn
