#include "series/ChartContent.h"

#include "series/CurvePalette.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tarn {

const char* const DefaultChartTitle = "水文频率分析曲线图";

TTarnChartContent::TTarnChartContent() : FTitle(DefaultChartTitle), FTitleFontColor(clBlack) {
    auto axis = std::make_shared<TAxisLabelSeries>();
    axis->FOwner = this;
    NameTaken(axis->Name());
    FSeries.push_back(std::move(axis));
}

TTarnChartContent::~TTarnChartContent() {
    for (auto& s : FSeries)
        s->FOwner = nullptr;
}

void TTarnChartContent::SetTitle(std::string ATitle) {
    FTitle = std::move(ATitle);
    Notify({TChartChangeKind::TitleChanged, nullptr});
}

void TTarnChartContent::SetTitleFontColor(TColor AColor) {
    FTitleFontColor = AColor;
    Notify({TChartChangeKind::TitleChanged, nullptr});
}

int TTarnChartContent::IndexOf(const TChartSeries* ASeries) const {
    for (std::size_t i = 0; i < FSeries.size(); ++i)
        if (FSeries[i].get() == ASeries)
            return int(i);
    return -1;
}

TAxisLabelSeries* TTarnChartContent::AxisLabelSeries() const {
    return static_cast<TAxisLabelSeries*>(FSeries.front().get());
}

std::vector<TSourcePointSeries*> TTarnChartContent::SourceSeries() const {
    std::vector<TSourcePointSeries*> result;
    for (auto& s : FSeries)
        if (s->Kind() == TSeriesKind::SourcePoints)
            result.push_back(static_cast<TSourcePointSeries*>(s.get()));
    return result;
}

std::vector<TCustomMatchLineSeries*> TTarnChartContent::MatchLineSeries() const {
    std::vector<TCustomMatchLineSeries*> result;
    for (auto& s : FSeries)
        if (s->Kind() == TSeriesKind::MatchLine)
            result.push_back(static_cast<TCustomMatchLineSeries*>(s.get()));
    return result;
}

std::string TTarnChartContent::FreeSourceSeriesName() const {
    // Component names must stay unique: after a removal the count-based number can already be in use.
    for (std::size_t n = FSeries.size() + 1;; ++n) {
        std::string name = "SourceSeries" + std::to_string(n);
        if (FNames.find(name) == FNames.end())
            return name;
    }
}

void TTarnChartContent::NameTaken(const std::string& AName) {
    ++FNames[AName];
}

void TTarnChartContent::NameReleased(const std::string& AName) {
    const auto it = FNames.find(AName);
    if (it != FNames.end() && --it->second == 0)
        FNames.erase(it);
}

TColor TTarnChartContent::NextPaletteColor() const {
    return SeriesPalette[(FSeries.size() - 1) % SeriesPalette.size()];
}

void TTarnChartContent::Append(std::shared_ptr<TChartSeries> ASeries) {
    ASeries->FOwner = this;
    NameTaken(ASeries->FName);
    TChartSeries* raw = ASeries.get();
    FSeries.push_back(std::move(ASeries));
    Notify({TChartChangeKind::SeriesAdded, raw});
}

bool HasStatedThreshold(const std::vector<std::optional<double>>& thresholds) {
    for (const auto& t : thresholds)
        if (t)
            return true;
    return false;
}

TSourcePointSeries* TTarnChartContent::AddSourcePointSeries() {
    auto series = std::make_shared<TSourcePointSeries>();
    series->FName = FreeSourceSeriesName();
    series->FColor = NextPaletteColor();
    TSourcePointSeries* raw = series.get();
    Append(std::move(series));
    return raw;
}

TSourcePointSeries* TTarnChartContent::AddSourceSeries(const TSourceSeries& ASource) {
    // Computed and checked before the series exists, so that a series that cannot be plotted adds nothing.
    const TEmpiricalFrequencyResult computed =
        CalcEmpiricalFrequency(ASource.Observed, ASource.StatisticsType, ASource.Position, ASource.Treatment);
    const std::vector<double>& weights = ASource.Weights;
    if (!weights.empty() && weights.size() != computed.Points.size())
        throw ESeriesDescription("the series has " + std::to_string(computed.Points.size()) + " values and " +
                                 std::to_string(weights.size()) + " weights");
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (!std::isfinite(weights[i]) || weights[i] < 0)
            throw ESeriesDescription("weight " + std::to_string(i + 1) +
                                     " is not a finite number of at least 0");

    auto series = std::make_shared<TSourcePointSeries>();
    series->FTitle = ASource.Title;
    for (std::size_t i = 0; i < computed.Points.size(); ++i) {
        const TEmpiricalPoint& p = computed.Points[i];
        series->AddPXp(p.P, p.Xp, weights.empty() ? 1.0 : weights[i], p.Group, p.Label, clDefault);
    }
    series->SetEx(computed.Ex);
    series->SetCv(computed.Cv);
    series->SetCs(computed.Cs);
    series->SetLnEx(computed.LnEx);
    series->SetLnCv(computed.LnCv);
    series->SetLnCs(computed.LnCs);
    series->SetPlottingPosition(ASource.Position);
    series->SetSampleTreatment(ASource.Treatment);
    series->SetObserved(ASource.Observed);
    series->FName = FreeSourceSeriesName();
    series->FColor = NextPaletteColor();
    TSourcePointSeries* raw = series.get();
    Append(std::move(series));
    return raw;
}

TCustomMatchLineSeries* TTarnChartContent::AddMatchLineSeries(TMatchLineType AType, double AEx, double ACv,
                                                              double ACs_Cv) {
    auto series = std::make_shared<TCustomMatchLineSeries>();
    series->SetMatchLineType(AType);
    series->SetParams(AEx, ACv, ACs_Cv); // may throw: then nothing was added
    series->FColor = NextPaletteColor();
    TCustomMatchLineSeries* raw = series.get();
    Append(std::move(series));
    return raw;
}

bool TTarnChartContent::RemoveSeries(TChartSeries* ASeries) {
    const int index = IndexOf(ASeries);
    if (index <= 0)
        return false;
    std::shared_ptr<TChartSeries> keep = FSeries[std::size_t(index)];
    FSeries.erase(FSeries.begin() + index);
    NameReleased(keep->FName);
    // A curve must never keep pointing at a series that is no longer on the chart.
    if (keep->Kind() == TSeriesKind::SourcePoints)
        for (auto& s : FSeries)
            if (s->Kind() == TSeriesKind::MatchLine) {
                auto* curve = static_cast<TCustomMatchLineSeries*>(s.get());
                if (curve->RefSourcePointSeries() == keep.get())
                    curve->SetRefSourcePointSeries(nullptr);
            }
    Notify({TChartChangeKind::SeriesRemoved, keep.get()});
    keep->FOwner = nullptr;
    return true;
}

void TTarnChartContent::ClearSeries() {
    // Last first, exactly as removing them one by one would (a curve loses its reference when the
    // series it refers to goes before it), but without searching the whole list for every removal.
    std::unordered_map<const TChartSeries*, std::vector<TCustomMatchLineSeries*>> referrers;
    std::unordered_map<const TChartSeries*, std::size_t> position;
    for (std::size_t i = 1; i < FSeries.size(); ++i)
        position.emplace(FSeries[i].get(), i);
    for (std::size_t i = 1; i < FSeries.size(); ++i)
        if (FSeries[i]->Kind() == TSeriesKind::MatchLine) {
            auto* curve = static_cast<TCustomMatchLineSeries*>(FSeries[i].get());
            const auto it = position.find(curve->RefSourcePointSeries());
            if (it != position.end() && it->second > i)
                referrers[it->first].push_back(curve);
        }
    while (FSeries.size() > 1) {
        std::shared_ptr<TChartSeries> keep = std::move(FSeries.back());
        FSeries.pop_back();
        NameReleased(keep->FName);
        if (const auto it = referrers.find(keep.get()); it != referrers.end())
            for (TCustomMatchLineSeries* curve : it->second)
                curve->SetRefSourcePointSeries(nullptr);
        Notify({TChartChangeKind::SeriesRemoved, keep.get()});
        keep->FOwner = nullptr;
    }
}

void TTarnChartContent::SwapContent(TTarnChartContent& ASource) {
    std::swap(FTitle, ASource.FTitle);
    std::swap(FTitleFontColor, ASource.FTitleFontColor);
    // Position 0 stays with each content; only the series after it change hands.
    std::vector<std::shared_ptr<TChartSeries>> mine(FSeries.begin() + 1, FSeries.end());
    std::vector<std::shared_ptr<TChartSeries>> theirs(ASource.FSeries.begin() + 1, ASource.FSeries.end());
    FSeries.resize(1);
    ASource.FSeries.resize(1);
    std::swap(FNames, ASource.FNames);
    // Position 0 stayed: its name goes back to the content that kept it.
    NameReleased(ASource.FSeries.front()->FName);
    NameTaken(FSeries.front()->FName);
    ASource.NameReleased(FSeries.front()->FName);
    ASource.NameTaken(ASource.FSeries.front()->FName);
    for (auto& s : theirs) {
        s->FOwner = this;
        FSeries.push_back(s);
    }
    for (auto& s : mine) {
        s->FOwner = &ASource;
        ASource.FSeries.push_back(s);
    }
    Notify({TChartChangeKind::ContentReset, nullptr});
    ASource.Notify({TChartChangeKind::ContentReset, nullptr});
}

int TTarnChartContent::AddListener(TChartListener AListener) {
    const int id = FNextListenerId++;
    FListeners.emplace_back(id, std::move(AListener));
    return id;
}

void TTarnChartContent::RemoveListener(int AId) {
    std::erase_if(FListeners, [AId](auto& l) { return l.first == AId; });
}

void TTarnChartContent::NotifySeriesChanged(TChartSeries* ASeries) {
    Notify({TChartChangeKind::SeriesChanged, ASeries});
}

void TTarnChartContent::NotifyBandChanged(TChartSeries* ASeries) {
    Notify({TChartChangeKind::BandChanged, ASeries});
}

void TTarnChartContent::Notify(const TChartChange& AChange) {
    // A copy, so that a listener may add or remove listeners while being called.
    auto listeners = FListeners;
    for (auto& [id, fn] : listeners)
        if (fn)
            fn(AChange);
}

} // namespace tarn
