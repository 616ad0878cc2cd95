#pragma once
// Argument parsing, number parsing and output helpers shared by every tarn-cli subcommand.
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "statistics/MathLib.h"

namespace tarn::cli {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // a computation failed (the rest of the output is still valid)
inline constexpr int kExitUsage = 2;  // bad arguments; nothing was computed

// Bad command-line arguments. The message is one line, without the program name.
class CliError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How an option takes values: a flag takes none, a single option exactly one, a list option one or
// more (every following argument up to the next option).
enum class OptionKind { Flag, Single, List };

struct OptionSpec {
    std::string_view Name; // without the leading "--"
    OptionKind Kind;
};

// The options of one command line, by name. Values are kept as text; parse them with the helpers
// below so errors name the option.
class ParsedOptions {
  public:
    bool Has(std::string_view name) const;
    // The value of a single option; throws CliError "missing --name" when absent.
    const std::string& Required(std::string_view name) const;
    // The values of a list option (empty when absent).
    const std::vector<std::string>& List(std::string_view name) const;

    std::map<std::string, std::vector<std::string>, std::less<>> Values;
};

// Reads "--name value", "--name=value", "--name v1 v2 ..." and "--flag" from argv[first] on. An
// argument that starts with "--" followed by a letter is an option; anything else ("-5", "1e-3") is a
// value. Throws CliError on an unknown option, a missing value, a repeated option or a stray value.
ParsedOptions ParseOptions(int argc, char** argv, int first, std::span<const OptionSpec> specs);

// Strict number parsing: the whole text must be a finite decimal number (no "nan", "inf", no
// trailing characters). `what` names the option in the error, e.g. "--ex".
double ParseDouble(std::string_view text, std::string_view what);
int ParseInt(std::string_view text, std::string_view what);
// A --seed: a whole number from 0 to 2^64 - 1 in decimal digits. A larger one is refused rather than
// taken as the largest, which would repeat another seed's run without a word.
std::uint64_t ParseSeed(std::string_view text);

// The text without the blanks (spaces, tabs, line ends) around it.
std::string_view Trim(std::string_view s);
// A text from the user or a file, in single quotes, as messages show it (QuoteForMessage).
std::string Quoted(std::string_view text);
// A file name, label or station name as messages and tables show it: escaped (QuoteForMessage, up
// to 200 characters) and unquoted, so that "name:line:" stays readable while the text cannot act on a
// terminal.
std::string Escaped(std::string_view text);

// Every curve type, in the order of the type enumeration.
std::vector<TMatchLineType> AllCurveTypes();
// The short name of a type: its identifier without "mlt", in lower case ("p3", "lognormal", "gumbel").
std::string CurveTypeShortName(TMatchLineType type);
// A curve type: the identifier in any letter case ("mltP3", "MLTP3") or a short name (normal,
// lognormal, p3, logp3, gumbel, ...; any case).
TMatchLineType ParseCurveType(std::string_view text);

// Whether the user reads English: the messages locale by the POSIX precedence (LC_ALL, then
// LC_MESSAGES, then LANG; the first one set and not empty) is anything but Chinese ("zh..."). An unset
// locale, "C" and "POSIX" read English. The messages of tarn-cli are English whatever the locale; only
// the display names of the curve types have a Chinese form.
bool EnglishLocale();
// The display name of a curve type in the user's language: "P-III distribution" or "P-Ⅲ型分布".
std::string CurveTypeDisplayName(TMatchLineType type);

// Fixed-point text with the given number of decimals ("2511.2794").
std::string FormatFixed(double value, int decimals);
// Shortest general text of up to `digits` significant digits ("0.01", "1e-05").
std::string FormatGeneral(double value, int digits);

// A JSON number, or null when the value is not finite (JSON has no NaN or infinity).
nlohmann::ordered_json JsonNumber(double value);
// JSON text with every double written to full (round-trip) precision, followed by a newline.
std::string JsonText(const nlohmann::ordered_json& value, int indent = 2);

// printf's formatting into a string, for the commands' printing to a stream.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints the command's usage on standard output when --help is among its arguments (argv[0] is the
// command), and says whether it did.
bool PrintedUsage(int argc, char** argv, std::string_view usage);

// Prints "tarn-cli <command>: <message>" on stderr.
void PrintError(std::string_view command, std::string_view message);

} // namespace tarn::cli
