#include "document/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "document/DocumentError.h"

namespace tarn {

namespace {

using json = nlohmann::ordered_json;

constexpr int MaxJsonDepth = 256;

void AppendHex4(std::string& out, unsigned unit) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(unit >> shift) & 0xF];
}

void AppendCodePoint(std::string& out, std::uint32_t cp) {
    switch (cp) {
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '/': out += "\\/"; return;
    default: break;
    }
    if (cp < 0x20 || (cp > 0x7F && cp < 0x10000)) {
        AppendHex4(out, cp);
    } else if (cp >= 0x10000) {
        cp -= 0x10000;
        AppendHex4(out, 0xD800 + (cp >> 10));
        AppendHex4(out, 0xDC00 + (cp & 0x3FF));
    } else {
        out += char(cp);
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when none starts there.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    std::uint32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

void AppendString(std::string& out, std::string_view s) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t cp;
        std::size_t len = DecodeUtf8(s, i, cp);
        if (len == 0) {
            cp = static_cast<unsigned char>(s[i]);
            len = 1;
        }
        AppendCodePoint(out, cp);
        i += len;
    }
    out += '"';
}

void AppendValue(std::string& out, const json& v) {
    switch (v.type()) {
    case json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            AppendString(out, it.key());
            out += ':';
            AppendValue(out, it.value());
        }
        out += '}';
        break;
    }
    case json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (!first)
                out += ',';
            first = false;
            AppendValue(out, e);
        }
        out += ']';
        break;
    }
    case json::value_t::string: AppendString(out, v.get_ref<const std::string&>()); break;
    case json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    case json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case json::value_t::number_float: out += FormatJsonReal(v.get<double>()); break;
    case json::value_t::null:
    case json::value_t::binary:
    case json::value_t::discarded: out += "null"; break;
    }
}

} // namespace

std::string FormatJsonReal(double AValue) {
    if (!std::isfinite(AValue))
        throw EDocumentError("a real that is not finite cannot be written");
    if (AValue == 0.0)
        return "0";
    // 15 significant digits, d.dddddddddddddde[+-]x
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific, 14);
    if (ec != std::errc())
        throw EDocumentError("a real could not be formatted");
    std::string_view text(buf, std::size_t(end - buf));
    std::string out;
    std::size_t pos = 0;
    if (text[0] == '-') {
        out += '-';
        pos = 1;
    }
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (std::size_t i = pos; i < ePos; ++i)
        if (text[i] != '.')
            digits += text[i];
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exp10 = 0;
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+' ? 1 : 0), text.data() + text.size(), exp10);
    // exponent of the form 0.d1d2... x 10^e
    const int e = exp10 + 1;
    const int n = int(digits.size());
    if (e > 15 || e < -3) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exp10);
        return out;
    }
    if (e <= 0) {
        out += "0.";
        out.append(std::size_t(-e), '0');
        out += digits;
    } else if (e >= n) {
        out += digits;
        out.append(std::size_t(e - n), '0');
    } else {
        out.append(digits, 0, std::size_t(e));
        out += '.';
        out.append(digits, std::size_t(e), std::string::npos);
    }
    return out;
}

std::string WriteJsonText(const json& AValue) {
    std::string out;
    AppendValue(out, AValue);
    return out;
}

json ParseJsonText(std::string_view ABytes) {
    std::string utf8;
    utf8.reserve(ABytes.size());
    for (char c : ABytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8 += c;
        } else {
            utf8 += char(0xC0 | (b >> 6));
            utf8 += char(0x80 | (b & 0x3F));
        }
    }
    // Nothing we write nests deeper than a few levels; a limit keeps the recursive writer (a settings
    // file is written back as it was read) far from the end of the stack.
    const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t, json&) {
        if (depth > MaxJsonDepth)
            throw EDocumentError("the text nests deeper than " + std::to_string(MaxJsonDepth) + " levels");
        return true;
    };
    try {
        return json::parse(utf8, limitDepth);
    } catch (const json::exception& e) {
        throw EDocumentError(std::string("the text is not valid JSON: ") + e.what());
    }
}

} // namespace tarn
