#include "fitting/SkewQuantileGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "fitting/FitFrequencyCurveProblem.h"
#include "optimisation/OptimizeImpl.h"
#include "statistics/ReferenceFile.h"

using namespace tarn;

namespace {

struct Row {
    double Cs, P, Phi;
};

std::vector<Row> ReferenceRows() {
    std::vector<Row> rows;
    reffile::ReadLines("skew_grid_reference.txt", [&](const std::string& kind, std::istringstream& words) {
        const reffile::Record r = reffile::ParseRecord(kind, words);
        if (kind == "phi" && r.Numbers.size() == 3)
            rows.push_back({r.Numbers[0], r.Numbers[1], r.Numbers[2]});
    });
    return rows;
}

} // namespace

// The interpolated frequency factors over the whole range the grid serves, skews from 0.03 to 100 and
// frequencies from 1e-6 to 1 - 1e-6, against mpmath values and against the exact route they stand in
// for. The exact route (the chi-square quantile, refined to 5e-7) is itself within 5e-7 of the
// reference (about 1e-10 at the skews of floods, 2e-7 at Cs = 100 and P = 1e-4); the grid stays within
// 1e-9 of max(1, |phi|) of the exact route, so it adds nothing that matters to the kernel's own error.
// The worst rows are printed.
TEST(SkewQuantileGrid, InterpolatedFactorsMatchTheExactRouteAndTheReference) {
    const std::vector<Row> rows = ReferenceRows();
    ASSERT_GT(rows.size(), 600u);
    std::map<double, std::map<double, double>> bySkew;
    for (const Row& r : rows)
        bySkew[r.Cs][r.P] = r.Phi;
    std::vector<double> P;
    for (const auto& [p, phi] : bySkew.begin()->second)
        P.push_back(p);
    const TSkewQuantileGrid grid(P);
    ASSERT_TRUE(grid.Fits(P));
    struct Worst {
        double Err = 0;
        Row At{};
        void Take(double err, const Row& at) {
            if (err > Err)
                *this = {err, at};
        }
    } exactVsReference, gridVsExact, gridVsReference;
    for (const auto& [cs, values] : bySkew) {
        ASSERT_EQ(values.size(), P.size()) << cs;
        std::vector<double> phi(P.size());
        ASSERT_TRUE(grid.FrequencyFactors(cs, phi.data())) << cs;
        const std::vector<double> exact = grid.ExactFactors(cs);
        std::size_t i = 0;
        for (const auto& [p, expected] : values) {
            const double scale = std::max(1.0, std::fabs(expected));
            const Row at{cs, p, expected};
            const double e = std::fabs(exact[i] - expected) / scale;
            exactVsReference.Take(e, at);
            gridVsExact.Take(std::fabs(phi[i] - exact[i]) / scale, at);
            // What the grid adds to the exact route's own error.
            gridVsReference.Take(std::fabs(phi[i] - expected) / scale - e, at);
            ++i;
        }
    }
    const auto where = [](const Worst& w) {
        return "worst at Cs = " + std::to_string(w.At.Cs) + ", P = " + std::to_string(w.At.P) +
               ", phi = " + std::to_string(w.At.Phi);
    };
    EXPECT_LT(exactVsReference.Err, 5e-7) << where(exactVsReference);
    EXPECT_LT(gridVsExact.Err, 1e-9) << where(gridVsExact);
    EXPECT_LT(gridVsReference.Err, 1e-9) << where(gridVsReference);
    // Nodes are computed only around the skews asked for.
    EXPECT_LE(grid.NodesComputed(), TSkewQuantileGrid::Order * static_cast<std::int64_t>(bySkew.size()));
}

// Outside its skews or probabilities the grid gives nothing, and the caller takes the exact route.
TEST(SkewQuantileGrid, RefusesWhatItDoesNotCover) {
    const TSkewQuantileGrid grid({0.01, 0.5, 0.99});
    std::vector<double> phi(3, -7.0);
    for (double cs : {0.0, 0.02999, 100.001, -1.0, std::nan("")})
        EXPECT_FALSE(grid.FrequencyFactors(cs, phi.data())) << cs;
    EXPECT_EQ(phi, std::vector<double>(3, -7.0));
    EXPECT_TRUE(grid.FrequencyFactors(0.03, phi.data()));
    EXPECT_TRUE(grid.FrequencyFactors(100, phi.data()));
    EXPECT_FALSE(grid.Fits({0.01, 0.5}));
    EXPECT_FALSE(grid.Fits({0.01, 0.5, 0.99 + 1e-16}));
    const TSkewQuantileGrid tail({1e-7, 0.5});
    EXPECT_FALSE(tail.Fits({1e-7, 0.5}));
    EXPECT_FALSE(tail.FrequencyFactors(1.0, phi.data()));
}

// Whichever thread computes a node, and in whatever order, the factors are the same to the bit.
TEST(SkewQuantileGrid, FactorsDoNotDependOnWhoComputedTheNodes) {
    const std::vector<double> P{0.002, 0.02, 0.2, 0.5, 0.8, 0.98};
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(std::log(0.05), std::log(8.0));
    std::vector<double> skews(400);
    for (double& s : skews)
        s = std::exp(u(rng));
    TSkewQuantileGrid alone(P);
    std::vector<std::vector<double>> expected;
    for (double cs : skews) {
        std::vector<double> phi(P.size());
        ASSERT_TRUE(alone.FrequencyFactors(cs, phi.data()));
        expected.push_back(phi);
    }
    TSkewQuantileGrid shared(P);
    std::vector<std::vector<double>> got(skews.size(), std::vector<double>(P.size()));
    auto run = [&](bool backwards) {
        for (std::size_t k = 0; k < skews.size(); ++k) {
            const std::size_t i = backwards ? skews.size() - 1 - k : k;
            std::vector<double> phi(P.size());
            if (shared.FrequencyFactors(skews[i], phi.data()) && (i % 2 == (backwards ? 1u : 0u)))
                got[i] = phi;
        }
    };
    std::thread a(run, false), b(run, true);
    a.join();
    b.join();
    for (std::size_t i = 0; i < skews.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << skews[i];
}

// A fitting problem on the grid scores every candidate as the exact route does, to the accuracy of
// the grid; for the curve types the grid is not for, and for other probabilities, it keeps the exact
// route. Re-pointed at other values with the same probabilities it keeps the grid.
TEST(SkewQuantileGrid, ProblemOnTheGridScoresAsTheExactRoute) {
    std::vector<TFitPoint> points;
    for (int i = 1; i <= 30; ++i)
        points.push_back({i / 31.0, 3000.0 / (i + 1), 1, 0});
    std::vector<double> P;
    for (const TFitPoint& p : points)
        P.push_back(p.P);
    const auto grid = std::make_shared<TSkewQuantileGrid>(P);
    for (TMatchLineType type : {mltP3, mltLogP3}) {
        const bool log = type == mltLogP3;
        const TFitBounds ex = log ? TFitBounds{4, 7} : TFitBounds{100, 300};
        const TFitBounds cv = log ? TFitBounds{0.01, 0.3} : TFitBounds{0.1, 2};
        const TFitBounds csCv{0.5, 8};
        auto exact = std::make_shared<TFitFrequencyCurveProblem>(points, type, odtK2, ex, cv, csCv);
        auto onGrid = std::make_shared<TFitFrequencyCurveProblem>(points, type, odtK2, ex, cv, csCv);
        ASSERT_TRUE(onGrid->UseSkewGrid(grid));
        std::mt19937_64 rng(11);
        int compared = 0;
        for (int k = 0; k < 300; ++k) {
            std::uniform_real_distribution<double> a(ex.Min, ex.Max), b(cv.Min, cv.Max),
                c(csCv.Min, csCv.Max);
            const TDoubleVector x{a(rng), b(rng), c(rng)};
            auto s1 = std::make_shared<TSolution>(exact);
            auto s2 = std::make_shared<TSolution>(onGrid);
            s1->GetDecisionVariables()->GetVariables() = x;
            s2->GetDecisionVariables()->GetVariables() = x;
            exact->Evaluate(s1);
            onGrid->Evaluate(s2);
            const double f1 = s1->GetFitness(), f2 = s2->GetFitness();
            ASSERT_TRUE(std::isfinite(f1) && std::isfinite(f2)) << k;
            EXPECT_NEAR(f2, f1, 1e-8 * std::max(1.0, f1)) << k;
            ++compared;
        }
        EXPECT_EQ(compared, 300);
        EXPECT_GT(grid->NodesComputed(), 0);
        // The other values, the same probabilities: the grid stays.
        std::vector<TFitPoint> other = points;
        for (TFitPoint& p : other)
            p.Value *= 1.5;
        onGrid->Repoint(other, type, odtK2, ex, cv, csCv);
        const std::int64_t before = onGrid->QuantileVectorsComputed();
        auto s = std::make_shared<TSolution>(onGrid);
        s->GetDecisionVariables()->GetVariables() = {ex.Min + 1, cv.Min + 0.05, 3.3};
        onGrid->Evaluate(s);
        EXPECT_EQ(onGrid->QuantileVectorsComputed(), before) << "the grid was dropped";
    }
    auto gev = std::make_shared<TFitFrequencyCurveProblem>(points, mltGEV, odtK2, TFitBounds{100, 300},
                                                           TFitBounds{0.1, 1}, TFitBounds{-1, 1});
    EXPECT_FALSE(gev->UseSkewGrid(grid));
    std::vector<TFitPoint> fewer(points.begin(), points.end() - 1);
    auto shorter = std::make_shared<TFitFrequencyCurveProblem>(fewer, mltP3, odtK2, TFitBounds{100, 300},
                                                               TFitBounds{0.1, 1}, TFitBounds{1, 4});
    EXPECT_FALSE(shorter->UseSkewGrid(grid));
}
