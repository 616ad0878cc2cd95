// libFuzzer target for the result-document reader: the bytes of a file as OpenFile reads them
// (zlib stream -> ISO-8859-1 text -> JSON -> chart content).
//
// Beyond "no crash, no undefined behaviour", it checks what the reader promises:
//   - the only ways to refuse a document are EDocumentError and EMathError; any other exception
//     (out-of-range access, a JSON type error) escapes and is reported as a finding;
//   - every curve refers to nothing or to an observed series of the same content;
//   - saving what was read works, and reading that saved text gives the same text again.
//
// The inputs are compressed, so a custom mutator mutates the decompressed text and compresses it
// again; now and then it mutates the raw bytes instead, to reach the framing errors.
// Build and run: scripts/fuzz-documents.sh
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/MathError.h"
#include "document/DocumentError.h"
#include "document/JsonText.h"
#include "document/ResultDocument.h"
#include "document/ZlibStream.h"

using namespace tarn;

extern "C" size_t LLVMFuzzerMutate(uint8_t* Data, size_t Size, size_t MaxSize);

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "fuzz_documents: %s\n", what);
    std::abort();
}

// A frequency that the 15-digit text rounds onto 0 or 1 cannot be read back; that is the text
// format's limit, not a reader fault.
bool HasFrequencyAtTheTextLimit(const TTarnChartContent& c) {
    for (auto* s : c.SourceSeries())
        for (double p : s->PValues()) {
            const std::string t = FormatJsonReal(p);
            if (t == "1" || t == "0")
                return true;
        }
    return false;
}

void CheckContent(const TTarnChartContent& c) {
    if (c.SeriesCount() == 0 || c.Series(0)->Kind() != TSeriesKind::AxisLabels)
        Finding("the axis-label series is not at position 0");
    for (auto* curve : c.MatchLineSeries()) {
        auto* ref = curve->RefSourcePointSeries();
        if (ref && (c.IndexOf(ref) <= 0 || ref->Kind() != TSeriesKind::SourcePoints))
            Finding("a curve refers to something that is not an observed series of the content");
    }
    for (auto* s : c.SourceSeries())
        if (s->PValues().size() != s->Count() || s->WValues().size() != s->Count() ||
            s->ExtreamGroupValues().size() != s->Count())
            Finding("per-point lists of an observed series differ in length");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::ordered_json doc;
    try {
        doc = ParseJsonText(ZDecompress(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const EDocumentError&) {
        return 0;
    }
    if (!doc.is_object())
        return 0;

    TTarnChartContent content;
    try {
        if (!ReadDocument(doc, content))
            return 0;
    } catch (const EDocumentError&) {
        return 0;
    } catch (const EMathError&) {
        return 0;
    }
    CheckContent(content);

    const std::string saved = WriteJsonText(BuildDocument(content));
    TTarnChartContent reread;
    try {
        if (!ReadDocument(ParseJsonText(saved), reread))
            Finding("a saved document has an unknown version");
    } catch (const EMathError&) {
        return 0; // curve parameters rounded to 15 digits can cross the edge of a curve's domain
    } catch (const EDocumentError&) {
        if (HasFrequencyAtTheTextLimit(content))
            return 0;
        Finding("a saved document cannot be read back");
    }
    CheckContent(reread);
    if (WriteJsonText(BuildDocument(reread)) != saved)
        Finding("reading a saved document back does not give the same document");
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    if (seed % 8 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::string text;
    try {
        text = ZDecompress(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const EDocumentError&) {
        text.assign(reinterpret_cast<const char*>(data), size);
    }
    // JSON text compresses well, so the text may grow beyond the size limit of the stream.
    const size_t textMax = std::max<size_t>(maxSize * 4, text.size() + 64);
    const size_t length = text.size();
    text.resize(textMax);
    text.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(text.data()), length, textMax));
    const std::string stream = ZCompress(text);
    if (stream.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, stream.data(), stream.size());
    return stream.size();
}
