// The shared generator and its deviates, the Mersenne Twister against its reference outputs, and the
// default ranking of solutions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/SolutionCompare.h"
#include "optimisation/mt19937.h"
#include "support/TestProblems.h"

namespace tarn {
namespace {

TEST(SharedGenerator, SeedingMakesDrawsRepeatable) {
    SeedRandom(1234);
    std::vector<double> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(RandomUniform());
    SeedRandom(1234);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(RandomUniform(), first[i]) << "draw " << i;
    SeedRandom(1235);
    EXPECT_NE(RandomUniform(), first[0]);

    // Re-seeding inside a seeded run (one solver does that) stays repeatable.
    SeedRandom(77);
    Randomize();
    const double a = RandomUniform();
    SeedRandom(77);
    Randomize();
    EXPECT_EQ(RandomUniform(), a);
}

TEST(SharedGenerator, UniformLiesInHalfOpenUnitInterval) {
    SeedRandom(2);
    double sum = 0.0, lowest = 1.0, highest = 0.0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double u = RandomUniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
    }
    EXPECT_NEAR(sum / n, 0.5, 0.005);
    EXPECT_LT(lowest, 1e-3);
    EXPECT_GT(highest, 1.0 - 1e-3);
}

TEST(SharedGenerator, RandomIntCoversZeroToNMinusOne) {
    SeedRandom(3);
    for (int n : {-5, 0, 1}) {
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(RandomInt(n), 0) << "n " << n;
    }
    for (int n : {2, 3, 7, 50}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int k = RandomInt(n);
            ASSERT_GE(k, 0);
            ASSERT_LT(k, n);
            seen.insert(k);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), n) << "n " << n;
    }
    for (int i = 0; i < 1000; ++i) {
        const int k = RandomInt(INT_MAX);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, INT_MAX);
    }
}

TEST(SharedGenerator, RandomRangeExcludesItsUpperBound) {
    SeedRandom(4);
    struct Row {
        int a, b;
        int lo, hi; // inclusive range of results
    };
    const Row rows[] = {
        {0, 0, 0, 0}, {0, 1, 0, 0},     {1, 0, 0, 0},   {0, 4, 0, 3}, {4, 0, 0, 3},
        {5, 2, 2, 4}, {-3, -3, -3, -3}, {-5, 5, -5, 4}, {7, 8, 7, 7}, {0, 19, 0, 18},
    };
    for (const Row& row : rows) {
        std::set<int> seen;
        for (int i = 0; i < 3000; ++i) {
            const int k = RandomRange(row.a, row.b);
            ASSERT_GE(k, row.lo) << "RandomRange(" << row.a << ", " << row.b << ")";
            ASSERT_LE(k, row.hi) << "RandomRange(" << row.a << ", " << row.b << ")";
            seen.insert(k);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), row.hi - row.lo + 1)
            << "RandomRange(" << row.a << ", " << row.b << ") misses values";
    }
    for (int i = 0; i < 1000; ++i) {
        const int k = RandomRange(INT_MIN, INT_MAX);
        ASSERT_LT(k, INT_MAX);
    }
}

TEST(SharedGenerator, NormalDeviatesHaveTheAskedMeanAndSpread) {
    SeedRandom(5);
    struct Row {
        double m, s;
    };
    for (const Row& row : {Row{0, 1}, Row{0.5, 0.3}, Row{-20, 4}, Row{3, 0}}) {
        const int n = 100000;
        double sum = 0, sum2 = 0;
        for (int i = 0; i < n; ++i) {
            const double x = RandomNormal(row.m, row.s);
            ASSERT_TRUE(std::isfinite(x));
            sum += x;
            sum2 += x * x;
        }
        const double mean = sum / n;
        const double sd = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
        EXPECT_NEAR(mean, row.m, 0.02 * std::max(1.0, row.s)) << "N(" << row.m << ", " << row.s << ")";
        EXPECT_NEAR(sd, row.s, 0.02 * std::max(0.1, row.s)) << "N(" << row.m << ", " << row.s << ")";
    }
}

TEST(SharedGenerator, CauchyLikeAcceptsOnlyPointsOutsideTheUnitCircle) {
    // Replaying the same draws by hand: the accepted point is the first one outside the circle.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        SeedRandom(seed);
        const double c = randCauchyLike();
        SeedRandom(seed);
        double x, y;
        do {
            x = 2.0 * RandomUniform() - 1.0;
            y = RandomUniform();
        } while (x * x + y * y <= 1.0);
        ASSERT_EQ(c, x / y) << "seed " << seed;
        ASSERT_GT(std::fabs(c), std::sqrt(1.0 - y * y) / y - 1e-12) << "seed " << seed;
    }
    // Symmetric about 0; far values (only from points near (+-1, 0)) do occur.
    SeedRandom(6);
    const int n = 100000;
    int positive = 0, beyond10 = 0;
    for (int i = 0; i < n; ++i) {
        const double c = randCauchyLike();
        ASSERT_TRUE(std::isfinite(c));
        positive += c > 0;
        beyond10 += std::fabs(c) > 10;
    }
    EXPECT_NEAR(positive / double(n), 0.5, 0.01);
    EXPECT_GT(beyond10, 0);
}

// A generator seeded with s draws what std::mt19937_64 seeded with s gives: seeded runs stay what they
// were when one process-wide generator was seeded the same way.
TEST(RunGenerator, SeededDrawsAreThoseOfTheStandardEngine) {
    TRandomGenerator g(20260101);
    std::mt19937_64 reference(20260101);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(g.Bits64(), reference()) << "draw " << i;
}

TEST(RunGenerator, AScopeTakesTheDrawsAndGivesThemBack) {
    SeedRandom(77);
    const std::uint64_t expected[2] = {[] {
                                           std::mt19937_64 e(77);
                                           return e();
                                       }(),
                                       [] {
                                           std::mt19937_64 e(77);
                                           e();
                                           return e();
                                       }()};
    EXPECT_EQ(RandomBits64(), expected[0]);
    {
        TRandomGenerator run(5);
        TRandomScope scope(run);
        std::mt19937_64 reference(5);
        EXPECT_EQ(RandomBits64(), reference());
        SeedRandom(9); // seeds the run's generator, not the thread's
        EXPECT_EQ(&CurrentRandom(), &run);
        {
            TRandomGenerator inner(6);
            TRandomScope nested(inner);
            EXPECT_EQ(&CurrentRandom(), &inner);
        }
        EXPECT_EQ(&CurrentRandom(), &run);
        EXPECT_EQ(RandomBits64(), std::mt19937_64(9)());
    }
    EXPECT_EQ(RandomBits64(), expected[1]) << "the thread's generator went on where it stopped";
}

// Every thread draws from its own generator: seeding or drawing on one never moves another.
TEST(RunGenerator, ThreadsNeverShareAGenerator) {
    auto draws = [](std::uint64_t seed, std::vector<std::uint64_t>& out) {
        SeedRandom(seed);
        for (int i = 0; i < 20000; ++i)
            out.push_back(RandomBits64());
    };
    std::vector<std::uint64_t> a, b;
    std::thread ta(draws, 1, std::ref(a)), tb(draws, 2, std::ref(b));
    ta.join();
    tb.join();
    std::mt19937_64 ra(1), rb(2);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(a[i], ra()) << "thread 1, draw " << i;
        ASSERT_EQ(b[i], rb()) << "thread 2, draw " << i;
    }
}

TEST(RunGenerator, DerivedSeedsAreStableAndDistinct) {
    // FNV-1a reference values.
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ(DeriveSeed(1, 2), DeriveSeed(1, 2));
    std::set<std::uint64_t> seen;
    for (std::uint64_t seed : {0ull, 1ull, 2ull})
        for (std::uint64_t index = 0; index < 1000; ++index)
            seen.insert(DeriveSeed(seed, index));
    EXPECT_EQ(seen.size(), 3000u) << "a run seed and an index name one stream";
}

TEST(Mt19937, SeededWith5489GivesTheReferenceSequence) {
    Tmt19937 mt(5489u);
    EXPECT_EQ(mt.val32(), 3499211612u);
    Tmt19937 again(5489u);
    std::mt19937 reference(5489u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(again.val32(), reference()) << "output " << i;
    // The standard's own check value: the 10000th output of the default seed.
    Tmt19937 tenThousand(5489u);
    std::uint32_t last = 0;
    for (int i = 0; i < 10000; ++i)
        last = tenThousand.val32();
    EXPECT_EQ(last, 4123659995u);
}

TEST(Mt19937, UnseededSeedsItselfWith5489) {
    Tmt19937 mt;
    EXPECT_EQ(mt.val32(), 3499211612u);
}

TEST(Mt19937, ArraySeedGivesTheReferenceSequence) {
    Tmt19937 mt(std::vector<std::uint32_t>{0x123, 0x234, 0x345, 0x456});
    const std::uint32_t expected[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mt.val32(), expected[i]) << "output " << i;

    // Seeding the same object again by array (firsttime set) gives the same start again.
    Tmt19937 other(99u);
    const std::uint32_t keys[] = {0x123, 0x234, 0x345, 0x456};
    other.init_by_ary(keys, 4);
    EXPECT_EQ(other.val32(), 1067595299u);
}

TEST(Mt19937, DerivedOutputsFollowFromVal32) {
    Tmt19937 a(42u), b(42u);
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t v = b.val32();
        switch (i % 4) {
        case 0: {
            const std::int32_t r = a.val31();
            ASSERT_EQ(r, static_cast<std::int32_t>(v >> 1));
            ASSERT_GE(r, 0);
            break;
        }
        case 1: {
            const double r = a.real1();
            ASSERT_EQ(r, v / 4294967295.0);
            ASSERT_TRUE(r >= 0.0 && r <= 1.0);
            break;
        }
        case 2: {
            const double r = a.real2();
            ASSERT_EQ(r, v / 4294967296.0);
            ASSERT_TRUE(r >= 0.0 && r < 1.0);
            break;
        }
        default: {
            const double r = a.real3();
            ASSERT_EQ(r, (v + 0.5) / 4294967296.0);
            ASSERT_TRUE(r > 0.0 && r < 1.0);
            break;
        }
        }
    }
    Tmt19937 c(7u), d(7u);
    for (int i = 0; i < 500; ++i) {
        const double r = c.res53();
        const std::uint32_t hi = d.val32() >> 5, lo = d.val32() >> 6;
        ASSERT_EQ(r, (hi * 67108864.0 + lo) / 9007199254740992.0);
        ASSERT_TRUE(r >= 0.0 && r < 1.0);
    }
}

TEST(Mt19937, EmptyKeyArrayIsUsable) {
    Tmt19937 empty(std::vector<std::uint32_t>{});
    Tmt19937 zero(std::vector<std::uint32_t>{0u});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(empty.val32(), zero.val32());
}

// Solutions with given fitness and objectives for the comparator table.
class TObjectivesProblem : public TAbstractProblem {
  public:
    explicit TObjectivesProblem(int nObj) { _nObj = nObj; }
};

TEST(DefaultSolutionCompare, ReturnsExactlyMinusOneZeroOrOne) {
    struct Row {
        double fa;
        std::vector<double> oa;
        double fb;
        std::vector<double> ob;
        int expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {1, {}, 2, {}, -1},
        {2, {}, 1, {}, 1},
        {1, {}, 1, {}, 0},
        {-1e300, {}, 1e300, {}, -1},
        {0.0, {}, -0.0, {}, 0},
        {nan, {}, 1, {}, 1},
        {1, {}, nan, {}, 1},
        // A smaller objective scores higher and ranks first whatever the fitness.
        {9, {-5}, 1, {5}, -1},
        {1, {5}, 9, {-5}, 1},
        // Equal objective scores: fitness decides.
        {1, {2, 3}, 2, {2, 3}, -1},
        {2, {2, 3}, 2, {3, 2}, 0},
        // Objectives within 1e-10 of 0 score 0.5 like 0 itself.
        {3, {1e-11}, 3, {0}, 0},
        {3, {1e-11}, 4, {-1e-11}, -1},
        // Huge objectives: the score tends to 0 without overflow trouble.
        {1, {1000}, 1, {1e6}, 0},
        {1, {-1000}, 1, {1000}, -1},
    };
    int rowIndex = 0;
    for (const Row& row : rows) {
        auto pa = std::make_shared<TObjectivesProblem>(static_cast<int>(row.oa.size()));
        auto pb = std::make_shared<TObjectivesProblem>(static_cast<int>(row.ob.size()));
        ISolutionPtr a = std::make_shared<TSolution>(pa);
        ISolutionPtr b = std::make_shared<TSolution>(pb);
        a->SetFitness(row.fa);
        b->SetFitness(row.fb);
        a->Get_Objective() = row.oa;
        b->Get_Objective() = row.ob;
        EXPECT_EQ(defaultSolutionCompare(a, b), row.expected) << "row " << rowIndex;
        ++rowIndex;
    }
}

} // namespace
} // namespace tarn
