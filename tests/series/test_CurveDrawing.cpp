// Curves drawn only where their values can exist: a curve of floods stops at 0 and says where, and
// its band is clipped the same way.
#include <gtest/gtest.h>

#include <memory>

#include "series/CurveDrawing.h"

namespace tarn {
namespace {

std::unique_ptr<TCustomMatchLineSeries> Curve(TMatchLineType type, double Ex, double Cv, double Cs_Cv) {
    auto curve = std::make_unique<TCustomMatchLineSeries>();
    curve->SetMatchLineType(type);
    curve->SetParams(Ex, Cv, Cs_Cv);
    return curve;
}

// Curves that run below 0 at the dry end: a moment P-III with Cs below 2Cv (lower bound below 0), a
// Gumbel and a normal curve of a large Cv.
TEST(CurveDrawing, ACurveOfFloodsStopsAtZeroAndTheCutIsKept) {
    const struct {
        TMatchLineType Type;
        double Ex, Cv, Cs_Cv;
    } rows[] = {{mltP3, 1000, 0.6, 1.5}, {mltGumbel, 1000, 0.8, 0}, {mltNormal, 1000, 0.5, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << row.Type << " Cv " << row.Cv << " Cs/Cv " << row.Cs_Cv);
        const auto owned = Curve(row.Type, row.Ex, row.Cv, row.Cs_Cv);
        const TCustomMatchLineSeries& curve = *owned;
        ASSERT_LT(curve.P2Xp(DrawingMaxFrequency, row.Ex, row.Cv, row.Cs_Cv), 0)
            << "the fixture runs below 0";
        const TCurveDrawing drawing = DrawCurve(curve);
        ASSERT_EQ(drawing.Cuts.size(), 1u);
        const TCurvePoint cut = drawing.Cuts[0];
        EXPECT_EQ(cut.Xp, 0.0);
        EXPECT_NEAR(curve.P2Xp(cut.P, row.Ex, row.Cv, row.Cs_Cv), 0, 1e-6 * row.Ex)
            << "the cut is where it meets 0";
        ASSERT_FALSE(drawing.Points.empty());
        for (const TCurvePoint& p : drawing.Points)
            EXPECT_GE(p.Xp, 0) << "at P = " << p.P;
        EXPECT_EQ(drawing.Points.back().P, cut.P) << "the line runs down to the cut";
        for (std::size_t i = 1; i < drawing.Points.size(); ++i)
            ASSERT_LT(drawing.Points[i - 1].X, drawing.Points[i].X);
    }
}

TEST(CurveDrawing, CurvesThatStayPositiveAreNotCut) {
    const auto boundedCurve = Curve(mltP3, 1000, 0.5, 3); // lower bound 1000/3 above 0
    const TCustomMatchLineSeries& bounded = *boundedCurve;
    EXPECT_TRUE(DrawCurve(bounded).Cuts.empty());
    EXPECT_EQ(DrawCurve(bounded).Points.size(), 241u);
    // A log-Pearson III curve is positive by construction, also of values below 1 (a negative mean
    // of ln X): it has no floor to meet.
    const auto logCurve = Curve(mltLogP3, -0.5, -0.5, 0);
    const TCustomMatchLineSeries& logP3 = *logCurve;
    EXPECT_FALSE(DrawingFloor(logP3).has_value());
    EXPECT_TRUE(DrawCurve(logP3).Cuts.empty());
    EXPECT_EQ(DrawCurve(logP3).Points.size(), 241u);
}

// Analytic bands of curves that reach 0: lower limits go below 0 and upper limits turn up at the dry
// end, and neither is drawn there.
TEST(CurveDrawing, TheBandIsClippedLikeItsCurve) {
    bool anyLowerBelow = false, anyUpperTurns = false;
    for (const TMatchLineType type : {mltNormal, mltP3, mltGumbel}) {
        SCOPED_TRACE(::testing::Message() << "type " << type);
        const auto owned = Curve(type, 1000, 0.6, type == mltP3 ? 1.5 : 0);
        TCustomMatchLineSeries& curve = *owned;
        TBandSettings settings;
        settings.Shown = true;
        curve.SetBandSettings(settings);
        curve.SetBand(std::make_shared<TConfidenceBand>(
            TConfidenceBand::Analytic(type, {curve.Ex(), curve.Cv(), curve.Cs_Cv()}, 20, settings.Level)));
        ASSERT_FALSE(curve.BandPoints().empty());
        bool lowerBelow = false, upperTurns = false;
        for (std::size_t i = 0; i < curve.BandPoints().size(); ++i) {
            lowerBelow |= curve.BandPoints()[i].Lower < 0;
            upperTurns |= i > 0 && curve.BandPoints()[i].Upper > curve.BandPoints()[i - 1].Upper;
        }
        anyLowerBelow |= lowerBelow;
        anyUpperTurns |= upperTurns;

        const TBandDrawing band = DrawBand(curve);
        const TCurveDrawing drawn = DrawCurve(curve);
        ASSERT_FALSE(band.Lower.empty());
        ASSERT_FALSE(band.Upper.empty());
        for (const auto* limit : {&band.Lower, &band.Upper})
            for (std::size_t i = 0; i < limit->size(); ++i) {
                EXPECT_GE((*limit)[i].Xp, 0);
                EXPECT_LE((*limit)[i].P, drawn.Points.back().P) << "not beyond the curve's end";
                if (i > 0) {
                    EXPECT_LE((*limit)[i].Xp, (*limit)[i - 1].Xp) << "at P = " << (*limit)[i].P;
                }
            }
        EXPECT_EQ(band.Upper.front().P, curve.BandPoints().front().P) << "the rare end is all there";
    }
    // The fixtures show both faults the clipping is for.
    EXPECT_TRUE(anyLowerBelow) << "a lower limit runs below 0";
    EXPECT_TRUE(anyUpperTurns) << "an upper limit turns up at the dry end";
}

} // namespace
} // namespace tarn
