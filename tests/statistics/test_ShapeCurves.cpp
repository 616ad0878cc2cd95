#include "statistics/ShapeCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "statistics/Densities.h"

using namespace tarn;

namespace {

// The records of reference/shape_curve_reference.txt (made by reference/make_shape_curve_reference.py).
struct Row {
    std::string Kind;
    TMatchLineType Type;
    std::vector<double> Numbers;
};

const std::vector<Row>& Reference() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        std::ifstream in(TARN_SOURCE_DIR "/tests/statistics/reference/shape_curve_reference.txt");
        if (!in)
            throw std::runtime_error("cannot read shape_curve_reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            Row r;
            std::string type;
            words >> r.Kind >> type;
            r.Type = static_cast<TMatchLineType>(StrToMatchLineType(type));
            double v;
            while (words >> v)
                r.Numbers.push_back(v);
            out.push_back(r);
        }
        return out;
    }();
    return rows;
}

// Every record of a kind, with the worst error (relative, or absolute below 1) printed on failure; LN3
// may have its own tolerance.
template <class F>
void CheckAll(const char* kind, int expectedRows, double tolerance, double ln3Tolerance, F computed) {
    int n = 0;
    double worst = 0;
    std::string where;
    for (const Row& r : Reference()) {
        if (r.Kind != kind)
            continue;
        ++n;
        const double expected = r.Numbers.back();
        const double got = computed(r);
        const double err = std::fabs(got - expected) / std::max(1.0, std::fabs(expected)) /
                           (r.Type == mltLN3 ? ln3Tolerance : tolerance);
        if (!(err <= worst)) {
            worst = err;
            std::ostringstream s;
            s.precision(17);
            s << MatchLineTypeToStr(r.Type);
            for (double v : r.Numbers)
                s << " " << v;
            s << " -> " << got;
            where = s.str();
        }
    }
    EXPECT_EQ(n, expectedRows) << kind;
    EXPECT_LE(worst, 1.0) << kind << ", worst row (error / tolerance " << worst << "): " << where;
}

TEST(ShapeCurves, SkewnessOfTheShapeMatchesTheReference) {
    CheckAll("skew", 38, 1e-13, 1e-15, [](const Row& r) {
        const double s = r.Numbers[0];
        return r.Type == mltGEV ? GevSkewness(s) : r.Type == mltGLO ? GloSkewness(s) : Ln3Skewness(s);
    });
}

// GEV and GLO design values are closed forms of the shape. LN3 takes its normal quantile from the kernel
// the normal and log-normal curves use (AS 111), so that it meets the normal curve at Cs = 0 to the bit;
// that kernel is good to about 1e-5 standard deviations in the far tail, which the exponential of the
// log-normal part can raise to a few 1e-5 of the value.
TEST(ShapeCurves, DesignValuesMatchTheReference) {
    CheckAll("xp", 286, 1e-12, 5e-5, [](const Row& r) {
        return MatchLineP2Xp(r.Type, r.Numbers[3], r.Numbers[0], r.Numbers[1], r.Numbers[2]);
    });
}

TEST(ShapeCurves, ExceedanceAndDensityMatchTheReference) {
    CheckAll("p", 130, 1e-12, 1e-12, [](const Row& r) {
        return MatchLineXp2P(r.Type, r.Numbers[3], r.Numbers[0], r.Numbers[1], r.Numbers[2]);
    });
    CheckAll("lnf", 130, 1e-11, 1e-11, [](const Row& r) {
        const auto l = LogDensity(r.Type, r.Numbers[3], r.Numbers[0], r.Numbers[1], r.Numbers[2]);
        return l ? *l : -1e300;
    });
}

TEST(ShapeCurves, LMomentsMatchTheIntegralsOfTheQuantileFunction) {
    int n = 0;
    for (const Row& r : Reference()) {
        if (r.Kind != "lmom")
            continue;
        const TShapeCurve c = ShapeCurve(r.Type, r.Numbers[0]);
        EXPECT_NEAR(c.L2OverS(), r.Numbers[1], 1e-13) << MatchLineTypeToStr(r.Type) << " Cs " << r.Numbers[0];
        EXPECT_NEAR(c.LSkewness(), r.Numbers[2], 1e-13)
            << MatchLineTypeToStr(r.Type) << " Cs " << r.Numbers[0];
        ++n;
    }
    EXPECT_EQ(n, 26);
}

// Skewness -> shape -> skewness across the whole admissible range, through the switch from the power
// series to the gamma functions at |k| = 0.1, and the L-skewness -> shape -> L-skewness route likewise.
TEST(ShapeCurves, SkewnessAndShapeRoundTrip) {
    std::vector<double> skews;
    for (double cs = -ShapeCurveSkewLimit; cs <= ShapeCurveSkewLimit; cs += 0.37)
        skews.push_back(cs);
    for (double cs :
         {-100.0, -1e-9, 0.0, 1e-12, 0.6376371339031444, 1.1395470994046486, 1.13954709940465, 100.0})
        skews.push_back(cs);
    for (TMatchLineType type : {mltGEV, mltGLO, mltLN3}) {
        for (double cs : skews) {
            const TShapeCurve c = ShapeCurve(type, cs);
            const double back = type == mltGEV   ? GevSkewness(c.K)
                                : type == mltGLO ? GloSkewness(c.K)
                                                 : Ln3Skewness(c.K);
            EXPECT_NEAR(back, cs, 1e-12 * std::max(1.0, std::fabs(cs))) << MatchLineTypeToStr(type);
            const TShapeCurve l = ShapeCurveFromLSkewness(type, c.LSkewness());
            EXPECT_NEAR(l.Cs, cs, 1e-9 * std::max(1.0, std::fabs(cs)))
                << MatchLineTypeToStr(type) << " via tau3";
        }
    }
}

// Near a shape of 0 each curve runs into its two-parameter limit without a jump: GEV into the Gumbel curve
// at the Gumbel skew, GLO into the logistic and LN3 into the normal curve at Cs = 0; and the moments from
// the series meet those from the gamma functions where the computation switches.
TEST(ShapeCurves, LimitingCasesHaveNoJump) {
    const double gumbelSkew = GevSkewness(0);
    EXPECT_NEAR(gumbelSkew, 1.1395470994046486, 1e-15);
    EXPECT_EQ(GloSkewness(0), 0.0);
    for (double P : {1e-6, 0.001, 0.01, 0.5, 0.99}) {
        // The Gumbel curve of mean 1000 and standard deviation 500, from ln(-ln(1 - P)) kept to the last
        // digit (the Gumbel kernel's 1 - P loses some at small P).
        const double alpha = 500 * std::sqrt(6.0) / M_PI;
        const double gumbel = 1000 - 0.5772156649015329 * alpha - alpha * std::log(-std::log1p(-P));
        const double atLimit = MatchLineP2Xp(mltGEV, P, 1000, 0.5, gumbelSkew / 0.5);
        EXPECT_NEAR(atLimit, gumbel, 1e-13 * gumbel) << P;
        for (double d : {1e-14, -1e-14, 1e-9})
            EXPECT_NEAR(MatchLineP2Xp(mltGEV, P, 1000, 0.5, (gumbelSkew + d) / 0.5), atLimit,
                        1e-13 * gumbel + 1e4 * std::fabs(d))
                << P << " " << d;
        // LN3 takes the full-precision normal quantile; the normal curve keeps the probability axis'
        // AS 111, good to about 3e-5 of z far in the tail (1e-9 in the body).
        const double normal = 1000 + 500 * NormalQuantile(1 - P);
        EXPECT_NEAR(MatchLineP2Xp(mltNormal, P, 1000, 0.5, 0), normal, 500 * 3e-5);
        EXPECT_NEAR(MatchLineP2Xp(mltLN3, P, 1000, 0.5, 0), normal, 1e-12 * std::fabs(normal) + 1e-12);
        EXPECT_NEAR(MatchLineP2Xp(mltLN3, P, 1000, 0.5, 1e-12), normal, 1e-9);
        EXPECT_NEAR(MatchLineP2Xp(mltLN3, P, 1000, 0.5, -1e-12), normal, 1e-9);
        // The logistic curve of standard deviation 500: x = 1000 - (500 sqrt 3 / pi) ln(P / (1 - P)).
        const double logistic = 1000 - 500 * std::sqrt(3.0) / M_PI * std::log(P / (1 - P));
        for (double cs : {0.0, 1e-13, -1e-13})
            EXPECT_NEAR(MatchLineP2Xp(mltGLO, P, 1000, 0.5, cs / 0.5), logistic, 1e-12 * logistic + 1e-8)
                << P;
    }
    for (TMatchLineType type : {mltGEV, mltGLO}) {
        const double k = 0.1;
        for (double sign : {-1.0, 1.0}) {
            const double at = sign * k, beyond = std::nextafter(at, sign * 1.0);
            const double a = type == mltGEV ? GevSkewness(at) : GloSkewness(at);
            const double b = type == mltGEV ? GevSkewness(beyond) : GloSkewness(beyond);
            EXPECT_NEAR(a, b, 1e-13) << MatchLineTypeToStr(type) << " at k = " << at;
        }
    }
}

// The exceedance of a design value gives that design value back. Compared in X: near the bound of a
// negative-skew GEV the curve is so flat that P is lost in the value itself. LN3 carries the normal
// kernels' own mismatch (AS 111 against the Mills-ratio CDF), about 1e-5 standard deviations.
TEST(ShapeCurves, DesignValueAndExceedanceAreInverse) {
    for (TMatchLineType type : {mltGEV, mltGLO, mltLN3})
        for (double cs : {-20.0, -2.0, -0.3, 0.0, 0.4, 1.5, 8.0, 60.0})
            for (double P : {1e-12, 1e-4, 0.02, 0.5, 0.97, 0.9999}) {
                const double x = MatchLineP2Xp(type, P, 1000, 0.5, cs / 0.5);
                const double back = MatchLineXp2P(type, x, 1000, 0.5, cs / 0.5);
                if (type == mltLN3 && P < 1e-6)
                    continue; // beyond what AS 111 resolves: about 2e-4 standard deviations at 1e-12
                if (back < MinExceedanceProbability) {
                    EXPECT_LT(P, 1e-10) << MatchLineTypeToStr(type) << " Cs " << cs << " P " << P;
                    continue;
                }
                const double tol = (type == mltLN3 ? 1e-4 : 1e-10) * 500;
                EXPECT_NEAR(MatchLineP2Xp(type, back, 1000, 0.5, cs / 0.5), x, tol)
                    << MatchLineTypeToStr(type) << " Cs " << cs << " P " << P;
            }
}

// Beyond a bound the exceedance is 0 or 1 and the density nothing.
TEST(ShapeCurves, BoundsOfTheCurves) {
    struct Case {
        TMatchLineType Type;
        double Cs, X, P;
    } cases[] = {
        {mltGEV, -0.5, 1e6, 0}, // k > 0: bounded above
        {mltGEV, 3.0, -1e6, 1}, // k < 0: bounded below
        {mltGLO, -1.0, 1e6, 0}, // k > 0
        {mltGLO, 1.0, -1e6, 1}, // k < 0
        {mltLN3, 1.0, -1e6, 1}, // positive skew: bounded below
        {mltLN3, -1.0, 1e6, 0}, // mirrored: bounded above
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchLineXp2P(c.Type, c.X, 1000, 0.5, c.Cs / 0.5), c.P) << MatchLineTypeToStr(c.Type);
        EXPECT_FALSE(LogDensity(c.Type, c.X, 1000, 0.5, c.Cs / 0.5).has_value())
            << MatchLineTypeToStr(c.Type);
    }
}

// Outside the admissible skewness every curve function refuses with the math error, naming the type and
// the range; inside it the range functions agree.
TEST(ShapeCurves, SkewOutsideTheAdmissibleRangeIsRefused) {
    for (TMatchLineType type : {mltGEV, mltGLO, mltLN3}) {
        const std::string id = MatchLineTypeToStr(type);
        const TSkewRange cs = AdmissibleSkewRange(type), ratio = AdmissibleCs_CvRange(type, 0.5);
        EXPECT_EQ(cs.Min, -ShapeCurveSkewLimit);
        EXPECT_EQ(cs.Max, ShapeCurveSkewLimit);
        EXPECT_EQ(ratio.Min, -200);
        EXPECT_EQ(ratio.Max, 200);
        EXPECT_TRUE(IsAdmissibleSkew(type, 0.5, 200));
        EXPECT_FALSE(IsAdmissibleSkew(type, 0.5, 200.5));
        EXPECT_FALSE(IsAdmissibleSkew(type, 0.5, -HUGE_VAL));
        for (double csCv : {201.0, -250.0}) {
            try {
                MatchLineP2Xp(type, 0.01, 1000, 0.5, csCv);
                ADD_FAILURE() << id << " took Cs/Cv " << csCv;
            } catch (const EMathError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find(id), std::string::npos) << what;
                EXPECT_NE(what.find("-100 <= Cs <= 100"), std::string::npos) << what;
            }
            EXPECT_THROW(MatchLineXp2P(type, 1000, 1000, 0.5, csCv), EInvalidArgument);
            EXPECT_THROW(LogDensity(type, 1000, 1000, 0.5, csCv), EInvalidArgument);
        }
        EXPECT_THROW(ShapeCurveFromLSkewness(type, 0.99), EInvalidArgument);
    }
    EXPECT_EQ(AdmissibleSkewRange(mltP3).Max, HUGE_VAL);
}

} // namespace
