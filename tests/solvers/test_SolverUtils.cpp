// Donor draws, clamping and the population check shared by the solvers.
#include <gtest/gtest.h>

#include <set>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"
#include "solvers/SolverUtils.h"
#include "support/TestProblems.h"

namespace tarn {
namespace {

// Tests the small helpers that solvers rely on before and during a step: drawing distinct donor
// indices, clamping a value and checking the population size. Donors come from the indices below
// the last member, without the member itself, so a population can be too small to supply them. The
// tests cover both sides of that limit, then the size check that counts seeds and reports the
// minimum in its exception.
TEST(SolverUtilsTest, DonorsAreDistinctNeverTheMemberAndNeverTheLastMember) {
    SeedRandom(11);
    struct Case {
        int NP, count;
    };
    // NP 5 with 3 donors is the tightest row: member 0 can only get 1, 2 and 3, in some order. The
    // row with count 0 asks for nothing and must simply return.
    const Case cases[] = {{5, 3}, {6, 3}, {6, 4}, {7, 4}, {30, 4}, {2, 0}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int rep = 0; rep < 200; ++rep)
            for (int i = 0; i < c.NP; ++i) {
                // The filler -9 lies outside the valid indices, so a slot the draw failed to fill
                // is caught by the lower bound check below.
                int donors[4] = {-9, -9, -9, -9};
                DrawDistinctDonors(i, c.NP, donors, c.count);
                std::set<int> distinct(donors, donors + c.count);
                EXPECT_EQ(static_cast<int>(distinct.size()), c.count) << "NP " << c.NP << " member " << i;
                for (int k = 0; k < c.count; ++k) {
                    EXPECT_NE(donors[k], i) << "NP " << c.NP;
                    EXPECT_GE(donors[k], 0) << "NP " << c.NP;
                    EXPECT_LE(donors[k], c.NP - 2) << "NP " << c.NP;
                    seen.insert(donors[k]);
                }
            }
        if (c.count > 0) {
            // Every index below the last member serves as a donor somewhere.
            EXPECT_EQ(static_cast<int>(seen.size()), c.NP - 1) << "NP " << c.NP;
        }
    }
}

TEST(SolverUtilsTest, DonorDrawThatCannotCompleteRaisesInsteadOfLooping) {
    struct Case {
        int member, NP, count;
        bool completes;
    };
    // For a member below NP - 1 the pool is NP - 2 indices; for the last member it is NP - 1.
    const Case cases[] = {{0, 5, 4, false}, {4, 5, 4, true},  {0, 4, 3, false}, {3, 4, 3, true},
                          {0, 1, 1, false}, {0, 0, 1, false}, {2, 6, 4, true}};
    // With NP 5 and 4 donors, member 0 has only 1, 2 and 3 to choose from and the draw throws,
    // while member 4 has 0 to 3 and completes.
    for (const Case& c : cases) {
        int donors[4];
        if (c.completes) {
            EXPECT_NO_THROW(DrawDistinctDonors(c.member, c.NP, donors, c.count))
                << "member " << c.member << " NP " << c.NP;
        } else {
            EXPECT_THROW(DrawDistinctDonors(c.member, c.NP, donors, c.count), std::logic_error)
                << "member " << c.member << " NP " << c.NP;
        }
    }
    // The minimum is the donor count plus 2, one for the member itself and one for the last index,
    // so that every member can be served.
    EXPECT_EQ(MinimumPopulationForDonors(3), 5);
    EXPECT_EQ(MinimumPopulationForDonors(4), 6);
}

TEST(SolverUtilsTest, ClampRaisesToLowerThenCutsToUpper) {
    struct Case {
        double v, a, b, expected;
    };
    // The last two rows have crossed bounds, where the order shows: 1 is raised to 3 and then cut
    // to 2, so the upper bound wins.
    const Case cases[] = {{0.5, 0, 1, 0.5}, {-1, 0, 1, 0}, {2, 0, 1, 1}, {0, 0, 1, 0},
                          {1, 0, 1, 1},     {5, 3, 2, 2},  {1, 3, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(Clamp(c.v, c.a, c.b), c.expected) << "clamp(" << c.v << ", " << c.a << ", " << c.b << ")";
}

TEST(SolverUtilsTest, PopulationCheckCountsSeedsAndNamesTheMinimum) {
    auto problem = testing::MakeSphere(2);
    auto seeds = std::make_shared<TSolutionSet>();
    for (int k = 0; k < 7; ++k)
        seeds->Add(testing::MakeSolutionAt(problem, {0.0, 0.0}));
    EXPECT_EQ(EffectivePopulationSize(4, nullptr), 4);
    // The larger of the two counts applies: 7 seeds outgrow a requested size of 4. That is also
    // why the check against a minimum of 6 passes next.
    EXPECT_EQ(EffectivePopulationSize(4, seeds), 7);
    EXPECT_NO_THROW(RequirePopulationSize("TX", 4, seeds, 6));
    // Caught by hand because the exception's fields and its exact message are examined, not just
    // its type.
    try {
        RequirePopulationSize("TSaNSDESolver", 5, nullptr, 6);
        FAIL() << "a population of 5 was accepted";
    } catch (const EPopulationTooSmall& e) {
        EXPECT_EQ(e.Minimum(), 6);
        EXPECT_EQ(e.Given(), 5);
        EXPECT_STREQ(e.what(), "TSaNSDESolver needs a population of at least 6 members; the run was given 5");
    }
}

} // namespace
} // namespace tarn
