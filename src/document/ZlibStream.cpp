/*
 * Turns text into a zlib stream and back, all in memory, raising EDocumentError on failure.
 * Compression makes one call into a buffer sized for the worst case; decompression cannot know the
 * size of its result, so it loops over a fixed chunk and measures the growing text against the
 * caller's limit.
 */
#include "document/ZlibStream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "document/DocumentError.h"

namespace tarn {

std::string ByteLimitText(std::size_t ABytes) {
    constexpr std::size_t MiB = std::size_t(1) << 20;
    if (ABytes >= MiB && ABytes % MiB == 0)
        return std::to_string(ABytes / MiB) + " MiB";
    return std::to_string(ABytes) + " bytes";
}

std::string ZCompress(std::string_view AData) {
    if (AData.size() > UINT_MAX / 2)
        throw EDocumentError("the text is too long to compress");
    // `size` goes in as the buffer's capacity and comes back as the bytes written, to which the
    // resize below cuts the text.
    uLongf size = compressBound(uLong(AData.size()));
    std::string out(size, '\0');
    const int rc =
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(AData.data()),
                  uLong(AData.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw EDocumentError("compression failed");
    out.resize(size);
    return out;
}

std::string ZDecompress(std::string_view AStream, std::size_t AMaxSize) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw EDocumentError("decompression could not start");
    // Releases zlib's state on every way out, including the throws in the loop; set up only after
    // inflateInit succeeded.
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};

    std::string out;
    char chunk[16384];
    std::size_t consumed = 0; // input handed to zlib so far
    int rc;
    do {
        if (zs.avail_in == 0 && consumed < AStream.size()) {
            // zlib counts its input in a uInt, so a longer stream is handed over in pieces.
            const std::size_t n = std::min<std::size_t>(AStream.size() - consumed, UINT_MAX);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AStream.data() + consumed));
            zs.avail_in = uInt(n);
            consumed += n;
        }
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Z_BUF_ERROR with fresh output space: the input ran out before the stream ended.
            throw EDocumentError(rc == Z_BUF_ERROR ? "the compressed data end too early"
                                                   : "the data are not a valid zlib stream");
        }
        const std::size_t produced = sizeof chunk - zs.avail_out;
        // Checked chunk by chunk, so a stream that would inflate to gigabytes stops here.
        if (produced > AMaxSize - out.size())
            throw EDocumentError("the decompressed text is larger than " + ByteLimitText(AMaxSize) +
                                 ", the most a document or settings file may hold");
        out.append(chunk, produced);
    } while (rc != Z_STREAM_END);
    return out;
}

} // namespace tarn
