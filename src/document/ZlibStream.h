#pragma once
// Documents and the settings file are each one zlib stream (RFC 1950) and nothing else.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

// The most text a document or the settings file may decompress to, and the largest such file read.
// A million observed points make about 50 MB of text, real documents a few kilobytes; the limit only
// stops a small damaged or hostile file from inflating to gigabytes (a zlib stream can grow a
// thousandfold), so reading any file costs bounded time and memory.
constexpr std::size_t MaxDocumentTextBytes = std::size_t(128) << 20;

// "128 MiB", or "1000 bytes" for a limit that is no whole number of MiB.
std::string ByteLimitText(std::size_t ABytes);

// The zlib stream of the whole text at the default compression level.
std::string ZCompress(std::string_view AData);
// The decompressed content of a zlib stream; bytes after the end of the stream are ignored. Raises
// EDocumentError when the data are not a complete, valid stream, or as soon as the content grows
// beyond AMaxSize bytes (the message names the limit).
std::string ZDecompress(std::string_view AStream, std::size_t AMaxSize = MaxDocumentTextBytes);

} // namespace tarn
