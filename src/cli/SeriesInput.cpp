#include "cli/SeriesInput.h"

#include <cctype>

#include "base/QuoteText.h"
#include "document/CsvReader.h"

namespace tarn::cli {

namespace {

bool IsOptionText(std::string_view arg) {
    return arg.size() > 2 && arg[0] == '-' && arg[1] == '-' &&
           std::isalpha(static_cast<unsigned char>(arg[2]));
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
    const TSeriesCsv csv = ReadSeriesCsvFile(input.File);
    if (!csv.Complete())
        throw CliError(FormatCsvMessage(csv, csv.Errors.front()));
    input.Series.Values.reserve(csv.Rows.size());
    for (const TSeriesCsvRow& row : csv.Rows) {
        input.Series.Values.push_back({row.Value, row.Label});
        input.Texts.push_back(row.Text);
        input.Lines.push_back(row.Line);
    }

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
