#pragma once
// Documents and the settings file are each one zlib stream (RFC 1950) and nothing else.
#include <string>
#include <string_view>

namespace tarn {

// The zlib stream of the whole text at the default compression level.
std::string ZCompress(std::string_view AData);
// The decompressed content of a zlib stream; bytes after the end of the stream are ignored. Raises
// EDocumentError when the data are not a complete, valid stream.
std::string ZDecompress(std::string_view AStream);

} // namespace tarn
