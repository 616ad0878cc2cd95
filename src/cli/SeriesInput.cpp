#include "cli/SeriesInput.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include <iconv.h>

#include "base/QuoteText.h"
#include "base/Utf8.h"

namespace tarn::cli {

namespace {

bool IsOptionText(std::string_view arg) {
    return arg.size() > 2 && arg[0] == '-' && arg[1] == '-' &&
           std::isalpha(static_cast<unsigned char>(arg[2]));
}

// Spreadsheets on Chinese systems save CSV in the legacy GB18030 (GBK) encoding; everything inside the
// program is UTF-8, so such a file is converted on reading and its labels survive.
std::string Gb18030ToUtf8(const std::string& file, std::string_view text) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw CliError("cannot read " + Quoted(file) +
                       ": it is not UTF-8 text and GB18030 conversion is unavailable");
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                const std::size_t used = static_cast<std::size_t>(dst - out.data());
                out.resize(out.size() * 2);
                dst = out.data() + used;
                outLeft = out.size() - used;
                continue;
            }
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok)
        throw CliError(Quoted(file) + " is neither UTF-8 nor GB18030 text (unreadable bytes at offset " +
                       std::to_string(text.size() - inLeft) + ")");
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return out;
}

// One CSV line split into fields without their surrounding blanks. A field that starts with a double
// quote runs to the closing quote (a doubled quote inside stands for one), so it may hold commas.
// Fields are separated by commas, or by tabs in a line that has tabs and no comma outside quotes.
std::vector<std::string> SplitFields(std::string_view line) {
    auto hasUnquoted = [&](char c) {
        bool inQuotes = false;
        for (char ch : line) {
            if (ch == '"')
                inQuotes = !inQuotes;
            else if (ch == c && !inQuotes)
                return true;
        }
        return false;
    };
    const char sep = !hasUnquoted(',') && hasUnquoted('\t') ? '\t' : ',';
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && line[i] != sep && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (; i < line.size(); ++i) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += line[i];
                }
            }
            const auto next = line.find(sep, i);
            field += std::string(
                Trim(line.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i)));
            i = next;
        } else {
            const auto next = line.find(sep, i);
            field = std::string(
                Trim(line.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i)));
            i = next;
        }
        fields.push_back(std::move(field));
        if (i == std::string_view::npos)
            break;
        ++i;
    }
    return fields;
}

// A field that looks like a number: an optional sign, then a digit, a point and a digit, or inf/nan.
// A first line is a header only when none of its fields does, so a typo in the first value ("6OO")
// is refused instead of being dropped as a header.
bool LooksNumeric(std::string_view f) {
    if (!f.empty() && (f.front() == '+' || f.front() == '-'))
        f.remove_prefix(1);
    if (f.empty())
        return false;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (digit(f.front()) || (f.size() >= 2 && f[0] == '.' && digit(f[1])))
        return true;
    std::string lower;
    for (char c : f.substr(0, 3))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "inf" || lower == "nan";
}

// The value of a field, or why it is not a number (an empty text when it is one).
std::string ValueProblem(const std::string& text, double& v) {
    if (text.empty())
        return "the value is missing";
    std::string_view t = text;
    if (t.front() == '+')
        t.remove_prefix(1);
    v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc::result_out_of_range && end == t.data() + t.size())
        return Quoted(text) + " is out of the range of numbers (magnitudes up to 1.8e308 can be read)";
    if (ec == std::errc() && end == t.data() + t.size()) {
        if (!std::isfinite(v))
            return Quoted(text) + " is not a finite number";
        return {};
    }
    if (text.find(',') != std::string::npos)
        return Quoted(text) + " is not a number (remove the thousands separators)";
    return Quoted(text) + " is not a number";
}

} // namespace

ParsedOptions SplitCommandLine(int argc, char** argv, std::span<const OptionSpec> specs, SeriesInput& input) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--survey") {
            if (i + 1 >= argc || IsOptionText(argv[i + 1]))
                throw CliError("--survey needs a value N:A");
            input.Surveys.emplace_back(argv[++i]);
        } else if (arg.starts_with("--survey=")) {
            input.Surveys.emplace_back(arg.substr(9));
        } else if (IsOptionText(arg)) {
            rest.push_back(argv[i]);
            // A single-valued option written as "--name value" takes the next argument with it.
            const std::string_view name = arg.substr(2);
            if (name.find('=') == std::string_view::npos && i + 1 < argc)
                for (const auto& spec : specs)
                    if (spec.Name == name && spec.Kind == OptionKind::Single) {
                        rest.push_back(argv[++i]);
                        break;
                    }
        } else if (input.File.empty()) {
            input.File = std::string(arg);
        } else {
            throw CliError("unexpected argument " + Quoted(arg));
        }
    }
    if (input.File.empty())
        throw CliError("missing FILE.csv");
    return ParseOptions(static_cast<int>(rest.size()), rest.data(), 1, specs);
}

void ReadSeries(SeriesInput& input) {
    std::ifstream in(input.File, std::ios::binary);
    if (!in)
        throw CliError("cannot read " + Quoted(input.File));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw CliError("cannot read " + Quoted(input.File));
    std::string text = bytes.str();
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3); // UTF-8 byte order mark
    if (!IsValidUtf8(text))
        text = Gb18030ToUtf8(input.File, text);

    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    bool first = true;
    std::size_t headerFields = 0; // fields of the header line; 0 when the file has none
    std::size_t dataFields = 0;   // fields of the first data row; every data row must have as many
    int dataFieldsLine = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (Trim(line).empty())
            continue;
        const std::vector<std::string> f = SplitFields(line);
        const std::string where = Escaped(input.File) + ":" + std::to_string(lineNo) + ": ";
        if (first) {
            first = false;
            bool numeric = false;
            for (const auto& field : f)
                numeric = numeric || LooksNumeric(field);
            if (!numeric) {
                headerFields = f.size();
                continue; // a header: no field looks like a number
            }
        }
        // A column of values with a comma in a row: "1,200" or "12,5" would read as a label and a
        // value, 1 and 200, and every statistic would be wrong without a word.
        if (headerFields == 1 && f.size() == 2)
            throw CliError(where + "the header names one column but this row has 2 fields: thousands "
                                   "separators (1,200) or decimal commas (12,5) split a value in two; quote "
                                   "the values or remove the separators");
        if (f.size() > 2)
            throw CliError(where + "expected 'label,value' or a single value, found " +
                           std::to_string(f.size()) +
                           " fields (quote values that contain "
                           "commas, or remove thousands separators)");
        if (dataFields == 0) {
            dataFields = f.size();
            dataFieldsLine = lineNo;
        } else if (f.size() != dataFields) {
            throw CliError(where + "this row has " + std::to_string(f.size()) +
                           (f.size() == 1 ? " field" : " fields") + " but the rows before it (from line " +
                           std::to_string(dataFieldsLine) + ") have " + std::to_string(dataFields) +
                           ": every row needs the same columns (quote values that contain commas, or remove "
                           "thousands separators)");
        }
        double value = 0;
        if (const std::string problem = ValueProblem(f.back(), value); !problem.empty())
            throw CliError(where + problem);
        input.Series.Values.push_back({value, f.size() == 2 ? f[0] : ""});
        input.Texts.push_back(f.back());
        input.Lines.push_back(lineNo);
    }
    if (input.Series.Values.empty())
        throw CliError(Escaped(input.File) + ": no values");

    // Survey row k describes the k-th surveyed group counted from the largest value.
    for (std::size_t k = 0; k < input.Surveys.size(); ++k) {
        const std::string& s = input.Surveys[k];
        input.Series.Surveys.push_back(ParseSurvey(s)); // more groups than values are refused later
    }
}

TSurvey ParseSurvey(const std::string& s) {
    const auto colon = s.find(':');
    if (colon == std::string::npos)
        throw CliError("--survey '" + s + "': expected N:A or N:A:X0 (period:count[:threshold])");
    const auto second = s.find(':', colon + 1);
    const std::size_t countLength = second == std::string::npos ? std::string::npos : second - colon - 1;
    TSurvey group;
    group.Year = ParseInt(s.substr(0, colon), "--survey '" + s + "' period");
    group.Count = ParseInt(s.substr(colon + 1, countLength), "--survey '" + s + "' count");
    if (second != std::string::npos)
        group.Threshold = ParseDouble(s.substr(second + 1), "--survey '" + s + "' threshold");
    return group;
}

int LineOfRow(const SeriesInput& input, int index) {
    return index >= 1 && index <= static_cast<int>(input.Lines.size()) ? input.Lines[std::size_t(index - 1)]
                                                                       : 0;
}

std::string LnStatsReason(const SeriesInput& input, const TEmpiricalFrequencyResult& result) {
    if (result.HasLnStats)
        return {};
    if (result.LnStatsRow <= 0)
        return result.LnStatsReason;
    return Escaped(input.File) + ":" + std::to_string(LineOfRow(input, result.LnStatsRow)) + ": the value " +
           Quoted(input.Texts[std::size_t(result.LnStatsRow - 1)]) +
           " is not positive: the statistics of the logarithms need positive values";
}

TEmpiricalFrequencyResult ComputeFrequencies(const SeriesInput& input, TMatchLineType type,
                                             TPlottingPosition position, TSampleTreatment treatment) {
    TEmpiricalFrequencyResult result;
    try {
        CalcEmpiricalFrequency(input.Series, type, result, position, treatment);
        return result;
    } catch (const ESampleTreatmentError& e) {
        throw CliError("--sample " + SampleTreatmentName(e.Treatment) + ": " + e.Reason);
    } catch (const ESheetError& e) {
        if ((e.Column == scSurveyYear || e.Column == scSurveyCount || e.Column == scSurveyThreshold) &&
            e.Row >= 1 && e.Row <= static_cast<int>(input.Surveys.size())) {
            std::string reason = e.Reason;
            // The value at fault is named by its line of the file rather than its place in the series.
            const std::string row = " (row " + std::to_string(e.Values) + ")";
            if (e.Problem == TSheetProblem::ValueAboveThreshold)
                if (const auto at = reason.find(row); at != std::string::npos)
                    reason.replace(at, row.size(),
                                   " (" + Escaped(input.File) + ":" +
                                       std::to_string(LineOfRow(input, e.Values)) + ")");
            throw CliError("--survey " + QuoteForMessage(input.Surveys[std::size_t(e.Row - 1)]) + ": " +
                           reason);
        }
        if (e.Problem == TSheetProblem::NoValues)
            throw CliError(Escaped(input.File) + ": no values for the surveyed groups");
        throw CliError(e.what());
    } catch (const EStatisticsError& e) {
        if (e.Problem == TStatisticsProblem::LogsUnavailable)
            throw EMathError("a log-Pearson III curve needs the statistics of ln X, but " +
                             LnStatsReason(input, result));
        throw;
    }
}

} // namespace tarn::cli
