#pragma once
// Text from files and command lines, made safe to repeat in a message or on a terminal: a value
// can be megabytes long, hold a NUL that would cut a C string short, or carry escape sequences that
// a terminal obeys (clearing the screen, retitling the window, reordering the line).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Utf8.h"

namespace tarn {

namespace quote_text_detail {

// Characters a terminal acts on instead of showing: C0 and C1 controls, DEL, and the bidirectional
// embeddings, overrides and isolates that make a line read differently from what it holds.
inline bool IsUnsafeCodePoint(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

inline void AppendHex(std::string& out, std::uint32_t value, int digits) {
    static const char hex[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xF];
}

} // namespace quote_text_detail

// The text as it may appear inside a message: at most AMaxChars characters (code points; a byte that
// is not UTF-8 counts as one), then "…" when there was more; the cut never splits a UTF-8 sequence.
// Backslashes are doubled; tab, line feed and carriage return read \t \n \r; other control
// characters (NUL included), bidirectional controls and bytes that are not UTF-8 read \xHH or \uHHHH.
// Everything else, Chinese text included, is kept as it is. The caller adds its own quotation marks.
// Pass std::string_view::npos as AMaxChars to escape without cutting.
inline std::string QuoteForMessage(std::string_view AText, std::size_t AMaxChars = 60) {
    using namespace quote_text_detail;
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < AText.size(); ++chars) {
        if (chars == AMaxChars) {
            out += "\xE2\x80\xA6"; // …
            break;
        }
        std::uint32_t cp = 0;
        const std::size_t len = DecodeUtf8(AText, i, cp);
        if (len == 0) {
            out += "\\x";
            AppendHex(out, static_cast<unsigned char>(AText[i]), 2);
            i += 1;
            continue;
        }
        if (cp == '\\') {
            out += "\\\\";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp < 0x80 && IsUnsafeCodePoint(cp)) {
            out += "\\x";
            AppendHex(out, cp, 2);
        } else if (IsUnsafeCodePoint(cp)) {
            out += "\\u";
            AppendHex(out, cp, 4);
        } else {
            out.append(AText.substr(i, len));
        }
        i += len;
    }
    return out;
}

} // namespace tarn
