// libFuzzer target for the JSON text reader on its own: the decompressed payload of a document or
// of the settings file, with no zlib framing in the way, so mutations reach the parser directly and
// inputs can be long (run it with a large -max_len to find slow or memory-hungry texts).
//
// What the reader promises, checked for every input:
//   - it refuses a text only with EDocumentError; any other exception escapes and is a finding;
//   - it accepts exactly the texts the library's own parser accepts, apart from its limits (nesting
//     and number of values), and builds the same value, repeated keys included;
//   - what it read can be written, and writing what was read back gives the same text.
// Build and run: scripts/fuzz-json-text.sh (see fuzz/README.md).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/DocumentError.h"
#include "document/JsonText.h"

using namespace tarn;
using json = nlohmann::ordered_json;

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "fuzz_json_text: %s\n", what);
    std::abort();
}

// The payload as the reader sees it: every byte one ISO-8859-1 character.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string utf8;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8 += c;
        } else {
            utf8 += char(0xC0 | (b >> 6));
            utf8 += char(0x80 | (b & 0x3F));
        }
    }
    return utf8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const json reference = json::parse(Latin1ToUtf8(bytes), nullptr, /*allow_exceptions=*/false);

    json value;
    try {
        value = ParseJsonText(bytes);
    } catch (const EDocumentError& e) {
        const std::string_view why = e.what();
        const bool limit = why.starts_with("the text nests deeper") || why.starts_with("the text holds more");
        if (!limit && !reference.is_discarded())
            Finding("a text the library's parser accepts is refused");
        return 0;
    }
    if (reference.is_discarded())
        Finding("a text the library's parser refuses is accepted");
    if (value != reference)
        Finding("the value read differs from the library parser's");

    const std::string written = WriteJsonText(value);
    json reread;
    try {
        reread = ParseJsonText(written);
    } catch (const EDocumentError&) {
        Finding("a written text cannot be read back");
    }
    if (WriteJsonText(reread) != written)
        Finding("reading a written text back does not give the same text");
    return 0;
}
