#include <gtest/gtest.h>

#include "DocumentTestFiles.h"
#include "document/DocumentError.h"
#include "document/JsonText.h"
#include "document/JsonZipFile.h"
#include "document/ResultDocument.h"
#include "document/ZlibStream.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

using namespace tarn;
using namespace tarn::testing_files;
using json = nlohmann::ordered_json;

namespace {

// Two observed series and three curves: one made from the second series, one from the first, one
// from typed parameters.
void FillSample(TTarnChartContent& c) {
    c.SetTitle("某站洪峰流量频率曲线");
    c.SetTitleFontColor(clWindowText);
    TSourcePointSeries* a = c.AddSourcePointSeries();
    a->SetTitle("站原始数据系列");
    a->SetColor(clRed);
    a->AddPXp(0.0196, 1200, 1, 1, "1870年");
    a->AddPXp(0.146, 600.5, 0.5, 0, "1990");
    a->SetEx(458.2);
    a->SetCv(0.379288);
    a->SetCs(0.825466);
    a->SetLnEx(6.067814);
    a->SetLnCv(0.056201);
    a->SetLnCs(0.112401);
    TSourcePointSeries* b = c.AddSourcePointSeries();
    b->SetTitle("雨量(mm)");
    b->AddPXp(0.5, 3.25e-6, "平均");
    auto* cb = c.AddMatchLineSeries(mltLogP3, 6.2, 0.08, 10);
    cb->SetRefSourcePointSeries(b);
    cb->SetColor(clBlue);
    auto* ca = c.AddMatchLineSeries(mltP3, 458.2, 0.38, 2.2);
    ca->SetRefSourcePointSeries(a);
    ca->SetTitle("P-Ⅲ型 适线");
    c.AddMatchLineSeries(mltGumbel, 1000, 0.5, 3);
}

// The text saving the content would write: a full picture of what a document keeps of it.
std::string Payload(const TTarnChartContent& c) {
    return WriteJsonText(BuildDocument(c));
}

std::filesystem::path WriteDocument(const TempFolder& dir, const std::string& name, const std::string& text) {
    const auto file = dir / name;
    WriteBytes(file, ZCompress(text));
    return file;
}

struct Recorder {
    int changes = 0;
    explicit Recorder(TTarnChartContent& c) {
        c.AddListener([this](const TChartChange&) { ++changes; });
    }
};

} // namespace

TEST(ResultDocument, SmallDocumentHasExactlyTheExpectedText) {
    TTarnChartContent c;
    c.SetTitle("水文");
    TSourcePointSeries* s = c.AddSourcePointSeries();
    s->SetTitle("A");
    s->SetColor(255);
    s->AddPXp(0.5, 1000, 1, 1, "1990");
    s->SetEx(1000);
    auto* curve = c.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    curve->SetRefSourcePointSeries(s);
    curve->SetColor(clWindowText);
    std::string curvePValues;
    for (const char* p :
         {"0.001", "0.005", "0.01", "0.02", "0.03", "0.04", "0.05", "0.1",  "0.2",  "0.3",   "0.4",  "0.5",
          "0.6",   "0.7",   "0.8",  "0.9",  "0.95", "0.96", "0.97", "0.98", "0.99", "0.995", "0.999"})
        curvePValues += std::string(curvePValues.empty() ? "" : ",") + p;
    EXPECT_EQ(
        Payload(c),
        "{\"version\":3,\"title\":{\"caption\":\"\\u6c34\\u6587\",\"fontcolor\":0},\"series\":["
        "{\"class\":\"TSourcePointSeries\",\"title\":\"A\",\"color\":255,\"name\":\"SourceSeries2\","
        "\"PValues\":[0.5],\"YValues\":[1000],\"WValues\":[1],\"Labels\":[\"1990\"],\"Groups\":[1],"
        "\"Ex\":1000,\"Cv\":0,\"Cs\":0,\"LnEx\":0,\"LnCv\":0,\"LnCs\":0},"
        "{\"class\":\"TCustomMatchLineSeries\",\"title\":\"Ex:1000.00;Cv:0.50;Cs\\/Cv:2.00\","
        "\"color\":-16777208,\"name\":\"\",\"MatchLineType\":\"mltP3\",\"Ex\":1000,\"Cv\":0.5,\"Cs_Cv\":2,"
        "\"PValues\":[" +
            curvePValues + "],\"RefSourcePointSeries\":1}]}");
}

TEST(ResultDocument, ContentWithChineseTextsSurvivesSaveAndOpen) {
    TempFolder dir;
    TTarnChartContent saved;
    FillSample(saved);
    saved.Series(2)->SetVisible(false); // visibility is not kept
    SaveFile(saved, dir / "a.hfrq");

    const std::string payload = ZDecompress(ReadBytes(dir / "a.hfrq"));
    for (unsigned char ch : payload)
        ASSERT_LT(ch, 0x80u) << "the payload must be pure 7-bit text";

    TTarnChartContent opened;
    Recorder rec(opened);
    const TOpenResult r = OpenFile(opened, dir / "a.hfrq");
    ASSERT_EQ(r.Status, TOpenStatus::Opened) << r.Reason;
    EXPECT_EQ(rec.changes, 1); // one ContentReset
    EXPECT_EQ(Payload(opened), payload);

    EXPECT_EQ(opened.Title(), "某站洪峰流量频率曲线");
    EXPECT_EQ(opened.TitleFontColor(), clWindowText);
    ASSERT_EQ(opened.SeriesCount(), 6u);
    auto* a = dynamic_cast<TSourcePointSeries*>(opened.Series(1));
    auto* b = dynamic_cast<TSourcePointSeries*>(opened.Series(2));
    auto* cb = dynamic_cast<TCustomMatchLineSeries*>(opened.Series(3));
    auto* ca = dynamic_cast<TCustomMatchLineSeries*>(opened.Series(4));
    auto* typed = dynamic_cast<TCustomMatchLineSeries*>(opened.Series(5));
    ASSERT_TRUE(a && b && cb && ca && typed);
    EXPECT_EQ(a->Title(), "站原始数据系列");
    EXPECT_EQ(a->Labels(), (std::vector<std::string>{"1870年", "1990"}));
    EXPECT_EQ(a->ExtreamGroupValues(), (std::vector<double>{1, 0}));
    EXPECT_EQ(a->WValues(), (std::vector<double>{1, 0.5}));
    EXPECT_EQ(a->LnCs(), 0.112401);
    EXPECT_EQ(a->Color(), clRed);
    EXPECT_EQ(a->Name(), "SourceSeries2");
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->YValues()[0], 3.25e-6);
    EXPECT_EQ(cb->GetMatchLineType(), mltLogP3);
    EXPECT_EQ(cb->RefSourcePointSeries(), b);
    EXPECT_EQ(ca->RefSourcePointSeries(), a);
    EXPECT_EQ(ca->Title(), "P-Ⅲ型 适线");
    EXPECT_EQ(ca->YValues(), dynamic_cast<TCustomMatchLineSeries*>(saved.Series(4))->YValues());
    EXPECT_EQ(typed->RefSourcePointSeries(), nullptr);
    EXPECT_EQ(typed->GetMatchLineType(), mltGumbel);
}

TEST(ResultDocument, ReferenceKeyIsWrittenOnlyForCurvesThatHaveOne) {
    TTarnChartContent c;
    c.AddSourcePointSeries()->AddPXp(0.5, 1, "x");
    c.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    EXPECT_EQ(Payload(c).find("RefSourcePointSeries"), std::string::npos);
}

// The plotting position is kept with the series under a key of its own, written only when it is not
// the default: a document of Weibull frequencies is the text it always was (see the exact text above).
TEST(ResultDocument, PlottingPositionIsKeptOnlyWhenNotTheDefault) {
    TTarnChartContent c;
    TSourcePointSeries* s = c.AddSourcePointSeries();
    s->AddPXp(0.125, 7, "x");
    s->AddPXp(0.375, 5, "y");
    EXPECT_EQ(Payload(c).find("PlottingPosition"), std::string::npos);
    s->SetPlottingPosition(TPlottingPosition::Hazen);
    const json doc = BuildDocument(c);
    EXPECT_EQ(doc["series"][0]["PlottingPosition"], "hazen");

    TTarnChartContent read;
    ASSERT_TRUE(ReadDocument(doc, read));
    const auto* back = dynamic_cast<const TSourcePointSeries*>(read.Series(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PlottingPosition(), TPlottingPosition::Hazen);
    EXPECT_EQ(back->PValues(), s->PValues()); // the frequencies are stored as plotted, not recomputed
    EXPECT_EQ(Payload(read), Payload(c));

    // A name this program does not know (a later version's) leaves the default and the points as stored.
    json later = doc;
    later["series"][0]["PlottingPosition"] = "filliben";
    TTarnChartContent other;
    ASSERT_TRUE(ReadDocument(later, other));
    const auto* o = dynamic_cast<const TSourcePointSeries*>(other.Series(1));
    EXPECT_EQ(o->PlottingPosition(), TPlottingPosition::Weibull);
    EXPECT_EQ(o->PValues(), s->PValues());
}

// The sample treatment likewise: its own key, written only for a treatment other than the unified
// sample, read back, and an unknown name leaves the unified sample with the points as stored.
TEST(ResultDocument, SampleTreatmentIsKeptOnlyWhenNotTheDefault) {
    for (TSampleTreatment t : {TSampleTreatment::Independent, TSampleTreatment::HirschStedinger}) {
        SCOPED_TRACE(SampleTreatmentName(t));
        TTarnChartContent c;
        TSourcePointSeries* s = c.AddSourcePointSeries();
        s->AddPXp(0.125, 7, "1990");
        s->AddPXp(0.375, 5, "1991");
        EXPECT_EQ(Payload(c).find("SampleTreatment"), std::string::npos);
        s->SetSampleTreatment(t);
        s->SetPlottingPosition(TPlottingPosition::Blom);
        const json doc = BuildDocument(c);
        EXPECT_EQ(doc["series"][0]["SampleTreatment"], SampleTreatmentName(t));
        EXPECT_EQ(doc["series"][0]["PlottingPosition"], "blom");

        TTarnChartContent read;
        ASSERT_TRUE(ReadDocument(doc, read));
        const auto* back = dynamic_cast<const TSourcePointSeries*>(read.Series(1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->SampleTreatment(), t);
        EXPECT_EQ(back->PlottingPosition(), TPlottingPosition::Blom);
        EXPECT_EQ(back->PValues(), s->PValues());
        EXPECT_EQ(Payload(read), Payload(c));

        json later = doc;
        later["series"][0]["SampleTreatment"] = "gringorten-sample";
        TTarnChartContent other;
        ASSERT_TRUE(ReadDocument(later, other));
        const auto* o = dynamic_cast<const TSourcePointSeries*>(other.Series(1));
        EXPECT_EQ(o->SampleTreatment(), TSampleTreatment::Unified);
        EXPECT_EQ(o->PValues(), s->PValues());
    }
}

// The surveyed groups' perception thresholds are kept under a key of their own, written only when a
// group states one (null for a group that does not): a document without them is the text it always was.
TEST(ResultDocument, ThresholdsAreKeptOnlyWhenStated) {
    TTarnChartContent c;
    TSourcePointSeries* s = c.AddSourcePointSeries();
    s->AddPXp(0.02, 1200, 1.0, 1, "a");
    s->AddPXp(0.04, 950, 1.0, 2, "b");
    s->AddPXp(0.5, 500, 1.0, 0, "c");
    const std::string plain = Payload(c);
    EXPECT_EQ(plain.find("Thresholds"), std::string::npos);
    s->SetThresholds({std::nullopt, std::nullopt});
    EXPECT_EQ(Payload(c), plain) << "groups that state no threshold write nothing";
    s->SetThresholds({1000.5, std::nullopt});
    const json doc = BuildDocument(c);
    EXPECT_EQ(doc["series"][0]["Thresholds"], json::parse("[1000.5,null]"));

    TTarnChartContent read;
    ASSERT_TRUE(ReadDocument(doc, read));
    const auto* back = dynamic_cast<const TSourcePointSeries*>(read.Series(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Thresholds(), (std::vector<std::optional<double>>{1000.5, std::nullopt}));
    EXPECT_EQ(Payload(read), Payload(c));
}

// The series as entered goes into the document where it says more than the points: its entry order,
// its survey periods, its low-outlier threshold. A series the points give back whole writes nothing new,
// and every series reads back to the same series and the same document text.
TEST(ResultDocument, TheSeriesAsEnteredIsKeptWhereThePointsDoNotGiveIt) {
    const auto series = [](std::vector<TObservedValue> values) {
        TSourceSeries s;
        s.Title = "站";
        s.Observed.Values = std::move(values);
        return s;
    };
    const std::vector<TObservedValue> ranked = {{1200, "1991"}, {950, "1993"}, {600, "1990"}, {580, "1992"},
                                                {500, "1994"},  {450, "1995"}, {400, "1996"}};
    const std::vector<TObservedValue> byYear = {{600, "1990"}, {1200, "1991"}, {580, "1992"}, {950, "1993"},
                                                {500, "1994"}, {450, "1995"},  {400, "1996"}};
    struct Row {
        const char* why;
        TSourceSeries source;
        const char* newKeys; // the keys beyond the points, as written
    };
    std::vector<Row> rows;
    rows.push_back({"in the order of the points", series(ranked), "{}"});
    rows.push_back({"in the order of the years", series(byYear), R"({"Rows":[2,4,1,3,5,6,7]})"});
    {
        TSourceSeries s = series(byYear);
        s.Observed.Surveys = {TSurvey(80, 1, 0, 1000.0), TSurvey(40, 1)};
        s.Observed.LowThreshold = 420;
        s.Position = TPlottingPosition::Hazen;
        rows.push_back({"two groups, one threshold, a low-outlier threshold", s,
                        R"({"Thresholds":[1000,null],"Rows":[2,4,1,3,5,6,7],"SurveyPeriods":[80,40],)"
                        R"("LowThreshold":420})"});
    }
    {
        TSourceSeries s = series(ranked);
        s.Observed.Surveys = {TSurvey(30, 2)};
        s.Treatment = TSampleTreatment::HirschStedinger;
        rows.push_back({"a group of the Hirsch-Stedinger treatment", s, R"({"SurveyPeriods":[30]})"});
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        TTarnChartContent c;
        c.AddSourceSeries(r.source);
        const json doc = BuildDocument(c);
        json added = json::object();
        for (const char* key : {"Thresholds", "Rows", "SurveyPeriods", "LowThreshold"})
            if (doc["series"][0].contains(key))
                added[key] = doc["series"][0][key];
        EXPECT_EQ(added, json::parse(r.newKeys));

        TTarnChartContent read;
        ASSERT_TRUE(ReadDocument(json::parse(Payload(c)), read));
        EXPECT_EQ(Payload(read), Payload(c));
        const auto* back = dynamic_cast<const TSourcePointSeries*>(read.Series(1));
        ASSERT_NE(back, nullptr);
        if (added.empty()) {
            EXPECT_FALSE(back->Observed()); // rebuilt from the points, as for any older document
            continue;
        }
        ASSERT_TRUE(back->Observed());
        const TObservedSeries& o = *back->Observed();
        ASSERT_EQ(o.Values.size(), r.source.Observed.Values.size());
        for (std::size_t i = 0; i < o.Values.size(); ++i) {
            EXPECT_EQ(o.Values[i].X, r.source.Observed.Values[i].X) << i;
            EXPECT_EQ(o.Values[i].Label, r.source.Observed.Values[i].Label) << i;
        }
        ASSERT_EQ(o.Surveys.size(), r.source.Observed.Surveys.size());
        for (std::size_t k = 0; k < o.Surveys.size(); ++k) {
            EXPECT_EQ(o.Surveys[k].Year, r.source.Observed.Surveys[k].Year) << k;
            EXPECT_EQ(o.Surveys[k].Count, r.source.Observed.Surveys[k].Count) << k;
            EXPECT_EQ(o.Surveys[k].Threshold, r.source.Observed.Surveys[k].Threshold) << k;
        }
        EXPECT_EQ(o.LowThreshold, r.source.Observed.LowThreshold);
    }
}

// Values are written to 15 digits: two that differ only beyond them read back equal, and the series as
// entered may then rank them the other way round than its points. The document still opens, each value
// with its label.
TEST(ResultDocument, ValuesTheTextMakesEqualStillOpen) {
    TSourceSeries s;
    s.Observed.Values = {{600, "1990"}, {600.0000000000001, "1991"}, {580, "1992"}, {500, "1993"}};
    TTarnChartContent c;
    c.AddSourceSeries(s);
    const std::string text = Payload(c);
    ASSERT_NE(text.find(R"("Rows":[2,1,3,4])"), std::string::npos) << text;
    TTarnChartContent read;
    ASSERT_TRUE(ReadDocument(json::parse(text), read));
    const auto* back = dynamic_cast<const TSourcePointSeries*>(read.Series(1));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->Observed());
    const std::vector<TObservedValue>& values = back->Observed()->Values;
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].Label, "1990");
    EXPECT_EQ(values[1].Label, "1991");
    EXPECT_EQ(values[1].X, 600);
}

// A curve's confidence band is kept as settings under optional keys, written only for a band that is
// shown; settings this version cannot take leave the band off and the curve opens.
TEST(ResultDocument, ConfidenceBandSettingsAreKeptOnlyWhenShown) {
    TTarnChartContent c;
    TCustomMatchLineSeries* curve = c.AddMatchLineSeries(mltP3, 1000, 0.5, 2);
    EXPECT_EQ(Payload(c).find("Confidence"), std::string::npos);
    curve->SetBandSettings({true, 0.95, TBandMethod::Bootstrap, 500});
    const json doc = BuildDocument(c);
    EXPECT_EQ(doc["series"][0]["ConfidenceLevel"], 0.95);
    EXPECT_EQ(doc["series"][0]["ConfidenceMethod"], "bootstrap");
    EXPECT_EQ(doc["series"][0]["ConfidenceReplicates"], 500);

    TTarnChartContent read;
    ASSERT_TRUE(ReadDocument(doc, read));
    const auto* back = dynamic_cast<const TCustomMatchLineSeries*>(read.Series(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BandSettings(), (TBandSettings{true, 0.95, TBandMethod::Bootstrap, 500}));
    EXPECT_EQ(Payload(read), Payload(c));

    struct {
        const char* Key;
        json Value;
    } const cases[] = {
        {"ConfidenceMethod", "jackknife"}, {"ConfidenceLevel", 1.5}, {"ConfidenceReplicates", 10}};
    for (const auto& k : cases) {
        json odd = doc;
        odd["series"][0][k.Key] = k.Value;
        TTarnChartContent other;
        ASSERT_TRUE(ReadDocument(odd, other)) << k.Key;
        const auto* o = dynamic_cast<const TCustomMatchLineSeries*>(other.Series(1));
        ASSERT_NE(o, nullptr) << k.Key;
        EXPECT_FALSE(o->BandSettings().Shown) << k.Key;
        EXPECT_EQ(o->Ex(), 1000) << k.Key;
    }
}

TEST(ResultDocument, VersionOneDocumentsHaveNoGroupsNorStatistics) {
    TempFolder dir;
    const auto file =
        WriteDocument(dir, "v1.hfrq", R"({"version":1,"title":{"caption":"\u65e7\u7248","fontcolor":255},
      "series":[{"class":"TSourcePointSeries","title":"old","color":32768,"name":"SourceSeries2",
                 "PValues":[0.25,0.5],"YValues":[900,400],"WValues":[1,2],"Labels":["1950","1951"],
                 "Groups":[1,1],"Ex":650},
                {"class":"TP3MatchLineSeries","title":"fit","color":255,"name":"","Ex":650,"Cv":0.5,"Cs_Cv":2.5,
                 "RefSourcePointSeries":1}]})");
    TTarnChartContent c;
    ASSERT_EQ(OpenFile(c, file).Status, TOpenStatus::Opened);
    EXPECT_EQ(c.Title(), "旧版");
    EXPECT_EQ(c.TitleFontColor(), clRed);
    auto* s = dynamic_cast<TSourcePointSeries*>(c.Series(1));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ExtreamGroupValues(), (std::vector<double>{0, 0})); // not read in version 1
    EXPECT_EQ(s->Ex(), 0);                                           // nor the statistics
    EXPECT_EQ(s->WValues(), (std::vector<double>{1, 2}));
    EXPECT_EQ(s->Color(), clGreen);
    auto* curve = dynamic_cast<TCustomMatchLineSeries*>(c.Series(2));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->GetMatchLineType(), mltP3);
    EXPECT_EQ(curve->Title(), "fit");
    EXPECT_EQ(curve->Cs_Cv(), 2.5);
    EXPECT_EQ(curve->RefSourcePointSeries(), s);
}

TEST(ResultDocument, VersionTwoDocumentsHaveGroupsAndValueStatistics) {
    TempFolder dir;
    const auto file = WriteDocument(dir, "v2.hfrq", R"({"version":2,"title":{"caption":"v2","fontcolor":0},
      "series":[{"class":"TSourcePointSeries","title":"s","color":0,"name":"x",
                 "PValues":[0.02,0.3],"YValues":[1200,600],"WValues":[1,1],"Labels":["1870","1990"],
                 "Groups":[1,0],"Ex":458.2,"Cv":0.38,"Cs":0.83,"LnEx":6,"LnCv":0.05,"LnCs":0.1}]})");
    TTarnChartContent c;
    ASSERT_EQ(OpenFile(c, file).Status, TOpenStatus::Opened);
    auto* s = dynamic_cast<TSourcePointSeries*>(c.Series(1));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ExtreamGroupValues(), (std::vector<double>{1, 0}));
    EXPECT_EQ(s->Ex(), 458.2);
    EXPECT_EQ(s->Cs(), 0.83);
    EXPECT_EQ(s->LnEx(), 0); // statistics of the logarithms arrived with version 3
    EXPECT_EQ(s->LnCs(), 0);
    EXPECT_EQ(s->Name(), "SourceSeries2");
}

TEST(ResultDocument, ClassNamesDecideWhatAnEntryCreatesPerVersion) {
    struct Row {
        int version;
        const char* cls;
        bool curve, points;
    } rows[] = {
        {1, "TP3MatchLineSeries", true, false},
        {2, "TP3MatchLineSeries", true, false},
        {3, "TP3MatchLineSeries", false, false},
        {1, "TCustomMatchLineSeries", false, false},
        {2, "TCustomMatchLineSeries", false, false},
        {3, "TCustomMatchLineSeries", true, false},
        {3, "tcustommatchlineseries", false, false},
        {1, "TSourcePointSeries", false, true},
        {3, "TSourcePointSeries", false, true},
        {3, "tSourcePointSeries", false, false},
        {3, "TLineSeries", false, false},
        {3, "", false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.version) + " " + r.cls);
        json entry = {{"class", r.cls},   {"title", "t"},   {"color", 0},      {"MatchLineType", "mltGumbel"},
                      {"Ex", 1000},       {"Cv", 0.5},      {"Cs_Cv", 2},      {"PValues", {0.5}},
                      {"YValues", {100}}, {"WValues", {1}}, {"Labels", {"a"}}, {"Groups", {0}}};
        json doc = {{"version", r.version}, {"title", {{"caption", "c"}}}, {"series", {entry}}};
        TTarnChartContent c;
        ASSERT_TRUE(ReadDocument(doc, c));
        EXPECT_EQ(c.MatchLineSeries().size(), r.curve ? 1u : 0u);
        EXPECT_EQ(c.SourceSeries().size(), r.points ? 1u : 0u);
        if (r.curve) {
            EXPECT_EQ(c.MatchLineSeries()[0]->GetMatchLineType(), r.version == 3 ? mltGumbel : mltP3);
        }
    }
}

TEST(ResultDocument, ReferencesNameTheOriginalPositionsAcrossSkippedEntries) {
    json doc = json::parse(R"({"version":3,"title":{"caption":"refs"},"series":[
        {"class":"TSourcePointSeries","title":"A","PValues":[0.5],"YValues":[1],"WValues":[1],"Labels":[""],"Groups":[0]},
        {"class":"TUnknownSeries","title":"skipped"},
        {"class":"TSourcePointSeries","title":"B","PValues":[0.5],"YValues":[2],"WValues":[1],"Labels":[""],"Groups":[0]},
        {"class":"TCustomMatchLineSeries","title":"to B","MatchLineType":"mltP3","Ex":1000,"Cv":0.5,"Cs_Cv":2,"RefSourcePointSeries":3},
        {"class":"TCustomMatchLineSeries","title":"to A","MatchLineType":"MLTP3","Ex":1000,"Cv":0.5,"Cs_Cv":2,"RefSourcePointSeries":1},
        {"class":"TCustomMatchLineSeries","title":"to skipped","MatchLineType":"mltP3","Ex":1000,"Cv":0.5,"Cs_Cv":2,"RefSourcePointSeries":2},
        {"class":"TCustomMatchLineSeries","title":"unknown type","MatchLineType":"mltWeibull","Ex":1000,"Cv":0.5,"Cs_Cv":2,"RefSourcePointSeries":1},
        {"class":"TCustomMatchLineSeries","title":"to a curve","MatchLineType":"mltP3","Ex":1000,"Cv":0.5,"Cs_Cv":2,"RefSourcePointSeries":4},
        {"class":"TCustomMatchLineSeries","title":"beyond","MatchLineType":"mltP3","Ex":1000,"Cv":0.5,"Cs_Cv":2,"RefSourcePointSeries":99},
        {"class":"TCustomMatchLineSeries","title":"negative","MatchLineType":"mltP3","Ex":1000,"Cv":0.5,"Cs_Cv":2,"RefSourcePointSeries":-1},
        {"class":"TCustomMatchLineSeries","title":"none","MatchLineType":"mltP3","Ex":1000,"Cv":0.5,"Cs_Cv":2,"RefSourcePointSeries":0}
    ]})");
    TTarnChartContent c;
    ASSERT_TRUE(ReadDocument(doc, c));
    auto points = c.SourceSeries();
    ASSERT_EQ(points.size(), 2u);
    const std::map<std::string, TSourcePointSeries*> expected = {
        {"to B", points[1]}, {"to A", points[0]},   {"to skipped", nullptr}, {"to a curve", nullptr},
        {"beyond", nullptr}, {"negative", nullptr}, {"none", nullptr}};
    auto curves = c.MatchLineSeries();
    ASSERT_EQ(curves.size(), expected.size()); // the unknown type created nothing
    for (auto* curve : curves)
        EXPECT_EQ(curve->RefSourcePointSeries(), expected.at(curve->Title())) << curve->Title();
    EXPECT_EQ(points[1]->Name(), "SourceSeries3"); // named by what the chart holds, not by the index
}

TEST(ResultDocument, EmptyAndOddButValidContents) {
    TempFolder dir;
    TTarnChartContent c;
    FillSample(c);
    auto file = WriteDocument(dir, "empty.hfrq", R"({"version":3,"title":{"caption":"\u7a7a"},"series":[]})");
    ASSERT_EQ(OpenFile(c, file).Status, TOpenStatus::Opened);
    EXPECT_EQ(c.SeriesCount(), 1u);
    EXPECT_EQ(c.Title(), "空");

    // No points; a curve whose stored frequencies are odd gets the chart's grid anyway; missing
    // scalars read as 0 or empty.
    file = WriteDocument(dir, "odd.hfrq", R"({"version":3.0,"title":{},"series":[
        {"class":"TSourcePointSeries","YValues":[]},
        {"class":"TCustomMatchLineSeries","MatchLineType":"mltNormal","Ex":100,"Cv":0.1,"PValues":[0.5,0.7],
         "RefSourcePointSeries":1.0}]})");
    ASSERT_EQ(OpenFile(c, file).Status, TOpenStatus::Opened);
    ASSERT_EQ(c.SeriesCount(), 3u);
    EXPECT_EQ(c.Title(), "");
    EXPECT_EQ(c.Series(1)->Count(), 0u);
    EXPECT_EQ(c.Series(1)->Title(), "");
    auto* curve = dynamic_cast<TCustomMatchLineSeries*>(c.Series(2));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->PValues().size(), 23u);
    EXPECT_EQ(curve->Cs_Cv(), 0);
    EXPECT_EQ(curve->RefSourcePointSeries(), c.Series(1));
}

TEST(ResultDocument, UnknownVersionsChangeNothingAndAreNotFailures) {
    TempFolder dir;
    for (const char* version : {"", "\"version\":0,", "\"version\":4,", "\"version\":\"3\",",
                                "\"version\":2.5,", "\"version\":null,"}) {
        SCOPED_TRACE(version);
        TTarnChartContent c;
        FillSample(c);
        const std::string before = Payload(c);
        Recorder rec(c);
        const auto file = WriteDocument(
            dir, "v.hfrq", std::string("{") + version + R"("title":{"caption":"x"},"series":[]})");
        EXPECT_EQ(OpenFile(c, file).Status, TOpenStatus::VersionIgnored);
        EXPECT_EQ(Payload(c), before);
        EXPECT_EQ(rec.changes, 0);
    }
}

TEST(ResultDocument, DamagedDocumentsAreRefusedWholeAndLeaveTheContentAsItWas) {
    const std::string point = R"("class":"TSourcePointSeries","title":"s","color":0)";
    const std::string arrays =
        R"("PValues":[0.1,0.2],"YValues":[10,20],"WValues":[1,1],"Labels":["a","b"],"Groups":[0,1])";
    const std::string curve =
        R"("class":"TCustomMatchLineSeries","title":"c","color":0,"MatchLineType":"mltP3","Ex":1000,"Cv":0.5,"Cs_Cv":2)";
    auto doc = [](const std::string& series) {
        return R"({"version":3,"title":{"caption":"bad","fontcolor":0},"series":[)" + series + "]}";
    };
    auto without = [&](const char* key) {
        json e = json::parse("{" + point + "," + arrays + "}");
        e.erase(key);
        return doc(e.dump());
    };
    auto with = [&](const char* key, const char* value) {
        json e = json::parse("{" + point + "," + arrays + "}");
        e[key] = json::parse(value);
        return doc(e.dump());
    };
    struct Row {
        const char* why;
        std::string payload;
    } rows[] = {
        {"no title", R"({"version":3,"series":[]})"},
        {"title not an object", R"({"version":3,"title":"t","series":[]})"},
        {"no series", R"({"version":3,"title":{}})"},
        {"series not an array", R"({"version":3,"title":{},"series":{}})"},
        {"caption a number", R"({"version":3,"title":{"caption":5},"series":[]})"},
        {"font colour a real", R"({"version":3,"title":{"fontcolor":1.5},"series":[]})"},
        {"font colour out of range", R"({"version":3,"title":{"fontcolor":99999999999},"series":[]})"},
        {"entry not an object", doc("3")},
        {"class not a text", doc(R"({"class":7})")},
        {"PValues shorter", with("PValues", "[0.1]")},
        {"WValues missing", without("WValues")},
        {"Labels missing", without("Labels")},
        {"Groups missing", without("Groups")},
        {"YValues a text", with("YValues", "\"10,20\"")},
        {"a value a text", with("YValues", "[10,\"20\"]")},
        {"a label an object", with("Labels", "[\"a\",{}]")},
        {"a group a real", with("Groups", "[0,0.5]")},
        {"a frequency of 0", with("PValues", "[0,0.2]")},
        {"a frequency of 1", with("PValues", "[0.1,1]")},
        {"a frequency above 1", with("PValues", "[0.1,1.5]")},
        {"a frequency below 0", with("PValues", "[-0.1,0.2]")},
        {"a value beyond the reals",
         doc("{" + point +
             R"(,"PValues":[0.1,0.2],"YValues":[10,1e999],"WValues":[1,1],"Labels":["a","b"],"Groups":[0,1]})")},
        {"colour a text", with("color", "\"red\"")},
        {"title an array", with("title", "[]")},
        {"statistic a Boolean", with("Ex", "true")},
        {"curve parameter a text", doc("{" + curve + R"(,"Ex":"1000"})")},
        {"reference a text", doc("{" + curve + R"(,"RefSourcePointSeries":"1"})")},
        {"MatchLineType a number", doc("{" + curve + R"(,"MatchLineType":2})")},
        {"plotting position a number", with("PlottingPosition", "0.5")},
        {"sample treatment a number", with("SampleTreatment", "2")},
        {"thresholds not an array", with("Thresholds", "1000")},
        {"a threshold a text", with("Thresholds", R"(["1000"])")},
        {"rows not an order of the points", with("Rows", "[1,1]")},
        {"rows fewer than the points", with("Rows", "[2]")},
        {"a row beyond the points", with("Rows", "[3,1]")},
        {"survey periods a number", with("SurveyPeriods", "50")},
        {"a survey period of 0", with("SurveyPeriods", "[0]")},
        {"survey periods the frequencies contradict",
         doc("{" + point +
             R"(,"PValues":[0.0196078431372549,0.5],"YValues":[20,10],"WValues":[1,1],"Labels":["a","b"],)"
             R"("Groups":[1,0],"SurveyPeriods":[40]})")},
        {"survey periods without their groups", with("SurveyPeriods", "[]")},
        {"more thresholds than survey periods",
         doc("{" + point + "," + arrays + R"(,"Thresholds":[15,null],"SurveyPeriods":[50]})")},
        {"a low-outlier threshold a text", with("LowThreshold", "\"5\"")},
        {"a bad entry after good ones", doc("{" + point + "," + arrays + "},{" + curve + "},[]")},
    };
    TempFolder dir;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        TTarnChartContent c;
        FillSample(c);
        const std::string before = Payload(c);
        Recorder rec(c);
        const auto file = WriteDocument(dir, "bad.hfrq", r.payload);
        const TOpenResult result = OpenFile(c, file);
        EXPECT_EQ(result.Status, TOpenStatus::Failed);
        EXPECT_EQ(result.Message, OpenFailureMessage(file));
        EXPECT_FALSE(result.Reason.empty());
        EXPECT_EQ(Payload(c), before);
        EXPECT_EQ(rec.changes, 0);
    }
}

TEST(ResultDocument, UnreadableFilesAreRefusedWithTheWarningText) {
    TempFolder dir;
    WriteBytes(dir / "plain.hfrq", R"({"version":3,"title":{},"series":[]})");
    WriteBytes(dir / "cut.hfrq", ZCompress(R"({"version":3,"title":{},"series":[]})").substr(0, 12));
    WriteBytes(dir / "array.hfrq", ZCompress("[3]"));
    WriteBytes(dir / "text.hfrq", ZCompress("{version:3}"));
    for (const char* name : {"missing.hfrq", "plain.hfrq", "cut.hfrq", "array.hfrq", "text.hfrq"}) {
        SCOPED_TRACE(name);
        TTarnChartContent c;
        FillSample(c);
        const std::string before = Payload(c);
        const TOpenResult r = OpenFile(c, dir / name);
        EXPECT_EQ(r.Status, TOpenStatus::Failed);
        EXPECT_EQ(r.Message,
                  "无法打开文件\"" + (dir / name).string() + "\"，可能文件已损坏或者文件版本不兼容。");
        EXPECT_EQ(Payload(c), before);
    }
}

TEST(ResultDocument, AFailedSaveIsReportedAndKeepsThePreviousDocument) {
    TempFolder dir;
    TTarnChartContent c;
    FillSample(c);
    SaveFile(c, dir / "doc.hfrq");
    const std::string before = ReadBytes(dir / "doc.hfrq");
    c.SetTitle("changed");
    std::filesystem::create_directory(dir / "doc2.hfrq");
    EXPECT_THROW(SaveFile(c, dir / "doc2.hfrq"), EDocumentError);
    EXPECT_THROW(SaveFile(c, dir / "missing" / "doc.hfrq"), EDocumentError);
    EXPECT_EQ(ReadBytes(dir / "doc.hfrq"), before);
}

namespace {

std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(ResultDocument, ACurveTheKernelsRefuseIsSkippedWithItsReasonAndTheRestOpens) {
    TempFolder dir;
    const auto file =
        WriteDocument(dir, "badcurve.hfrq", R"({"version":3,"title":{"caption":"mixed"},"series":[
        {"class":"TSourcePointSeries","title":"peaks","PValues":[0.2,0.5],"YValues":[900,500],"WValues":[1,1],"Labels":["a","b"],"Groups":[0,0]},
        {"class":"TCustomMatchLineSeries","title":"bad","MatchLineType":"mltLogNormal","Ex":-5,"Cv":0.5,"Cs_Cv":2,"RefSourcePointSeries":1},
        {"class":"TCustomMatchLineSeries","title":"huge","MatchLineType":"mltP3","Ex":1000,"Cv":1e308,"Cs_Cv":2,"RefSourcePointSeries":1},
        {"class":"TCustomMatchLineSeries","title":"good","MatchLineType":"mltP3","Ex":700,"Cv":0.4,"Cs_Cv":2.5,"RefSourcePointSeries":1}
    ]})");
    const std::string before = FileBytes(file);
    TTarnChartContent c;
    const TOpenResult r = OpenFile(c, file);
    ASSERT_EQ(r.Status, TOpenStatus::Opened) << r.Reason;
    ASSERT_EQ(c.SourceSeries().size(), 1u);
    ASSERT_EQ(c.MatchLineSeries().size(), 1u);
    EXPECT_EQ(c.MatchLineSeries()[0]->Title(), "good");
    EXPECT_EQ(c.MatchLineSeries()[0]->RefSourcePointSeries(), c.SourceSeries()[0]);
    ASSERT_EQ(r.Skipped.size(), 2u);
    EXPECT_EQ(r.Skipped[0].Entry, 1u);
    EXPECT_EQ(r.Skipped[0].Title, "bad");
    EXPECT_EQ(r.Skipped[0].Type, mltLogNormal);
    EXPECT_NE(r.Skipped[0].Reason.find("Ex = -5"), std::string::npos) << r.Skipped[0].Reason;
    EXPECT_EQ(r.Skipped[1].Title, "huge");
    EXPECT_NE(r.Skipped[1].Reason.find("overflows"), std::string::npos) << r.Skipped[1].Reason;
    EXPECT_EQ(FileBytes(file), before);
}

// GEV, GLO and LN3 curves are written with their identifiers and read back as the same curves; a
// document holding only the five older types is written as before (SmallDocumentHasExactlyTheExpectedText).
// A curve whose skewness its type cannot take is left out with a reason naming the type and the range.
TEST(ResultDocument, CurvesOfTheShapeTypesSurviveSaveAndOpen) {
    TempFolder dir;
    TTarnChartContent saved;
    TSourcePointSeries* s = saved.AddSourcePointSeries();
    s->AddPXp(0.5, 1000, "x");
    const struct {
        TMatchLineType Type;
        const char* Id;
        double Cs_Cv;
    } types[] = {{mltGEV, "mltGEV", -1.5}, {mltGLO, "mltGLO", 0.75}, {mltLN3, "mltLN3", 4.2}};
    for (const auto& t : types)
        saved.AddMatchLineSeries(t.Type, 1234.5, 0.35, t.Cs_Cv)->SetRefSourcePointSeries(s);
    SaveFile(saved, dir / "shapes.hfrq");
    const std::string payload = ZDecompress(ReadBytes(dir / "shapes.hfrq"));
    for (const auto& t : types)
        EXPECT_NE(payload.find(std::string("\"MatchLineType\":\"") + t.Id + "\""), std::string::npos) << t.Id;

    TTarnChartContent opened;
    const TOpenResult r = OpenFile(opened, dir / "shapes.hfrq");
    ASSERT_EQ(r.Status, TOpenStatus::Opened) << r.Reason;
    ASSERT_EQ(opened.MatchLineSeries().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto* a = saved.MatchLineSeries()[i];
        const auto* b = opened.MatchLineSeries()[i];
        EXPECT_EQ(b->GetMatchLineType(), types[i].Type);
        EXPECT_EQ(b->Cs_Cv(), types[i].Cs_Cv);
        EXPECT_EQ(b->YValues(), a->YValues()) << types[i].Id;
        EXPECT_EQ(b->RefSourcePointSeries(), opened.SourceSeries()[0]);
    }
    EXPECT_EQ(Payload(opened), payload);

    const auto file =
        WriteDocument(dir, "badshape.hfrq", R"({"version":3,"title":{"caption":"shapes"},"series":[
        {"class":"TCustomMatchLineSeries","title":"steep","MatchLineType":"mltgev","Ex":1000,"Cv":0.5,"Cs_Cv":500},
        {"class":"TCustomMatchLineSeries","title":"fine","MatchLineType":"MLTLN3","Ex":1000,"Cv":0.5,"Cs_Cv":-3}
    ]})");
    TTarnChartContent c;
    const TOpenResult bad = OpenFile(c, file);
    ASSERT_EQ(bad.Status, TOpenStatus::Opened) << bad.Reason;
    ASSERT_EQ(c.MatchLineSeries().size(), 1u);
    EXPECT_EQ(c.MatchLineSeries()[0]->GetMatchLineType(), mltLN3);
    ASSERT_EQ(bad.Skipped.size(), 1u);
    EXPECT_EQ(bad.Skipped[0].Type, mltGEV);
    EXPECT_NE(bad.Skipped[0].Reason.find("mltGEV"), std::string::npos) << bad.Skipped[0].Reason;
    EXPECT_NE(bad.Skipped[0].Reason.find("-100 <= Cs <= 100"), std::string::npos) << bad.Skipped[0].Reason;
}

// Opening, saving and clearing a document cost time in proportion to its series: many empty observed
// series (a few bytes each in the file) once took minutes, each new one searching the earlier ones for
// a free name. Not a timing test: 200,000 series are compared with 20,000 in the same run, and a cost
// growing with the square of the number would be a hundred times, not ten times, larger.
TEST(ResultDocumentScale, ManySeriesTakeLinearTime) {
    auto run = [](int n) {
        json doc = json::parse(R"({"version":3,"title":{"caption":"t"},"series":[]})");
        json entry = json::parse(R"({"class":"TSourcePointSeries","title":"","YValues":[]})");
        json curve = json::parse(R"({"class":"TCustomMatchLineSeries","MatchLineType":"mltP3",)"
                                 R"("Ex":1000,"Cv":0.5,"Cs_Cv":3,"RefSourcePointSeries":1})");
        for (int i = 0; i < n; ++i)
            doc["series"].push_back(i % 1000 == 999 ? curve : entry);
        const auto start = std::chrono::steady_clock::now();
        TTarnChartContent content;
        EXPECT_TRUE(ReadDocument(doc, content));
        EXPECT_EQ(content.SeriesCount(), std::size_t(n) + 1);
        const json written = BuildDocument(content);
        EXPECT_EQ(written["series"].size(), std::size_t(n));
        EXPECT_EQ(written["series"][999]["RefSourcePointSeries"], 1);
        // Names stay unique however many there are.
        EXPECT_EQ(content.Series(std::size_t(n) - 1)->Name(), "SourceSeries" + std::to_string(n));
        content.ClearSeries();
        EXPECT_EQ(content.SeriesCount(), 1u);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double small = run(20000);
    small = std::min(small, run(20000)); // the least of two, less disturbed by a busy machine
    const double large = run(200000);
    EXPECT_LT(large, 40 * small) << "20,000 series: " << small << " s, 200,000: " << large << " s";
}
