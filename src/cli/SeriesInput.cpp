#include "cli/SeriesInput.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace tarn::cli {

namespace {

bool IsOptionText(std::string_view arg) {
    return arg.size() > 2 && arg[0] == '-' && arg[1] == '-' && std::isalpha(static_cast<unsigned char>(arg[2]));
}

std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// A field of a CSV line, without its surrounding blanks and double quotes.
std::string Field(std::string_view f) {
    f = Trim(f);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
    return std::string(f);
}

std::vector<std::string> SplitFields(std::string_view line) {
    const char sep = line.find('\t') != std::string_view::npos && line.find(',') == std::string_view::npos ? '\t' : ',';
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto pos = line.find(sep, start);
        fields.push_back(Field(line.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start)));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    return fields;
}

bool IsNumber(const std::string& text) {
    try {
        ParseDouble(text, "");
        return true;
    } catch (const CliError&) {
        return false;
    }
}

} // namespace

ParsedOptions SplitCommandLine(int argc, char** argv, std::span<const OptionSpec> specs, SeriesInput& input) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--survey") {
            if (i + 1 >= argc || IsOptionText(argv[i + 1])) throw CliError("--survey needs a value N:A");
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
            throw CliError("unexpected argument '" + std::string(arg) + "'");
        }
    }
    if (input.File.empty()) throw CliError("missing FILE.csv");
    return ParseOptions(static_cast<int>(rest.size()), rest.data(), 1, specs);
}

void ReadSeries(SeriesInput& input) {
    std::ifstream in(input.File, std::ios::binary);
    if (!in) throw CliError("cannot read '" + input.File + "'");
    std::string line;
    int lineNo = 0;
    bool first = true;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string_view text = line;
        if (lineNo == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // UTF-8 byte order mark
        if (Trim(text).empty()) continue;
        const std::vector<std::string> f = SplitFields(text);
        const std::string where = input.File + ":" + std::to_string(lineNo) + ": ";
        if (f.size() > 2) throw CliError(where + "expected 'label,value' or a single value, found " +
                                         std::to_string(f.size()) + " fields");
        TSheetRow row;
        row.Label = f.size() == 2 ? f[0] : "";
        row.Value = f.back();
        const bool header = first && !IsNumber(row.Value);
        first = false;
        if (header) continue;
        if (row.Value.empty()) throw CliError(where + "the value is missing");
        if (!IsNumber(row.Value)) throw CliError(where + "'" + row.Value + "' is not a number");
        input.Rows.push_back(row);
        input.Lines.push_back(lineNo);
    }
    if (in.bad()) throw CliError("cannot read '" + input.File + "'");
    if (input.Rows.empty()) throw CliError(input.File + ": no values");

    // Survey row k describes the k-th surveyed group counted from the largest value.
    for (std::size_t k = 0; k < input.Surveys.size(); ++k) {
        const std::string& s = input.Surveys[k];
        const auto colon = s.find(':');
        if (colon == std::string::npos) throw CliError("--survey '" + s + "': expected N:A (period:count)");
        const int year = ParseInt(s.substr(0, colon), "--survey '" + s + "' period");
        const int count = ParseInt(s.substr(colon + 1), "--survey '" + s + "' count");
        if (k >= input.Rows.size()) input.Rows.push_back({});  // more groups than values: refused below
        input.Rows[k].SurveyYear = std::to_string(year);
        input.Rows[k].SurveyCount = std::to_string(count);
    }
}

TEmpiricalFrequencyResult ComputeFrequencies(const SeriesInput& input, TMatchLineType type) {
    try {
        return CalcEmpiricalFrequency(input.Rows, type);
    } catch (const ESheetError& e) {
        if ((e.Column == scSurveyYear || e.Column == scSurveyCount) && e.Row >= 1 &&
            e.Row <= static_cast<int>(input.Surveys.size())) {
            const std::string what = e.what();
            const auto colon = what.find(": ");
            throw CliError("--survey " + input.Surveys[e.Row - 1] + ": " +
                           (colon == std::string::npos ? what : what.substr(colon + 2)));
        }
        const int line = e.Row >= 1 && e.Row <= static_cast<int>(input.Lines.size()) ? input.Lines[e.Row - 1] : 0;
        throw CliError(input.File + ":" + std::to_string(line) + ": '" + e.Text + "' is not a number");
    } catch (const EMathError& e) {
        for (std::size_t i = 0; i < input.Rows.size() && i < input.Lines.size(); ++i)
            if (!input.Rows[i].Value.empty() && ParseDouble(input.Rows[i].Value, "") <= 0)
                throw EMathError(input.File + ":" + std::to_string(input.Lines[i]) + ": the value " +
                                 input.Rows[i].Value + " is not positive; the statistics of the logarithms need "
                                 "positive values");
        if (input.Lines.size() < 2) throw EMathError("a series needs at least two values");
        throw;
    }
}

} // namespace tarn::cli
