/*
 * Turns a subcommand's argv into named text values, those texts into checked numbers and curve
 * types, and results back into text or JSON. ParseOptions gathers the values by option name; a
 * command then looks them up through ParsedOptions and hands them to ParseDouble, ParseInt,
 * ParseSeed or ParseCurveType. Input that does not pass is reported by throwing CliError, whose
 * text is ready for PrintError. No state is carried from one call to the next, so the only order
 * to keep is parsing the options before looking them up.
 */
#include "cli/CliCommon.h"

#include <cstdarg>
#include <cstdio>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/QuoteText.h"

namespace tarn::cli {

namespace {

// The letter test keeps "--" alone and "--5" as values, and the size test must come first so that
// arg[2] exists. The cast is needed because isalpha is undefined for negative char values.
bool IsOption(std::string_view arg) {
    return arg.size() > 2 && arg[0] == '-' && arg[1] == '-' &&
           std::isalpha(static_cast<unsigned char>(arg[2]));
}

// The pointer refers into the caller's table and lasts as long as that table; null means an
// unknown name.
const OptionSpec* FindSpec(std::span<const OptionSpec> specs, std::string_view name) {
    for (const auto& s : specs) {
        if (s.Name == name)
            return &s;
    }
    return nullptr;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool ParsedOptions::Has(std::string_view name) const {
    return Values.find(name) != Values.end();
}

// The reference points into Values, so it must not outlive this object. A flag is stored with no
// values, so asking for one here reports it as missing even when it was given.
const std::string& ParsedOptions::Required(std::string_view name) const {
    auto it = Values.find(name);
    if (it == Values.end() || it->second.empty())
        throw CliError("missing --" + std::string(name));
    return it->second.front();
}

const std::vector<std::string>& ParsedOptions::List(std::string_view name) const {
    // One shared empty vector gives an absent option something to return by reference.
    static const std::vector<std::string> empty;
    auto it = Values.find(name);
    return it == Values.end() ? empty : it->second;
}

ParsedOptions ParseOptions(int argc, char** argv, int first, std::span<const OptionSpec> specs) {
    ParsedOptions result;
    int i = first;
    while (i < argc) {
        std::string_view arg = argv[i];
        // Each pass has to begin at an option, because the previous one took all the values it
        // may. In "--rank aic bic" the "bic" ends up here and is refused.
        if (!IsOption(arg))
            throw CliError("unexpected argument " + Quoted(arg));
        std::string_view name = arg.substr(2);
        std::vector<std::string> values;
        bool inlineValue = false;
        // Only the first '=' splits, so "--name=a=b" has the value "a=b". "--name=" gives one
        // empty value, which still counts as a value.
        if (auto eq = name.find('='); eq != std::string_view::npos) {
            values.emplace_back(name.substr(eq + 1));
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const OptionSpec* spec = FindSpec(specs, name);
        if (!spec)
            throw CliError("unknown option --" + QuoteForMessage(name));
        if (result.Has(name))
            throw CliError("--" + std::string(name) + " given twice");
        // Step past the option itself, so that i is at its first possible value in the cases
        // below.
        ++i;
        switch (spec->Kind) {
        case OptionKind::Flag:
            if (inlineValue)
                throw CliError("--" + std::string(name) + " takes no value");
            break;
        case OptionKind::Single:
            if (!inlineValue) {
                // "--seed -5" passes "-5" on as the value, while "--seed --json" is a missing
                // value. A value that itself looks like an option can only be given with '='.
                if (i >= argc || IsOption(argv[i]))
                    throw CliError("--" + std::string(name) + " needs a value");
                values.emplace_back(argv[i++]);
            }
            break;
        case OptionKind::List:
            // An inline value does not end the list: "--name=a b c" collects a, b and c.
            while (i < argc && !IsOption(argv[i]))
                values.emplace_back(argv[i++]);
            if (values.empty())
                throw CliError("--" + std::string(name) + " needs at least one value");
            break;
        }
        result.Values.emplace(std::string(name), std::move(values));
    }
    return result;
}

double ParseDouble(std::string_view text, std::string_view what) {
    std::string_view t = text;
    // from_chars accepts a minus sign but no plus sign, so one leading '+' is dropped by hand.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    const std::string quoted = "'" + QuoteForMessage(text) + "'";
    // The order of the tests picks the message: "1e999" is out of range, "inf" parses but is not
    // finite, and "12x" stops before the x and is not a number. Comparing end with the end of the
    // text is what refuses trailing characters.
    if (!t.empty() && ec == std::errc::result_out_of_range && end == t.data() + t.size())
        throw CliError(std::string(what) + ": " + quoted + " is out of the range of numbers");
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size() && !std::isfinite(value))
        throw CliError(std::string(what) + ": " + quoted + " is not a finite number");
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw CliError(std::string(what) + ": " + quoted + " is not a number");
    return value;
}

// The result is a view into s and owns nothing. For " ab " the first and last kept positions are 1
// and 2, giving a length of 2.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string Quoted(std::string_view text) {
    return "'" + QuoteForMessage(text) + "'";
}

std::string Escaped(std::string_view text) {
    return QuoteForMessage(text, 200);
}

// Works as ParseDouble does, within the range of int; "3.5" stops at the point and is refused as
// not whole.
int ParseInt(std::string_view text, std::string_view what) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (!t.empty() && ec == std::errc::result_out_of_range && end == t.data() + t.size())
        throw CliError(std::string(what) + ": '" + QuoteForMessage(text) + "' is out of range");
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw CliError(std::string(what) + ": '" + QuoteForMessage(text) + "' is not a whole number");
    return value;
}

std::uint64_t ParseSeed(std::string_view text) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The first character has to be a digit before a range error is considered. So
    // 18446744073709551616, one past the largest, is out of range, while "-1" is not a whole
    // number.
    const bool digits = !t.empty() && std::isdigit(static_cast<unsigned char>(t.front()));
    if (digits && ec == std::errc::result_out_of_range && end == t.data() + t.size())
        throw CliError("--seed: " + Quoted(text) + " is out of range (a seed is a whole number from 0 to " +
                       std::to_string(UINT64_MAX) + ")");
    if (!digits || ec != std::errc() || end != t.data() + t.size())
        throw CliError("--seed: " + Quoted(text) + " is not a whole number (0 to " +
                       std::to_string(UINT64_MAX) + ")");
    return value;
}

// Lower-casing comes before the prefix test, so "mltP3" becomes "mltp3" and then "p3". An
// identifier without the prefix is returned whole.
std::string CurveTypeShortName(TMatchLineType type) {
    std::string id = Lower(MatchLineTypeToStr(type));
    return id.starts_with("mlt") ? id.substr(3) : id;
}

bool EnglishLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides and ends the search: LC_ALL=C with LANG=zh_CN reads
        // English.
        if (value && *value)
            return !std::string_view(value).starts_with("zh");
    }
    return true;
}

std::string CurveTypeDisplayName(TMatchLineType type) {
    return EnglishLocale() ? MatchLineTypeEnglishText(type) : MatchLineTypeDisplayText(type);
}

std::vector<TMatchLineType> AllCurveTypes() {
    std::vector<TMatchLineType> types;
    // Relies on the enumeration running from 0 to MatchLineTypeCount - 1 without gaps.
    for (int t = 0; t < MatchLineTypeCount; ++t)
        types.push_back(static_cast<TMatchLineType>(t));
    return types;
}

TMatchLineType ParseCurveType(std::string_view text) {
    // A negative ordinal means the text is no identifier, and the short names are tried next. The
    // list for the error message grows during that search, so it is complete only when nothing
    // matched.
    const int ordinal = StrToMatchLineType(text);
    if (ordinal >= 0)
        return static_cast<TMatchLineType>(ordinal);
    const std::string lower = Lower(text);
    std::string known;
    for (const TMatchLineType type : AllCurveTypes()) {
        if (lower == CurveTypeShortName(type))
            return type;
        known += CurveTypeShortName(type) + ", ";
    }
    throw CliError("unknown curve type '" + std::string(text) + "' (" + known +
                   "or an identifier such as mltP3)");
}

std::string FormatFixed(double value, int decimals) {
    // Beyond 1e15 the decimals are noise and a fixed text of a huge value runs to hundreds of digits.
    if (std::isfinite(value) && std::fabs(value) >= 1e15)
        return FormatGeneral(value, 10);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    // Rounding can leave a minus sign on a zero: -0.001 with two decimals prints "-0.00" and
    // becomes "0.00". The search starts after the sign, so "-0.01" finds its 1 and keeps it.
    if (s == "-0" || (s.starts_with("-0.") && s.find_first_not_of("0.", 1) == std::string::npos))
        s.erase(0, 1);
    return s;
}

std::string FormatGeneral(double value, int digits) {
    if (value == 0)
        value = 0; // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    return buf;
}

nlohmann::ordered_json JsonNumber(double value) {
    if (!std::isfinite(value))
        return nullptr;
    return value;
}

std::string JsonText(const nlohmann::ordered_json& value, int indent) {
    // Text the program did not write itself (labels, titles) is UTF-8 by the time it gets here; should a
    // stray invalid byte slip through, it is replaced rather than aborting the output.
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Formats twice, first to measure and then to write. The first pass uses up args, so the second
// needs the copy made beforehand. A formatting error gives a negative size and an empty string.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    // The extra byte is the terminating zero, which lands on the string's own terminator.
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// Looks through all the arguments without parsing them, so --help works even beside arguments that
// ParseOptions would refuse.
bool PrintedUsage(int argc, char** argv, std::string_view usage) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            std::cout << usage;
            return true;
        }
    return false;
}

void PrintError(std::string_view command, std::string_view message) {
    std::cerr << "tarn-cli " << command << ": " << message << '\n';
}

} // namespace tarn::cli
