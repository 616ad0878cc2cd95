#include "document/ResultDocument.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "document/DocumentError.h"
#include "document/JsonZipFile.h"

namespace tarn {

const char* const ResultDocumentDescription = "水文频率分析成果文件";
const char* const ResultDocumentFilter = "水文频率分析成果文件(*.hfrq)|*.hfrq";
const char* const ResultDocumentExtension = "hfrq";

namespace {

using json = nlohmann::ordered_json;

// ---------------------------------------------------------------- writing

// The perception thresholds of the surveyed groups: one entry per group, a number or null where the
// group states none.
json ThresholdsJson(const std::vector<std::optional<double>>& thresholds) {
    json a = json::array();
    for (const auto& t : thresholds)
        a.push_back(t ? json(*t) : json(nullptr));
    return a;
}

// The entry-order position (the sheet row, from 1) of each point of a series: the points rank the values
// as CalcEmpiricalFrequency does, largest first, equal values in entry order.
std::vector<std::int64_t> RowsOfPoints(const TObservedSeries& o) {
    std::vector<std::int64_t> rows(o.Values.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = std::int64_t(i) + 1;
    std::stable_sort(rows.begin(), rows.end(),
                     [&](std::int64_t a, std::int64_t b) { return o.Values[a - 1].X > o.Values[b - 1].X; });
    return rows;
}

// What the series as entered says beyond its points, each under a key of its own written only when it
// has something to say: the entry order of the values when it is not the order of the points ("Rows"),
// the survey periods of the groups ("SurveyPeriods"; the counts are the points' groups, the thresholds
// under "Thresholds") and the low-outlier threshold ("LowThreshold"). A series of none of these is
// what its points give back, and its document stays the text it always was.
void WriteObserved(const TObservedSeries& o, json& entry) {
    const std::vector<std::int64_t> rows = RowsOfPoints(o);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] != std::int64_t(i) + 1) {
            entry["Rows"] = rows;
            break;
        }
    if (!o.Surveys.empty()) {
        json periods = json::array();
        for (const TSurvey& g : o.Surveys)
            periods.push_back(g.Year);
        entry["SurveyPeriods"] = std::move(periods);
    }
    if (o.LowThreshold)
        entry["LowThreshold"] = *o.LowThreshold;
}

json PointSeriesArrays(const TSourcePointSeries& s, json entry) {
    json p = json::array(), y = json::array(), w = json::array(), l = json::array(), g = json::array();
    for (std::size_t j = 0; j < s.Count(); ++j) {
        p.push_back(s.PValues()[j]);
        y.push_back(s.YValues()[j]);
        w.push_back(s.WValues()[j]);
        l.push_back(s.Labels()[j]);
        g.push_back(std::int64_t(std::lround(s.ExtreamGroupValues()[j])));
    }
    entry["PValues"] = std::move(p);
    entry["YValues"] = std::move(y);
    entry["WValues"] = std::move(w);
    entry["Labels"] = std::move(l);
    entry["Groups"] = std::move(g);
    entry["Ex"] = s.Ex();
    entry["Cv"] = s.Cv();
    entry["Cs"] = s.Cs();
    entry["LnEx"] = s.LnEx();
    entry["LnCv"] = s.LnCv();
    entry["LnCs"] = s.LnCs();
    // Only a position other than the default is written, so that a document of Weibull frequencies stays
    // exactly what it always was; readers that do not know the key ignore it.
    if (s.PlottingPosition() != TPlottingPosition::Weibull)
        entry["PlottingPosition"] = PlottingPositionName(s.PlottingPosition());
    // The treatment of the surveyed groups likewise: only one other than the unified sample.
    if (s.SampleTreatment() != TSampleTreatment::Unified)
        entry["SampleTreatment"] = SampleTreatmentName(s.SampleTreatment());
    // Likewise the perception thresholds: only when a group states one (null for a group that does not).
    if (HasStatedThreshold(s.Thresholds()))
        entry["Thresholds"] = ThresholdsJson(s.Thresholds());
    if (s.Observed())
        WriteObserved(*s.Observed(), entry);
    return entry;
}

// ---------------------------------------------------------------- reading

[[noreturn]] void Bad(const std::string& what) {
    throw EDocumentError(what);
}

std::string Where(std::size_t entry) {
    return "series entry " + std::to_string(entry + 1);
}

// A key that is absent (or null) reads as nothing; one of the wrong type makes the document unreadable.
const json* Find(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

double ToReal(const json& v, const std::string& what) {
    if (!v.is_number())
        Bad(what + " is not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d))
        Bad(what + " is not a finite number");
    return d;
}

double RealOr0(const json& obj, const char* key, const std::string& where) {
    const json* v = Find(obj, key);
    return v ? ToReal(*v, where + " \"" + key + "\"") : 0.0;
}

// Whole numbers stored as reals are accepted as well; anything else is refused.
std::int64_t ToInteger(const json& v, const std::string& what) {
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    const double d = ToReal(v, what);
    if (d != std::floor(d) || std::abs(d) > 9.0e15)
        Bad(what + " is not a whole number");
    return std::int64_t(d);
}

std::int64_t IntegerOr0(const json& obj, const char* key, const std::string& where) {
    const json* v = Find(obj, key);
    return v ? ToInteger(*v, where + " \"" + key + "\"") : 0;
}

TColor ColorOr0(const json& obj, const char* key, const std::string& where) {
    const std::int64_t c = IntegerOr0(obj, key, where);
    if (c < INT32_MIN || c > std::int64_t(UINT32_MAX))
        Bad(where + " \"" + key + "\" is not a colour");
    return ColorFromInt(c);
}

std::string StringOrEmpty(const json& obj, const char* key, const std::string& where) {
    const json* v = Find(obj, key);
    if (!v)
        return {};
    if (!v->is_string())
        Bad(where + " \"" + key + "\" is not a text");
    return v->get<std::string>();
}

// A per-point array that must hold at least n elements.
const json& PointArray(const json& obj, const char* key, std::size_t n, const std::string& where) {
    static const json empty = json::array();
    const json* v = Find(obj, key);
    if (!v) {
        if (n > 0)
            Bad(where + " has no \"" + key + "\"");
        return empty;
    }
    if (!v->is_array())
        Bad(where + " \"" + key + "\" is not an array");
    if (v->size() < n)
        Bad(where + " \"" + key + "\" is shorter than \"YValues\"");
    return *v;
}

std::string LabelText(const json& v, const std::string& what) {
    // Labels are texts; scalars of another kind keep their written form (a year typed as a number).
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_null())
        return {};
    if (v.is_number() || v.is_boolean())
        return v.dump();
    Bad(what + " is not a text");
}

// Anything but an array of finite numbers and nulls makes the document unreadable.
std::vector<std::optional<double>> ThresholdsOfJson(const json& v, const std::string& what) {
    if (!v.is_array())
        Bad(what + " is not an array");
    std::vector<std::optional<double>> out;
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (v[k].is_null())
            out.emplace_back();
        else
            out.emplace_back(ToReal(v[k], what + " entry " + std::to_string(k + 1)));
    }
    return out;
}

// The series as entered, from the points and the keys WriteObserved writes. It must be the series the
// points are the plot of: anything else would have the estimates read another series than the one shown.
TObservedSeries ReadObserved(const json* rows, const json* periods, const json* low,
                             const TSourcePointSeries& s, const std::string& where) {
    const std::size_t n = s.Count();
    TObservedSeries o;
    o.Values.resize(n);
    if (rows && (!rows->is_array() || rows->size() != n))
        Bad(where + " \"Rows\" is not one row per point");
    std::vector<bool> taken(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t row = std::int64_t(i) + 1;
        if (rows) {
            row = ToInteger((*rows)[i], where + " \"Rows\" entry " + std::to_string(i + 1));
            if (row < 1 || std::uint64_t(row) > n || taken[std::size_t(row - 1)])
                Bad(where + " \"Rows\" is not an order of the points");
        }
        taken[std::size_t(row - 1)] = true;
        o.Values[std::size_t(row - 1)] = {s.YValues()[i], s.Labels()[i]};
    }
    if (periods) {
        if (!periods->is_array())
            Bad(where + " \"SurveyPeriods\" is not an array");
        const auto& thresholds = s.Thresholds();
        if (!thresholds.empty() && thresholds.size() != periods->size())
            Bad(where + " has " + std::to_string(thresholds.size()) + " thresholds for " +
                std::to_string(periods->size()) + " survey periods");
        // The counts are the points of each group, counted in one pass: a document may hold many of both.
        std::vector<int> counts(periods->size(), 0);
        for (double g : s.ExtreamGroupValues()) {
            const long k = std::lround(g);
            if (k >= 1 && std::size_t(k) <= counts.size())
                ++counts[std::size_t(k - 1)];
        }
        for (std::size_t k = 0; k < periods->size(); ++k) {
            const std::int64_t year =
                ToInteger((*periods)[k], where + " survey period " + std::to_string(k + 1));
            if (year < 1 || year > MaxSurveyPeriod)
                Bad(where + " survey period " + std::to_string(k + 1) + " is out of range");
            o.Surveys.emplace_back(std::int32_t(year), counts[k], 0,
                                   k < thresholds.size() ? thresholds[k] : std::nullopt);
        }
    }
    if (low)
        o.LowThreshold = ToReal(*low, where + " \"LowThreshold\"");

    TEmpiricalFrequencyResult plotted;
    try {
        plotted = CalcEmpiricalFrequency(o, mltNormal, s.PlottingPosition(), s.SampleTreatment());
    } catch (const std::exception& error) {
        Bad(where + ": the series it keeps cannot be plotted: " + error.what());
    }
    for (std::size_t i = 0; i < n; ++i) {
        const TEmpiricalPoint& p = plotted.Points[i];
        // The frequencies are stored to 15 digits. So are the values, which can make two of them equal
        // that were not: their points may then rank them the other way round, labels and all, so the
        // labels are not compared (each stays with its value).
        if (p.Xp != s.YValues()[i] || p.Group != std::lround(s.ExtreamGroupValues()[i]) ||
            std::fabs(p.P - s.PValues()[i]) > 1e-12 * s.PValues()[i])
            Bad(where + ": the series it keeps is not the one its points plot (point " +
                std::to_string(i + 1) + ")");
    }
    return o;
}

TSourcePointSeries* ReadPointSeries(const json& e, int version, std::size_t k, TTarnChartContent& c) {
    const std::string where = Where(k);
    const json& yv = PointArray(e, "YValues", 0, where);
    const std::size_t n = yv.size();
    const json& pv = PointArray(e, "PValues", n, where);
    const json& wv = PointArray(e, "WValues", n, where);
    const json& lv = PointArray(e, "Labels", n, where);
    static const json none = json::array();
    const json& gv = version >= 2 ? PointArray(e, "Groups", n, where) : none;
    const std::string title = StringOrEmpty(e, "title", where);
    const TColor color = ColorOr0(e, "color", where);

    TSourcePointSeries* s = c.AddSourcePointSeries();
    s->SetTitle(title);
    s->SetColor(color);
    for (std::size_t j = 0; j < n; ++j) {
        const std::string pt = where + " point " + std::to_string(j + 1);
        const double p = ToReal(pv[j], pt + " frequency");
        if (!(p > 0.0 && p < 1.0))
            Bad(pt + " has a frequency outside (0, 1)");
        const double y = ToReal(yv[j], pt + " value");
        const double w = ToReal(wv[j], pt + " weight");
        std::int64_t g = 0;
        if (version >= 2) {
            g = ToInteger(gv[j], pt + " group");
            if (g < INT32_MIN || g > INT32_MAX)
                Bad(pt + " group is out of range");
        }
        s->AddPXp(p, y, w, int(g), LabelText(lv[j], pt + " label"), clDefault);
    }
    if (version >= 2) {
        s->SetEx(RealOr0(e, "Ex", where));
        s->SetCv(RealOr0(e, "Cv", where));
        s->SetCs(RealOr0(e, "Cs", where));
    }
    if (version >= 3) {
        s->SetLnEx(RealOr0(e, "LnEx", where));
        s->SetLnCv(RealOr0(e, "LnCv", where));
        s->SetLnCs(RealOr0(e, "LnCs", where));
    }
    // The plotting position of the stored frequencies. A name this program does not know (a later
    // version's) leaves the default: the frequencies are stored as plotted, so the points stay right.
    const std::string position = StringOrEmpty(e, "PlottingPosition", where);
    if (const auto known = PlottingPositionFromName(position))
        s->SetPlottingPosition(*known);
    // The treatment of the surveyed groups, read the same way.
    if (const auto known = SampleTreatmentFromName(StringOrEmpty(e, "SampleTreatment", where)))
        s->SetSampleTreatment(*known);
    if (const json* t = Find(e, "Thresholds"))
        s->SetThresholds(ThresholdsOfJson(*t, where + " \"Thresholds\""));
    const json* rows = Find(e, "Rows");
    const json* periods = Find(e, "SurveyPeriods");
    const json* low = Find(e, "LowThreshold");
    if (rows || periods || low)
        s->SetObserved(ReadObserved(rows, periods, low, *s, where));
    return s;
}

// The confidence band asked for beside a curve: present only when it is shown. Settings this version
// cannot take (a later version's method, a level outside (0, 1), too few replicates) leave the band off,
// so that the curve itself still opens.
TBandSettings ReadBandSettings(const json& e, const std::string& where) {
    TBandSettings band;
    const json* level = Find(e, "ConfidenceLevel");
    if (!level)
        return band;
    const double l = ToReal(*level, where + " confidence level");
    TBandMethod method = TBandMethod::Analytic;
    if (!BandMethodFromName(StringOrEmpty(e, "ConfidenceMethod", where), method) || !(l > 0 && l < 1))
        return band;
    band.Level = l;
    band.Method = method;
    if (method == TBandMethod::Bootstrap) {
        const std::int64_t r = IntegerOr0(e, "ConfidenceReplicates", where);
        if (r < MinimumBootstrapReplicates || r > MaximumBandReplicates)
            return TBandSettings{};
        band.Replicates = int(r);
    }
    band.Shown = true;
    return band;
}

TCustomMatchLineSeries* ReadCurve(const json& e, int version, std::size_t k, TTarnChartContent& c,
                                  std::vector<TSkippedCurve>* skipped) {
    const std::string where = Where(k);
    TMatchLineType type = mltP3;
    if (version >= 3) {
        const int t = StrToMatchLineType(StringOrEmpty(e, "MatchLineType", where));
        if (t < 0 || t >= MatchLineTypeCount)
            return nullptr; // a curve of no known type: the entry creates nothing
        type = TMatchLineType(t);
    }
    const double ex = RealOr0(e, "Ex", where);
    const double cv = RealOr0(e, "Cv", where);
    const double csCv = RealOr0(e, "Cs_Cv", where);
    const std::string title = StringOrEmpty(e, "title", where);
    const TColor color = ColorOr0(e, "color", where);
    IntegerOr0(e, "RefSourcePointSeries", where); // type checked now, followed in the second pass
    // A curve the kernels refuse (a log-normal curve with a negative mean, say) is left out with its
    // reason, so that the rest of the document, its observed series above all, can still be opened.
    TCustomMatchLineSeries* curve = nullptr;
    try {
        curve = c.AddMatchLineSeries(type, ex, cv, csCv);
    } catch (const EMathError& error) {
        if (skipped)
            skipped->push_back({k, title, type, error.what()});
        return nullptr;
    }
    curve->SetTitle(title);
    curve->SetColor(color);
    curve->SetBandSettings(ReadBandSettings(e, where));
    return curve;
}

} // namespace

json BuildDocument(const TTarnChartContent& AContent) {
    json doc = json::object();
    doc["version"] = ResultDocumentVersion;
    doc["title"] = json::object();
    doc["title"]["caption"] = AContent.Title();
    doc["title"]["fontcolor"] = ColorToInt(AContent.TitleFontColor());
    json series = json::array();
    // Chart positions by series, for the references: looking each one up in the list would take time
    // growing with the square of the number of series.
    std::unordered_map<const TChartSeries*, int> positions;
    for (std::size_t pos = 1; pos < AContent.SeriesCount(); ++pos)
        positions.emplace(AContent.Series(pos), int(pos));
    for (std::size_t pos = 1; pos < AContent.SeriesCount(); ++pos) {
        const TChartSeries* s = AContent.Series(pos);
        json entry = json::object();
        entry["class"] = s->ClassName();
        entry["title"] = s->Title();
        entry["color"] = ColorToInt(s->Color());
        entry["name"] = s->Kind() == TSeriesKind::SourcePoints ? s->Name() : std::string();
        if (s->Kind() == TSeriesKind::SourcePoints) {
            entry = PointSeriesArrays(static_cast<const TSourcePointSeries&>(*s), std::move(entry));
        } else if (s->Kind() == TSeriesKind::MatchLine) {
            const auto& curve = static_cast<const TCustomMatchLineSeries&>(*s);
            entry["MatchLineType"] = MatchLineTypeToStr(curve.GetMatchLineType());
            entry["Ex"] = curve.Ex();
            entry["Cv"] = curve.Cv();
            entry["Cs_Cv"] = curve.Cs_Cv();
            entry["PValues"] = curve.PValues();
            // Optional keys that earlier versions ignore, written only for a band that is shown.
            const TBandSettings& band = curve.BandSettings();
            if (band.Shown) {
                entry["ConfidenceLevel"] = band.Level;
                entry["ConfidenceMethod"] = BandMethodName(band.Method);
                if (band.Method == TBandMethod::Bootstrap)
                    entry["ConfidenceReplicates"] = band.Replicates;
            }
            if (const auto ref = positions.find(curve.RefSourcePointSeries()); ref != positions.end())
                entry["RefSourcePointSeries"] = ref->second;
        }
        series.push_back(std::move(entry));
    }
    doc["series"] = std::move(series);
    return doc;
}

void SaveFile(const TTarnChartContent& AContent, const std::filesystem::path& AFileName) {
    SaveJsonZipFile(BuildDocument(AContent), AFileName);
}

bool ReadDocument(const json& doc, TTarnChartContent& c, std::vector<TSkippedCurve>* skipped) {
    if (!doc.is_object())
        Bad("the document is not a JSON object");
    const json* ver = Find(doc, "version");
    if (!ver || !ver->is_number())
        return false;
    const double vd = ver->get<double>();
    if (vd != 1.0 && vd != 2.0 && vd != 3.0)
        return false;
    const int version = int(vd);

    const json* title = Find(doc, "title");
    if (!title || !title->is_object())
        Bad("the document has no \"title\" object");
    const json* series = Find(doc, "series");
    if (!series || !series->is_array())
        Bad("the document has no \"series\" array");

    c.SetTitle(StringOrEmpty(*title, "caption", "the title"));
    c.SetTitleFontColor(ColorOr0(*title, "fontcolor", "the title"));

    const std::string curveClass = version >= 3 ? "TCustomMatchLineSeries" : "TP3MatchLineSeries";
    const std::size_t n = series->size();
    // What each entry created, by its array index, so that an entry creating nothing does not shift
    // the positions the references of the others name.
    std::vector<TSourcePointSeries*> points(n, nullptr);
    std::vector<TCustomMatchLineSeries*> curves(n, nullptr);
    for (std::size_t k = 0; k < n; ++k) {
        const json& e = (*series)[k];
        if (!e.is_object())
            Bad(Where(k) + " is not an object");
        const std::string cls = StringOrEmpty(e, "class", Where(k));
        if (cls == "TSourcePointSeries")
            points[k] = ReadPointSeries(e, version, k, c);
        else if (cls == curveClass)
            curves[k] = ReadCurve(e, version, k, c, skipped);
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (!curves[k])
            continue;
        const std::int64_t r = IntegerOr0((*series)[k], "RefSourcePointSeries", Where(k));
        // Position r is the entry at index r - 1; anything but an observed series there is dropped.
        if (r >= 1 && std::uint64_t(r) <= n && points[std::size_t(r - 1)])
            curves[k]->SetRefSourcePointSeries(points[std::size_t(r - 1)]);
    }
    return true;
}

std::string OpenFailureMessage(const std::filesystem::path& AFileName) {
    return "无法打开文件\"" + AFileName.string() + "\"，可能文件已损坏或者文件版本不兼容。";
}

TOpenResult OpenFile(TTarnChartContent& AContent, const std::filesystem::path& AFileName) {
    TOpenResult result;
    try {
        const json doc = LoadJsonZipFile(AFileName);
        TTarnChartContent fresh;
        if (!ReadDocument(doc, fresh, &result.Skipped)) {
            result.Status = TOpenStatus::VersionIgnored;
            return result;
        }
        AContent.SwapContent(fresh);
        result.Status = TOpenStatus::Opened;
    } catch (const std::exception& e) {
        result.Status = TOpenStatus::Failed;
        result.Message = OpenFailureMessage(AFileName);
        result.Reason = e.what();
    }
    return result;
}

} // namespace tarn
