#pragma once
// The content of the probability-paper chart, without any drawing: the chart title and the ordered
// list of series. Position 0 always holds the axis-label series; observed series and curves follow in
// the order they were added. The chart view draws from this model and listens to its changes;
// documents read and write it.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "series/ChartSeries.h"
#include "series/CustomMatchLineSeries.h"
#include "series/SourcePointSeries.h"
#include "series/SourceSeries.h"

namespace tarn {

// A series handed over that cannot be turned into a series.
class ESeriesDescription : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Whether any surveyed group of an observed series states a perception threshold.
bool HasStatedThreshold(const std::vector<std::optional<double>>& thresholds);

enum class TChartChangeKind {
    SeriesAdded,   // Series was appended at the end of the list
    SeriesRemoved, // Series was taken out of the list; it is still alive while listeners run
    SeriesChanged, // points, title, colour, visibility, parameters or reference of Series changed
    TitleChanged,  // chart title text or font colour
    ContentReset,  // the whole content was replaced (a document was opened): redraw everything
    BandChanged,   // the confidence band computed for the curve Series changed: a redraw, not an edit
};

struct TChartChange {
    TChartChangeKind Kind;
    TChartSeries* Series = nullptr; // null for TitleChanged and ContentReset
};

using TChartListener = std::function<void(const TChartChange&)>;

class TTarnChartContent {
  public:
    TTarnChartContent();
    ~TTarnChartContent();
    TTarnChartContent(const TTarnChartContent&) = delete;
    TTarnChartContent& operator=(const TTarnChartContent&) = delete;

    // ---- title
    const std::string& Title() const { return FTitle; }
    void SetTitle(std::string ATitle);
    TColor TitleFontColor() const { return FTitleFontColor; }
    void SetTitleFontColor(TColor AColor);

    // ---- the ordered list (position 0 = axis-label series)
    std::size_t SeriesCount() const { return FSeries.size(); }
    TChartSeries* Series(std::size_t index) const { return FSeries.at(index).get(); }
    std::shared_ptr<TChartSeries> SeriesPtr(std::size_t index) const { return FSeries.at(index); }
    // Position of the series, or -1 when it is not in this content.
    int IndexOf(const TChartSeries* ASeries) const;
    TAxisLabelSeries* AxisLabelSeries() const;
    // Observed series / curves in chart order.
    std::vector<TSourcePointSeries*> SourceSeries() const;
    std::vector<TCustomMatchLineSeries*> MatchLineSeries() const;

    // ---- adding
    // An empty observed series, appended and named "SourceSeries%d" (%d = number of series after
    // adding it, the axis-label series included; the next free number if that name is taken).
    TSourcePointSeries* AddSourcePointSeries();
    // An observed series from the series as the user gave it: the points and statistics are computed
    // from it (CalcEmpiricalFrequency for its statistics type, plotting position and treatment), the
    // weights taken from it, and the series kept beside its points. Whatever the computation raises
    // propagates, and ESeriesDescription is raised for weights that are not one finite number of at
    // least 0 per point; nothing is added then.
    TSourcePointSeries* AddSourceSeries(const TSourceSeries& ASource);
    // A curve of the type with the parameters, referring to no observed series. When the kernels
    // refuse the parameters the error propagates and nothing is added.
    TCustomMatchLineSeries* AddMatchLineSeries(TMatchLineType AType, double AEx, double ACv, double ACs_Cv);

    // ---- removing
    // Takes the series out of the list (never the axis-label series) and clears every curve's
    // reference to it. Returns false when the series is not a removable member.
    bool RemoveSeries(TChartSeries* ASeries);
    // Removes every series but the axis-label series, last first.
    void ClearSeries();

    // Replaces title, font colour and series (positions 1 ...) with those of ASource, which is left
    // with the previous ones; listeners of this content get one ContentReset. Used to load a document
    // into a fresh content and take it over only when it was read completely.
    void SwapContent(TTarnChartContent& ASource);

    // ---- change notification
    int AddListener(TChartListener AListener);
    void RemoveListener(int AId);
    void NotifySeriesChanged(TChartSeries* ASeries);
    void NotifyBandChanged(TChartSeries* ASeries);

  private:
    void Notify(const TChartChange& AChange);
    void Append(std::shared_ptr<TChartSeries> ASeries);
    std::string FreeSourceSeriesName() const;
    TColor NextPaletteColor() const;
    // Keeps FNames in step when a series of this content takes another name.
    friend class TChartSeries;
    void NameTaken(const std::string& AName);
    void NameReleased(const std::string& AName);

    std::string FTitle;
    TColor FTitleFontColor;
    std::vector<std::shared_ptr<TChartSeries>> FSeries;
    // How many series carry each name, so that a free name is found without walking every series:
    // a document of many series would otherwise take time growing with the square of their number.
    std::unordered_map<std::string, int> FNames;
    std::vector<std::pair<int, TChartListener>> FListeners;
    int FNextListenerId = 1;
};

// Default chart title.
extern const char* const DefaultChartTitle;

} // namespace tarn
