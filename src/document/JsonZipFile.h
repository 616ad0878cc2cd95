#pragma once
// Files that hold one zlib stream of a compact JSON text: result documents and the settings file.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "document/ZlibStream.h"

namespace tarn {

// The whole content of a file. Raises EDocumentError naming the reason when it cannot be read, is
// not a regular file, or is larger than AMaxSize bytes (checked before reading, and while reading
// in case it grows). With AShared the file is held under a shared lock while it is read, so a
// cooperating writer waits until the read is over.
std::string ReadWholeFile(const std::filesystem::path& AFileName, bool AShared = false,
                          std::size_t AMaxSize = MaxDocumentTextBytes);

// Replaces the file's content as one step: the bytes go to a new file in the same folder, which is
// flushed to disk and then renamed over the target. When anything fails the previous file is left
// exactly as it was, the partial new file is removed and EDocumentError reports the reason. An
// existing target keeps its permission bits, and one the user may not write is refused although the
// folder would allow replacing it. A symbolic link is followed, not replaced, also when its target
// does not exist yet: that target is then created. An empty name is refused.
void WriteFileAtomically(const std::filesystem::path& AFileName, std::string_view ABytes);

// A file written in pieces and put in place in one step, as WriteFileAtomically does with a whole
// text: the bytes go to a new file beside the target (TempPath), which Commit flushes to disk and
// renames over the target. Until then the previous file is untouched; a failure (EDocumentError, the
// reason and the file named) or destroying the object without Commit removes the new file.
class TAtomicFile {
  public:
    explicit TAtomicFile(const std::filesystem::path& AFileName);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void Write(std::string_view ABytes);
    void Commit();
    // Closes and removes the new file, leaving the target as it was.
    void Discard() noexcept;
    const std::filesystem::path& Target() const { return FTarget; }
    const std::filesystem::path& TempPath() const { return FTemp; }

  private:
    [[noreturn]] void Fail(const std::string& AWhat);

    std::filesystem::path FTarget, FFolder, FTemp;
    int FFd = -1;
    bool FCommitted = false;
};

// Serialises the object as compact 7-bit text, compresses it and writes the file atomically.
void SaveJsonZipFile(const nlohmann::ordered_json& AObject, const std::filesystem::path& AFileName);

// Reads, decompresses and parses a file whose payload must be a JSON object, and traces its text. Raises
// EDocumentError when the file cannot be read, is not a zlib stream, does not hold a JSON object, or exceeds
// MaxDocumentTextBytes as a file or as decompressed text.
nlohmann::ordered_json LoadJsonZipFile(const std::filesystem::path& AFileName, bool AShared = false);

} // namespace tarn
