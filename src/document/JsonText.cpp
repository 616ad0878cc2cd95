#include "document/JsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/QuoteText.h"
#include "document/DocumentError.h"

#include "base/Utf8.h"

namespace tarn {

namespace {

using json = nlohmann::ordered_json;

void AppendHex4(std::string& out, unsigned unit) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(unit >> shift) & 0xF];
}

void AppendCodePoint(std::string& out, std::uint32_t cp) {
    switch (cp) {
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '/':
        out += "\\/";
        return;
    default:
        break;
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

void AppendValue(std::string& out, const json& v, int depth) {
    // Values built in memory (an add-in answer taken into the settings) have not passed the reader's
    // check; the same limit keeps this recursion off the end of the stack for them too.
    if (depth >= MaxJsonDepth && (v.is_object() || v.is_array()))
        throw EDocumentError("the value nests deeper than " + std::to_string(MaxJsonDepth) + " levels");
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
            AppendValue(out, it.value(), depth + 1);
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
            AppendValue(out, e, depth + 1);
        }
        out += ']';
        break;
    }
    case json::value_t::string:
        AppendString(out, v.get_ref<const std::string&>());
        break;
    case json::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        break;
    case json::value_t::number_integer:
        out += std::to_string(v.get<std::int64_t>());
        break;
    case json::value_t::number_unsigned:
        out += std::to_string(v.get<std::uint64_t>());
        break;
    case json::value_t::number_float:
        out += FormatJsonReal(v.get<double>());
        break;
    case json::value_t::null:
    case json::value_t::binary:
    case json::value_t::discarded:
        out += "null";
        break;
    }
}

// The parser's message quotes the token it stopped at, which can be a string of any length with any
// bytes in it; the reason we pass on quotes at most its start, escaped.
std::string ShortParseMessage(std::string_view what) {
    constexpr std::string_view lastRead = "last read: '";
    const std::size_t at = what.find(lastRead);
    if (at == std::string_view::npos)
        return QuoteForMessage(what, 300);
    std::string_view token = what.substr(at + lastRead.size());
    if (!token.empty() && token.back() == '\'')
        token.remove_suffix(1);
    return QuoteForMessage(what.substr(0, at + lastRead.size()), 300) + QuoteForMessage(token) + "'";
}

// Builds the value from the parser's events. The parser's own builder is not used because it makes
// reading a hostile text slow: with a callback (the easy way to limit nesting) it walks the whole
// enclosing container each time an object closes, and without one it looks up every key by a linear
// search through the keys before it, so one object with a million keys, or an array of a million
// objects, took minutes. Here both cost linear time. A repeated key keeps its first place and takes
// the last value, as the parser's own builder does.
class TJsonBuilder {
  public:
    TJsonBuilder(std::size_t AMaxValues, std::size_t AMaxMemory)
        : FMaxValues(AMaxValues), FMaxMemory(AMaxMemory) {}

    using string_t = json::string_t;
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using binary_t = json::binary_t;

    json Result() { return std::move(FRoot); }

    bool null() { return Put(nullptr), true; }
    bool boolean(bool v) { return Put(v), true; }
    bool number_integer(number_integer_t v) { return Put(v), true; }
    bool number_unsigned(number_unsigned_t v) { return Put(v), true; }
    bool number_float(number_float_t v, const string_t&) { return Put(v), true; }
    bool string(string_t& v) { return Take(StringCost(v.size())), Put(std::move(v)), true; }
    bool binary(binary_t& v) { return Put(json::binary(std::move(v))), true; }

    bool start_object(std::size_t) { return Take(kContainerCost), Open(json::object()), true; }
    bool start_array(std::size_t) { return Take(kContainerCost), Open(json::array()), true; }
    bool end_object() { return Close(), true; }
    bool end_array() { return Close(), true; }

    bool key(string_t& k) {
        Open_& top = FOpen.back();
        // The members as the list they are: the object's own [] and insertion look a key up.
        auto& members = static_cast<json::object_t::Container&>(*top.Value->get_ptr<json::object_t*>());
        // Small objects (every object we write) are searched; a large one gets an index.
        std::size_t at = members.size();
        if (top.Index.empty()) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == k) {
                    at = i;
                    break;
                }
            if (at == members.size() && members.size() >= 16)
                for (std::size_t i = 0; i < members.size(); ++i)
                    top.Index.emplace(members[i].first, i);
        } else if (auto it = top.Index.find(k); it != top.Index.end()) {
            at = it->second;
        }
        if (at == members.size()) {
            // A member is a key and a value side by side; the value's own slot is counted by Put.
            Take(sizeof(std::string) + (k.size() > 15 ? k.size() + 1 + 16 : 0));
            if (!top.Index.empty())
                top.Index.emplace(k, at);
            members.emplace_back(std::move(k), nullptr);
        }
        FPending = &members[at].second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        throw EDocumentError("the text is not valid JSON: " + ShortParseMessage(e.what()));
    }

  private:
    struct Open_ {
        json* Value;
        std::unordered_map<std::string, std::size_t> Index; // key -> member, for large objects
    };

    // Where the next value goes: the root, the end of the open array, or the member of the last key.
    json* Put(json&& v) {
        // Memory follows the number of values more than the length of the text ("{}," is three
        // bytes, its object dozens), so this is what bounds it.
        if (++FValues > FMaxValues)
            throw EDocumentError("the text holds more than " + std::to_string(FMaxValues) +
                                 " values, the most a document or settings file may hold");
        Take(kSlotCost);
        if (FOpen.empty()) {
            FRoot = std::move(v);
            return &FRoot;
        }
        json& parent = *FOpen.back().Value;
        if (parent.is_array()) {
            auto& items = *parent.get_ptr<json::array_t*>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *FPending = std::move(v);
        return FPending;
    }

    // A container stays where it was put while it is open: values only ever go into the innermost
    // open container, so its parent does not grow and the pointer stays valid.
    void Open(json&& container) {
        if (FOpen.size() >= std::size_t(MaxJsonDepth))
            throw EDocumentError("the text nests deeper than " + std::to_string(MaxJsonDepth) + " levels");
        FOpen.push_back({Put(std::move(container)), {}});
    }
    void Close() { FOpen.pop_back(); }

    // What the values take in memory, roughly as the library lays them out: a slot of 16 bytes for
    // every value (half as much again for the spare room of growing arrays), a string object on the
    // heap for every text and a block for one longer than the string's own buffer, a vector for
    // every container.
    static constexpr std::size_t kSlotCost = sizeof(json) * 3 / 2;
    static constexpr std::size_t kContainerCost = sizeof(std::vector<json>) + 16;
    static std::size_t StringCost(std::size_t length) {
        return sizeof(std::string) + 16 + (length > 15 ? length + 1 + 16 : 0);
    }
    void Take(std::size_t bytes) {
        FMemory += bytes;
        if (FMemory > FMaxMemory)
            throw EDocumentError("the text would take more than " + std::to_string(FMaxMemory >> 20) +
                                 " MiB in memory, more than " + std::to_string(JsonMemoryPerTextByte) +
                                 " times its length; it is not a document this program wrote");
    }

    const std::size_t FMaxValues;
    const std::size_t FMaxMemory;
    std::size_t FValues = 0;
    std::size_t FMemory = 0;
    json FRoot;
    std::vector<Open_> FOpen;
    json* FPending = nullptr;
};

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
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exp10);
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
    AppendValue(out, AValue, 0);
    return out;
}

json ParseJsonText(std::string_view ABytes, std::size_t AMaxValues) {
    const std::size_t budget = std::max(MinJsonMemoryBudget, JsonMemoryPerTextByte * ABytes.size());
    TJsonBuilder builder(AMaxValues, budget);
    // Everything this program writes is 7-bit text and parses as it is; only older files with raw
    // 8-bit bytes need the copy that turns each byte into its character.
    bool ascii = true;
    for (char c : ABytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        json::sax_parse(ABytes.begin(), ABytes.end(), &builder);
        return builder.Result();
    }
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
    // Nothing we write nests deeper than a few levels; the builder's limit keeps the recursive writer
    // (a settings file is written back as it was read) far from the end of the stack.
    json::sax_parse(utf8, &builder);
    return builder.Result();
}

} // namespace tarn
