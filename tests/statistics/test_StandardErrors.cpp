#include "statistics/StandardErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace tarn;

namespace {

// The standard normal quantiles of 0.99 and 0.95, to double precision.
constexpr double kZ99 = 2.3263478740408408;
constexpr double kZ95 = 1.6448536269514722;

// The design value of the normal curve takes the probability axis' quantile (good to about 1e-9), the
// standard error and the interval the full-precision one; the formula itself is checked to rounding
// with the quantiles the product uses. The default interval is two-sided on the scale of ln Xp, the
// symmetric one Xp -+ z SE.
TEST(StandardErrors, NormalFormulaExactly) {
    const struct {
        double ex, cv;
        int n;
    } table[] = {{1000, 0.3, 40}, {52.5, 1.2, 7}, {3, 0.01, 1000}};
    const double z95 = IntervalQuantile(0.9);
    EXPECT_NEAR(z95, kZ95, 1e-8);
    for (const auto& row : table) {
        const double sigma = row.ex * row.cv;
        const TDesignInterval d = AnalyticInterval(mltNormal, {row.ex, row.cv, 0}, 0.01, row.n, 0.9);
        const double z = NormalQuantile(0.99);
        EXPECT_NEAR(z, kZ99, 1e-15);
        const double se = sigma / std::sqrt(row.n) * std::sqrt(1 + z * z / 2);
        EXPECT_DOUBLE_EQ(d.Xp, row.ex + sigma * StdNormalInv(0.99));
        EXPECT_DOUBLE_EQ(d.SE, se);
        EXPECT_NEAR(d.SE, sigma / std::sqrt(row.n) * std::sqrt(1 + kZ99 * kZ99 / 2), 1e-14 * se);
        EXPECT_DOUBLE_EQ(d.Lower, d.Xp * std::exp(-z95 * se / d.Xp));
        EXPECT_DOUBLE_EQ(d.Upper, d.Xp * std::exp(z95 * se / d.Xp));
        EXPECT_DOUBLE_EQ(d.RelativeSE(), 100 * se / d.Xp);
        const TDesignInterval sym = AnalyticInterval(mltNormal, {row.ex, row.cv, 0}, 0.01, row.n, 0.9,
                                                     TAnalyticConstruction::Symmetric);
        EXPECT_EQ(sym.Xp, d.Xp);
        EXPECT_EQ(sym.SE, d.SE);
        EXPECT_DOUBLE_EQ(sym.Lower, d.Xp - z95 * se);
        EXPECT_DOUBLE_EQ(sym.Upper, d.Xp + z95 * se);
    }
    // The median: the factor is 1, SE = sigma / sqrt(n).
    EXPECT_DOUBLE_EQ(AnalyticInterval(mltNormal, {100, 0.2, 0}, 0.5, 25, 0.9).SE, 4);
    // A design value that is not positive has no logarithm: that row is the symmetric one.
    const TDesignInterval neg = AnalyticInterval(mltNormal, {100, 0.5, 0}, 0.999, 25, 0.9);
    ASSERT_LT(neg.Xp, 0);
    EXPECT_DOUBLE_EQ(neg.Lower, neg.Xp - z95 * neg.SE);
    EXPECT_DOUBLE_EQ(neg.Upper, neg.Xp + z95 * neg.SE);
}

// The log-normal curve: the normal formula on ln X (mean and standard deviation from Ex and Cv), the
// interval taken back through exp, so it stays positive and is skewed upwards.
TEST(StandardErrors, LogNormalWorksInLogSpace) {
    const double ex = 800, cv = 0.9;
    const int n = 30;
    const double s = std::sqrt(std::log(1 + cv * cv)), m = std::log(ex) - s * s / 2;
    const double z = NormalQuantile(0.99), z95 = IntervalQuantile(0.9);
    const double y = m + s * StdNormalInv(0.99), seY = s / std::sqrt(n) * std::sqrt(1 + z * z / 2);
    const TDesignInterval d = AnalyticInterval(mltLogNormal, {ex, cv, 0}, 0.01, n, 0.9);
    EXPECT_NEAR(d.Xp, std::exp(y), 1e-11 * d.Xp);
    EXPECT_NEAR(d.Lower, std::exp(y - z95 * seY), 1e-11 * d.Xp);
    EXPECT_NEAR(d.Upper, std::exp(y + z95 * seY), 1e-11 * d.Xp);
    EXPECT_NEAR(d.SE, d.Xp * seY, 1e-11 * d.Xp);
    EXPECT_GT(d.Upper - d.Xp, d.Xp - d.Lower);
    // A wide interval of a small design value stays above 0.
    const TDesignInterval low = AnalyticInterval(mltLogNormal, {1, 3, 0}, 0.9, 3, 0.99);
    EXPECT_GT(low.Lower, 0);
}

struct Reference {
    std::vector<std::vector<std::string>> Rows;
};

const Reference& LoadReference() {
    static const Reference ref = [] {
        Reference r;
        std::ifstream in(TARN_SOURCE_DIR "/tests/statistics/reference/standard_error_reference.txt");
        if (!in)
            throw std::runtime_error("cannot read standard_error_reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::vector<std::string> row;
            for (std::string w; words >> w;)
                row.push_back(w);
            r.Rows.push_back(row);
        }
        return r;
    }();
    return ref;
}

// The Pearson III factor against the delta-method variance of SciPy's moments and quantiles, over
// positive and negative skews and frequencies from 0.01 % to 99 %; the Gumbel factor against the same
// (its constants 1.1396 and 1.1000 are rounded, hence the looser bound).
TEST(StandardErrors, FactorsMatchTheDeltaMethodReference) {
    int p3 = 0, gumbel = 0;
    for (const auto& row : LoadReference().Rows) {
        double got = 0, expected = 0, tol = 0;
        if (row[0] == "p3") {
            const double cs = std::stod(row[1]), P = std::stod(row[2]);
            expected = std::stod(row[3]);
            // Ex = 1, Cv = 1: Cs/Cv is Cs. The same factor serves log-Pearson III on ln X.
            got = DesignVarianceFactor(mltP3, P, {1, 1, cs});
            EXPECT_DOUBLE_EQ(DesignVarianceFactor(mltLogP3, P, {5, 0.2, cs / 0.2}), got);
            tol = 2e-7;
            ++p3;
        } else if (row[0] == "gumbel") {
            const double P = std::stod(row[1]);
            expected = std::stod(row[2]);
            got = DesignVarianceFactor(mltGumbel, P, {1000, 0.4, 0});
            tol = 1e-4;
            ++gumbel;
        } else {
            continue;
        }
        const double rel = std::fabs(got / expected - 1);
        EXPECT_LT(rel, tol) << row[0] << " " << row[1] << " " << row[2] << ": " << got << " vs " << expected;
    }
    EXPECT_EQ(p3, 81);
    EXPECT_EQ(gumbel, 9);
}

// The same factors against a simulation of moment estimates (20000 samples of 2000 values each): the
// first-order formula and the finite sample agree within a few per cent.
TEST(StandardErrors, Pearson3FactorMatchesASimulation) {
    int checked = 0;
    for (const auto& row : LoadReference().Rows) {
        if (row[0] != "sim-p3")
            continue;
        const double cs = std::stod(row[1]), P = std::stod(row[2]), simulated = std::stod(row[4]);
        EXPECT_NEAR(DesignVarianceFactor(mltP3, P, {1, 1, cs}), simulated, 0.06 * simulated)
            << "Cs " << cs << " P " << P;
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

// As Cs tends to 0 the Pearson III factor tends, from both sides, to its value for the normal curve
// with an estimated skewness: the normal factor 1 + z^2/2 plus the skewness term (z^2 - 1)^2 / 6.
TEST(StandardErrors, Pearson3TendsToTheNormalResultAsCsVanishes) {
    for (double P : {0.001, 0.01, 0.2, 0.5, 0.9}) {
        const double z = NormalQuantile(1 - P);
        const double normal = DesignVarianceFactor(mltNormal, P, {1, 1, 0});
        EXPECT_DOUBLE_EQ(normal, 1 + z * z / 2);
        const double limit = normal + (z * z - 1) * (z * z - 1) / 6;
        double previous = INFINITY;
        for (double cs : {0.1, 0.01, 1e-3, 1e-4, 1e-6}) {
            for (double sign : {1.0, -1.0}) {
                const double f = DesignVarianceFactor(mltP3, P, {1, 1, sign * cs});
                const double gap = std::fabs(f - limit);
                EXPECT_LE(gap, 3 * cs * limit) << "P " << P << " Cs " << sign * cs;
                if (sign > 0) {
                    EXPECT_LE(gap, previous + 1e-9) << "P " << P << " Cs " << cs;
                    previous = gap;
                }
            }
        }
        EXPECT_NEAR(DesignVarianceFactor(mltP3, P, {1, 1, 0}), limit, 1e-7 * limit);
        // The slope of K at Cs = 0 is (z^2 - 1) / 6.
        EXPECT_NEAR(Pearson3FrequencyFactorSlope(0, P), (z * z - 1) / 6, 1e-7 * (1 + (z * z - 1) / 6));
    }
}

// 1000 samples of 40 values from a known curve; the 90 % interval at P = 1 % from each sample's moment
// estimates (mean and standard deviation) must cover the curve's true value in 85 to 95 % of them. The
// first-order interval covers about 89 % at this n (20000 samples: normal 88.8 %, Gumbel 89.1 %);
// with 1000 samples the band is 4 binomial standard deviations wide on the low side, so no seed is
// needed to pass by luck, while with 200 one seed in about 16 falls outside it.
TEST(StandardErrors, IntervalCoversTheTrueValueAtItsLevel) {
    const struct {
        TMatchLineType type;
        TCurveParams truth;
    } table[] = {{mltNormal, {1000, 0.3, 0}}, {mltGumbel, {1000, 0.4, 0}}};
    for (const auto& row : table) {
        std::mt19937_64 rng(20261215);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        const double truth = DesignValue(row.type, 0.01, row.truth.Ex, row.truth.Cv, 0);
        int covered = 0;
        const int samples = 1000, n = 40;
        for (int k = 0; k < samples; ++k) {
            std::vector<double> x(n);
            double mean = 0;
            for (double& v : x) {
                double p;
                do
                    p = u(rng);
                while (p <= 0);
                v = DesignValue(row.type, p, row.truth.Ex, row.truth.Cv, 0);
                mean += v / n;
            }
            double ss = 0;
            for (double v : x)
                ss += (v - mean) * (v - mean);
            const double cv = std::sqrt(ss / (n - 1)) / mean;
            const TDesignInterval d = AnalyticInterval(row.type, {mean, cv, 0}, 0.01, n, 0.9);
            covered += d.Lower <= truth && truth <= d.Upper;
        }
        EXPECT_GE(covered, 850) << MatchLineTypeToStr(row.type);
        EXPECT_LE(covered, 950) << MatchLineTypeToStr(row.type);
    }
}

// Intervals narrow as 1 / sqrt(n) for every type, on the scale of ln Xp where the two-sided interval is
// built.
TEST(StandardErrors, WidthsShrinkWithTheSampleSize) {
    const struct {
        TMatchLineType type;
        TCurveParams curve;
    } table[] = {{mltNormal, {1000, 0.3, 0}}, {mltLogNormal, {1000, 0.6, 0}}, {mltP3, {1000, 0.5, 3}},
                 {mltP3, {1000, 0.3, -2}},    {mltLogP3, {6.5, 0.1, 4}},      {mltLogP3, {-1.2, -0.4, 1}},
                 {mltGumbel, {1000, 0.5, 0}}};
    for (const auto& row : table) {
        double previous = INFINITY;
        for (int n : {10, 20, 40, 80, 160}) {
            const TDesignInterval d = AnalyticInterval(row.type, row.curve, 0.01, n, 0.9);
            EXPECT_LT(d.Lower, d.Xp);
            EXPECT_GT(d.Upper, d.Xp);
            const double width = std::log(d.Upper / d.Lower);
            EXPECT_LT(width, previous) << MatchLineTypeToStr(row.type) << " n " << n;
            if (std::isfinite(previous)) {
                EXPECT_NEAR(previous / width, std::sqrt(2.0), 1e-9) << MatchLineTypeToStr(row.type);
            }
            previous = width;
        }
    }
}

TEST(StandardErrors, RefusesWhatHasNoInterval) {
    for (double level : {0.0, 1.0, -0.1, 1.5, 90.0, double(NAN)})
        EXPECT_THROW(AnalyticInterval(mltNormal, {1000, 0.3, 0}, 0.01, 40, level), ESettingError) << level;
    EXPECT_THROW(AnalyticInterval(mltP3, {1000, 0.3, 2}, 0.01, 2, 0.9), EInputError);
    EXPECT_THROW(AnalyticInterval(mltNormal, {1000, 0.3, 0}, 0.01, 1, 0.9), EInputError);
    EXPECT_NO_THROW(AnalyticInterval(mltNormal, {1000, 0.3, 0}, 0.01, 2, 0.9));
    EXPECT_THROW(AnalyticInterval(mltP3, {-5, 0.3, 2}, 0.01, 40, 0.9), EMathError);
    EXPECT_THROW(AnalyticInterval(mltP3, {1000, 0.3, 2}, 0, 40, 0.9), EMathError);
    try {
        AnalyticInterval(mltNormal, {1000, 0.3, 0}, 0.01, 40, 90);
    } catch (const ESettingError& e) {
        EXPECT_NE(std::string(e.what()).find("between 0 and 1"), std::string::npos) << e.what();
    }
}

// n is the number of values; with surveyed groups there is none (the survey period understated the
// standard error), and the refusal names the bootstrap.
TEST(StandardErrors, SampleSizeIsTheValuesAndRefusedWithSurveyedFloods) {
    std::vector<TEmpiricalPoint> plain(5);
    EXPECT_EQ(StandardErrorSampleSize(plain), 5);
    std::vector<TEmpiricalPoint> surveyed(30);
    for (std::size_t i = 0; i < surveyed.size(); ++i) {
        surveyed[i].Group = i == 0 ? 1 : i < 3 ? 2 : 0;
        surveyed[i].MeanWeight = i == 0 ? 1.0 / 150 : i < 3 ? 149.0 / 150 / 60 : 0.01;
    }
    try {
        StandardErrorSampleSize(surveyed);
        ADD_FAILURE() << "no refusal";
    } catch (const ESettingError& e) {
        EXPECT_NE(std::string(e.what()).find("the bootstrap gives its interval"), std::string::npos)
            << e.what();
    }
}

} // namespace
