#pragma once
// Result documents (*.hfrq): the chart title and every observed series and curve of the chart
// content, as one zlib stream of a compact JSON object. Versions 1, 2 and 3 are read; version 3 is
// written.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "series/ChartContent.h"

namespace tarn {

constexpr int ResultDocumentVersion = 3;
extern const char* const ResultDocumentDescription; // "水文频率分析成果文件"
extern const char* const ResultDocumentFilter;      // "水文频率分析成果文件(*.hfrq)|*.hfrq"
extern const char* const ResultDocumentExtension;   // "hfrq"

// The version-3 object of the content: title, then one entry per series at positions 1 ... in
// chart order. A curve's RefSourcePointSeries is the chart position of its observed series.
nlohmann::ordered_json BuildDocument(const TTarnChartContent& AContent);

// Writes the content as a version-3 document. The previous file stays intact unless the new one was
// written completely; failures raise EDocumentError with the reason.
void SaveFile(const TTarnChartContent& AContent, const std::filesystem::path& AFileName);

// A curve left out of a document because the kernels refuse its parameters.
struct TSkippedCurve {
    std::size_t Entry = 0; // index in the "series" array
    std::string Title;
    TMatchLineType Type = mltP3;
    std::string Reason; // the kernels' refusal, naming the parameter and the rule
};

// Fills AContent, which should be fresh (nothing but its axis-label series), from a parsed document.
// Returns false, leaving AContent untouched, when `version` is missing or is not 1, 2 or 3. Raises
// EDocumentError when the document makes no sense: `title` not an object, `series` not an array, an
// entry that is not an object, a value of the wrong JSON type, a per-point array shorter than
// `YValues`, a frequency outside (0, 1). Entries of an unknown class, or naming no known curve type,
// create no series but keep their array index: references are resolved against the original
// positions, and a reference that names no observed series of the document is dropped. A curve whose
// parameters the kernels refuse is left out the same way and, when ASkipped is given, listed there.
bool ReadDocument(const nlohmann::ordered_json& ADocument, TTarnChartContent& AContent,
                  std::vector<TSkippedCurve>* ASkipped = nullptr);

enum class TOpenStatus {
    Opened,         // the content now holds the document
    VersionIgnored, // unknown version: nothing changed, nothing to tell the user
    Failed,         // nothing changed; show Message
};

struct TOpenResult {
    TOpenStatus Status = TOpenStatus::Opened;
    std::string Message;                // the warning for the user when Failed
    std::string Reason;                 // what exactly was wrong, for diagnostics
    std::vector<TSkippedCurve> Skipped; // curves left out of an opened document (the file is untouched)
};

// Reads the document into a fresh content and, only when that succeeded, swaps it into AContent
// (whose listeners get one ContentReset). On any failure AContent is left exactly as it was.
TOpenResult OpenFile(TTarnChartContent& AContent, const std::filesystem::path& AFileName);

// "无法打开文件\"%s\"，可能文件已损坏或者文件版本不兼容。" with the file name.
std::string OpenFailureMessage(const std::filesystem::path& AFileName);

} // namespace tarn
