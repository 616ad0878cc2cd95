#include "document/ZlibStream.h"

#include <zlib.h>

#include <climits>

#include "document/DocumentError.h"

namespace tarn {

std::string ZCompress(std::string_view AData) {
    if (AData.size() > UINT_MAX / 2)
        throw EDocumentError("the text is too long to compress");
    uLongf size = compressBound(uLong(AData.size()));
    std::string out(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(AData.data()), uLong(AData.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw EDocumentError("compression failed");
    out.resize(size);
    return out;
}

std::string ZDecompress(std::string_view AStream) {
    if (AStream.size() > UINT_MAX)
        throw EDocumentError("the file is too large");
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw EDocumentError("decompression could not start");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AStream.data()));
    zs.avail_in = uInt(AStream.size());
    std::string out;
    char chunk[16384];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Z_BUF_ERROR with fresh output space: the input ran out before the stream ended.
            inflateEnd(&zs);
            throw EDocumentError(rc == Z_BUF_ERROR ? "the compressed data end too early"
                                                   : "the data are not a valid zlib stream");
        }
        out.append(chunk, sizeof chunk - zs.avail_out);
    } while (rc != Z_STREAM_END);
    inflateEnd(&zs);
    return out;
}

} // namespace tarn
