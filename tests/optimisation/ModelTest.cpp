// Decision vectors, solutions and solution sets: live vectors versus clones, set operations and their
// position checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"
#include "optimisation/SolutionCompare.h"
#include "support/TestProblems.h"

namespace tarn {
namespace {

using testing::MakeShiftedSphere;
using testing::MakeSolutionAt;

// A problem with objectives, constraints and external data, to see that solutions size them.
class TCountsProblem : public TAbstractProblem {
  public:
    // The two ranges lie far apart, so a variable drawn with the other one's limits would fall
    // outside its tested interval.
    TCountsProblem() {
        _nDim = 2;
        _lowerLimit = {-1.0, 10.0};
        _upperLimit = {1.0, 10.5};
        // Objectives, constraints and external data get three different counts, 2, 3 and 1, so a
        // vector sized by the wrong count is noticed.
        _nObj = 2;
        _nCons = 3;
        _numberOfExternalData = 1;
        _problemName = "counts";
    }
};

// The constructor itself draws the values; there is no separate initialising call. The fixed seed
// makes a failing trial repeatable. The intervals are half-open: a draw may equal the lower limit
// but must stay below the upper one.
TEST(DecisionVariables, DrawnWithinBoundsAndSizedToProblem) {
    SeedRandom(11);
    auto problem = std::make_shared<TCountsProblem>();
    for (int trial = 0; trial < 500; ++trial) {
        TDecisionVariables dv(problem);
        ASSERT_EQ(dv.GetSize(), 2);
        EXPECT_GE(dv.GetVariables()[0], -1.0);
        EXPECT_LT(dv.GetVariables()[0], 1.0);
        EXPECT_GE(dv.GetVariables()[1], 10.0);
        EXPECT_LT(dv.GetVariables()[1], 10.5);
        // Unlike the variables, the strategy vector is not sized to the problem: it is empty after
        // construction.
        EXPECT_TRUE(dv.GetStrategy().empty());
    }
}

// A problem without variables is legal. Construction, access and cloning must all cope with length
// 0 and give empty vectors, not null pointers or exceptions.
TEST(DecisionVariables, ZeroVariablesGiveEmptyVectors) {
    auto problem = MakeShiftedSphere({}, {}, {});
    TSolution s(problem);
    EXPECT_EQ(s.GetNumberOfVariables(), 0);
    EXPECT_TRUE(s.GetDecisionVariables()->GetVariables().empty());
    EXPECT_TRUE(s.GetDecisionVariables()->Clone()->GetVariables().empty());
    EXPECT_TRUE(s.GetDecisionVariables()->GetStrategy().empty());
}

TEST(DecisionVariables, LiveVectorWritesThroughButCloneIsIndependent) {
    auto problem = MakeShiftedSphere({0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5});
    ISolutionPtr s = std::make_shared<TSolution>(problem);
    // The write passes through two accessors. If either returned a copy, the next line would read
    // the random draw instead of 0.25.
    s->GetDecisionVariables()->GetVariables()[1] = 0.25;
    EXPECT_EQ(s->GetDecisionVariables()->GetVariables()[1], 0.25);

    // Independence is checked in both directions: a write to the clone at index 1 must leave 0.25
    // in the original, and a later write to the original at index 2 must not appear in the clone.
    ISolutionPtr c = s->Clone();
    c->GetDecisionVariables()->GetVariables()[1] = 0.75;
    EXPECT_EQ(s->GetDecisionVariables()->GetVariables()[1], 0.25);
    s->GetDecisionVariables()->GetVariables()[2] = 0.125;
    EXPECT_NE(c->GetDecisionVariables()->GetVariables()[2], 0.125);

    // A decision vector can also be cloned without its solution, and that copy must be just as
    // separate from the live one.
    IDecisionVariablesPtr dv = s->GetDecisionVariables()->Clone();
    dv->GetVariables()[0] = 0.9;
    EXPECT_NE(s->GetDecisionVariables()->GetVariables()[0], 0.9);
}

TEST(Solution, CreatedUnevaluatedWithVectorsSizedToCounts) {
    auto problem = std::make_shared<TCountsProblem>();
    TSolution s(problem);
    // Fitness is 0 in a new solution, which is also a possible real result, so only the evaluated
    // flag tells whether the fitness means anything.
    EXPECT_FALSE(s.GetEvaluated());
    EXPECT_EQ(s.GetFitness(), 0.0);
    EXPECT_EQ(s.GetNumberOfObjectives(), 2);
    EXPECT_EQ(s.GetNumberOfConstraints(), 3);
    EXPECT_EQ(s.GetNumberOfExternalData(), 1);
    EXPECT_EQ(s.GetNumberOfVariables(), 2);
    EXPECT_EQ(s.Get_Objective(), TDoubleVector(2, 0.0));
    EXPECT_EQ(s.Get_Constraint(), TDoubleVector(3, 0.0));
    EXPECT_EQ(s.Get_ExternalData(), TDoubleVector(1, 0.0));
    EXPECT_EQ(s.GetOverallConstraintViolation(), 0.0);
    EXPECT_EQ(s.GetNumberOfViolatedConstraint(), 0);
    EXPECT_EQ(s.GetCrowdingDistance(), 0.0);
    // Index 1 is the last valid one for two objectives. The value must be visible through the
    // single getter and through the whole vector, while index 2, equal to the count, raises
    // instead of growing the vector.
    s.SetObjective(1, 4.5);
    EXPECT_EQ(s.GetObjective(1), 4.5);
    EXPECT_EQ(s.Get_Objective()[1], 4.5);
    EXPECT_THROW(s.GetObjective(2), std::out_of_range);
}

TEST(Solution, CloneCopiesEverythingButCrowdingDistanceAndIsIndependent) {
    auto problem = std::make_shared<TCountsProblem>();
    ISolutionPtr s = std::make_shared<TSolution>(problem);
    // Each field set here gets a value other than its initial one. A field that Clone forgot would
    // still hold 0 or false in the copy and fail its check below.
    s->SetFitness(3.25);
    s->SetEvaluated(true);
    s->SetObjective(0, -2.0);
    s->Get_Constraint()[2] = 7.0;
    s->Get_ExternalData()[0] = 9.0;
    s->SetNumberOfViolatedConstraint(2);
    s->SetOverallConstraintViolation(1.5);
    s->SetCrowdingDistance(8.0);

    ISolutionPtr c = s->Clone();
    // Comparing the shared pointers compares addresses, so this asks for a distinct object,
    // whatever its contents.
    EXPECT_NE(c, s);
    EXPECT_EQ(c->GetFitness(), 3.25);
    EXPECT_TRUE(c->GetEvaluated());
    EXPECT_EQ(c->GetObjective(0), -2.0);
    EXPECT_EQ(c->Get_Constraint()[2], 7.0);
    EXPECT_EQ(c->Get_ExternalData()[0], 9.0);
    EXPECT_EQ(c->GetNumberOfViolatedConstraint(), 2);
    EXPECT_EQ(c->GetOverallConstraintViolation(), 1.5);
    EXPECT_EQ(c->GetCrowdingDistance(), 0.0);
    // The variables must be equal in value but live in different objects. Sharing the object would
    // pass the first check and let later writes leak between the solutions.
    EXPECT_EQ(c->GetDecisionVariables()->GetVariables(), s->GetDecisionVariables()->GetVariables());
    EXPECT_NE(c->GetDecisionVariables(), s->GetDecisionVariables());

    // The clone is changed through a setter and through the returned vectors, since a shared
    // vector would be missed by testing the fitness alone.
    c->SetFitness(1.0);
    c->Get_Objective()[0] = 5.0;
    c->Get_Constraint()[0] = 5.0;
    EXPECT_EQ(s->GetFitness(), 3.25);
    EXPECT_EQ(s->GetObjective(0), -2.0);
    EXPECT_EQ(s->Get_Constraint()[0], 0.0);
}

// The loops reuse dropped candidates. A renewed solution is what a new solution of its problem is: the
// same draws in the same order (the generator is left where a constructor leaves it) and a fresh state;
// it refuses another problem's or a decision vector someone else holds, drawing nothing. AssignFrom
// gives what Clone gives, in the solution's own storage.
TEST(Solution, RenewedIsANewSolutionAndAssignedIsAClone) {
    auto problem = std::make_shared<TCountsProblem>();
    auto used = std::make_shared<TSolution>(problem);
    used->SetFitness(3.25);
    used->SetEvaluated(true);
    used->SetObjective(1, -2.0);
    used->Get_Constraint()[2] = 7.0;
    used->Get_ExternalData()[0] = 9.0;
    used->SetNumberOfViolatedConstraint(2);
    used->SetOverallConstraintViolation(1.5);
    used->SetCrowdingDistance(8.0);
    // The address of the first element is kept for comparison only. Finding it unchanged after
    // Renew and AssignFrom shows that the vector was refilled in place and not reallocated.
    const double* storage = used->GetDecisionVariables()->GetVariables().data();

    SeedRandom(77);
    ASSERT_TRUE(used->Renew(problem));
    // One extra draw acts as a probe of the generator's position. If Renew drew one number more or
    // fewer than the constructor, this value would differ from the one taken after the fresh
    // solution.
    const double nextAfterRenew = RandomUniform();
    // Seeding again with 77 puts the generator back to the start, so the constructor sees exactly
    // the stream that Renew saw.
    SeedRandom(77);
    TSolution fresh(problem);
    const double nextAfterNew = RandomUniform();
    EXPECT_EQ(nextAfterRenew, nextAfterNew) << "as many draws as a constructor makes";
    EXPECT_EQ(used->GetDecisionVariables()->GetVariables(), fresh.GetDecisionVariables()->GetVariables());
    EXPECT_EQ(used->GetDecisionVariables()->GetVariables().data(), storage);
    EXPECT_EQ(used->GetFitness(), 0.0);
    EXPECT_FALSE(used->GetEvaluated());
    EXPECT_EQ(used->Get_Objective(), fresh.Get_Objective());
    EXPECT_EQ(used->Get_Constraint(), fresh.Get_Constraint());
    EXPECT_EQ(used->Get_ExternalData(), fresh.Get_ExternalData());
    EXPECT_EQ(used->GetNumberOfViolatedConstraint(), 0);
    EXPECT_EQ(used->GetOverallConstraintViolation(), 0.0);
    EXPECT_EQ(used->GetCrowdingDistance(), 0.0);

    // Refusals draw nothing and change nothing.
    const TDoubleVector before = used->GetDecisionVariables()->GetVariables();
    SeedRandom(5);
    // This problem has the same class and the same counts, yet it is another object. Renew goes by
    // the identity of the problem, not by matching sizes.
    EXPECT_FALSE(used->Renew(std::make_shared<TCountsProblem>()));
    // A second owner of the decision vector makes Renew refuse, because refilling it in place
    // would change the values under the holder. The reference is dropped afterwards.
    IDecisionVariablesPtr heldElsewhere = used->GetDecisionVariables();
    EXPECT_FALSE(used->Renew(problem));
    heldElsewhere.reset();
    // After two refusals the next number must still be the first one of seed 5, which the
    // following lines obtain by seeding again.
    const double next = RandomUniform();
    SeedRandom(5);
    EXPECT_EQ(next, RandomUniform());
    EXPECT_EQ(used->GetDecisionVariables()->GetVariables(), before);

    // AssignFrom: every field Clone copies, the crowding distance back at 0, nothing shared.
    auto source = std::make_shared<TSolution>(problem);
    // The target was just renewed and so holds zeros and false. Giving the source other values
    // makes a field that AssignFrom skips visible.
    source->SetFitness(-1.5);
    source->SetEvaluated(true);
    source->SetObjective(0, 4.0);
    source->Get_Constraint()[1] = 2.0;
    source->Get_ExternalData()[0] = -3.0;
    source->SetNumberOfViolatedConstraint(1);
    source->SetOverallConstraintViolation(0.25);
    source->SetCrowdingDistance(6.0);
    // Source and target hold 6 and 8, so a crowding distance of 0 afterwards proves that it was
    // neither copied nor kept but reset.
    used->SetCrowdingDistance(8.0);
    used->AssignFrom(*source);
    // The clone serves as the yardstick: AssignFrom and Clone must agree field by field, so a
    // field added to one of them belongs in the other too.
    const ISolutionPtr clone = source->Clone();
    EXPECT_EQ(used->GetDecisionVariables()->GetVariables().data(), storage);
    EXPECT_EQ(used->GetDecisionVariables()->GetVariables(), clone->GetDecisionVariables()->GetVariables());
    EXPECT_EQ(used->GetFitness(), clone->GetFitness());
    EXPECT_EQ(used->GetEvaluated(), clone->GetEvaluated());
    EXPECT_EQ(used->Get_Objective(), clone->Get_Objective());
    EXPECT_EQ(used->Get_Constraint(), clone->Get_Constraint());
    EXPECT_EQ(used->Get_ExternalData(), clone->Get_ExternalData());
    EXPECT_EQ(used->GetNumberOfViolatedConstraint(), clone->GetNumberOfViolatedConstraint());
    EXPECT_EQ(used->GetOverallConstraintViolation(), clone->GetOverallConstraintViolation());
    EXPECT_EQ(used->GetCrowdingDistance(), 0.0);
    // 1e9 lies far outside the variable's range of -1 to 1, so the target can hold it only if the
    // two solutions share storage.
    source->GetDecisionVariables()->GetVariables()[0] = 1e9;
    EXPECT_NE(used->GetDecisionVariables()->GetVariables()[0], 1e9);
}

// A set of n solutions with fitness 0, 1, ..., n-1 (or as given).
ISolutionSetPtr setWithFitness(const IProblemPtr& problem, const std::vector<double>& fitness) {
    // Members keep the order of the given list. Each solution also draws its decision variables,
    // so building a set advances the random generator; seed after this call where the stream
    // matters.
    auto set = std::make_shared<TSolutionSet>();
    for (double f : fitness) {
        auto s = std::make_shared<TSolution>(problem);
        s->SetFitness(f);
        set->Add(s);
    }
    return set;
}

// Reads the members by position, so the result shows the current order of the set. It is a
// separate list, and sorting it leaves the set alone.
std::vector<double> fitnessOf(const ISolutionSetPtr& set) {
    std::vector<double> result;
    for (int i = 0; i < set->GetSize(); ++i)
        result.push_back(set->GetItems(i)->GetFitness());
    return result;
}

TEST(SolutionSet, AddAcceptsRepeatsAndRemoveShiftsDown) {
    auto problem = MakeShiftedSphere({0}, {1}, {0});
    TSolutionSet set;
    ISolutionPtr a = std::make_shared<TSolution>(problem);
    ISolutionPtr b = std::make_shared<TSolution>(problem);
    EXPECT_TRUE(set.Add(a));
    EXPECT_TRUE(set.Add(a));
    EXPECT_TRUE(set.Add(b));
    ASSERT_EQ(set.GetSize(), 3);
    EXPECT_EQ(set.GetItems(0), a);
    EXPECT_EQ(set.GetItems(1), a);
    // Remove goes by position, not by member: [a, a, b] becomes [a, b], and the other entry for a
    // stays. Replace then overwrites in place, giving [b, b] with the size unchanged.
    set.Remove(0);
    ASSERT_EQ(set.GetSize(), 2);
    EXPECT_EQ(set.GetItems(0), a);
    EXPECT_EQ(set.GetItems(1), b);
    set.Replace(0, b);
    EXPECT_EQ(set.GetItems(0), b);
    set.Clear();
    EXPECT_EQ(set.GetSize(), 0);
}

TEST(SolutionSet, PositionsOutsideTheSetRaiseAndLeaveItUnchanged) {
    auto problem = MakeShiftedSphere({0}, {1}, {0});
    auto set = setWithFitness(problem, {10, 11, 12});
    ISolutionPtr extra = std::make_shared<TSolution>(problem);
    const std::vector<ISolutionPtr> before{set->GetItems(0), set->GetItems(1), set->GetItems(2)};
    // -1 and 3 are the nearest positions outside a set of three; the others are further out, up to
    // 1 << 30. A position equal to the size is already invalid, for Replace as well, which
    // therefore cannot append.
    for (int position : {-1, 3, 4, -100, 1 << 30}) {
        SCOPED_TRACE(position);
        EXPECT_THROW(set->GetItems(position), std::out_of_range);
        EXPECT_THROW(set->Remove(position), std::out_of_range);
        EXPECT_THROW(set->Replace(position, extra), std::out_of_range);
        // The size is asserted first because the loop below would itself raise if a member had
        // been lost.
        ASSERT_EQ(set->GetSize(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(set->GetItems(i), before[i]);
    }
    TSolutionSet empty;
    EXPECT_THROW(empty.GetItems(0), std::out_of_range);
    EXPECT_THROW(empty.Remove(0), std::out_of_range);
}

TEST(SolutionSet, CloneIsDeepAndUnionIsShallow) {
    auto problem = MakeShiftedSphere({0}, {1}, {0});
    auto set = setWithFitness(problem, {1, 2});
    auto other = setWithFitness(problem, {3});

    ISolutionSetPtr clone = set->Clone();
    ASSERT_EQ(clone->GetSize(), 2);
    EXPECT_NE(clone->GetItems(0), set->GetItems(0));
    EXPECT_EQ(fitnessOf(clone), (std::vector<double>{1, 2}));
    clone->GetItems(0)->SetFitness(100);
    EXPECT_EQ(set->GetItems(0)->GetFitness(), 1);

    // The union lists the members of the set first, then those of the argument, and holds the same
    // objects rather than copies.
    ISolutionSetPtr u = set->Union(other);
    ASSERT_EQ(u->GetSize(), 3);
    EXPECT_EQ(u->GetItems(0), set->GetItems(0));
    EXPECT_EQ(u->GetItems(1), set->GetItems(1));
    EXPECT_EQ(u->GetItems(2), other->GetItems(0));

    // No argument: a new list of the same members. Membership is separate, members are shared.
    ISolutionSetPtr copy = set->Union();
    ASSERT_EQ(copy->GetSize(), 2);
    // The copy goes from fitness {1, 2} to {2} and then to {2, 3}, while the original list stays
    // {1, 2}. Its position 0 now names the object at position 1 of the original, which is why 42
    // shows up there.
    copy->Remove(0);
    copy->Add(other->GetItems(0));
    EXPECT_EQ(set->GetSize(), 2);
    EXPECT_EQ(set->GetItems(0)->GetFitness(), 1);
    copy->GetItems(0)->SetFitness(42);
    EXPECT_EQ(set->GetItems(1)->GetFitness(), 42);
}

TEST(SolutionSet, SortPutsBestFirst) {
    auto problem = MakeShiftedSphere({0}, {1}, {0});
    struct Row {
        std::vector<double> fitness;
        std::vector<double> sorted;
    };
    // The rows cover an empty set, a single member, reversed input, repeats and extreme
    // magnitudes. In the last row -1e-300 must come before 0.5, which a comparison that turned the
    // difference into an integer would treat as equal.
    const Row rows[] = {
        {{}, {}},
        {{5}, {5}},
        {{2, 1}, {1, 2}},
        {{3, 1, 2}, {1, 2, 3}},
        {{5, 4, 3, 2, 1, 0, -1}, {-1, 0, 1, 2, 3, 4, 5}},
        {{1, 1, 0, 1, 0}, {0, 0, 1, 1, 1}},
        {{0.5, -3.25, 1e300, -1e-300, 7, 7, 2}, {-3.25, -1e-300, 0.5, 2, 7, 7, 1e300}},
    };
    for (const Row& row : rows) {
        auto set = setWithFitness(problem, row.fitness);
        set->Sort(defaultSolutionCompare);
        // Only fitness values are compared, so the order among members of equal fitness is left
        // open.
        EXPECT_EQ(fitnessOf(set), row.sorted) << "row of " << row.fitness.size() << " members";
    }
}

TEST(SolutionSet, SortSurvivesAComparatorThatIsNoOrdering) {
    // A comparator that answers at random must reorder without losing or duplicating members.
    auto problem = MakeShiftedSphere({0}, {1}, {0});
    // The values 0 to 199 are all different, so a lost or doubled member changes the sorted list
    // at the end.
    std::vector<double> fitness;
    for (int i = 0; i < 200; ++i)
        fitness.push_back(i);
    auto set = setWithFitness(problem, fitness);
    const std::vector<ISolutionPtr> members = [&] {
        std::vector<ISolutionPtr> v;
        for (int i = 0; i < set->GetSize(); ++i)
            v.push_back(set->GetItems(i));
        return v;
    }();
    SeedRandom(3);
    // The answer ignores both arguments and can differ for the same pair. Passing such a
    // comparator to std::sort would be undefined behaviour, so Sort must keep within its bounds
    // whatever it is told.
    set->Sort([](const ISolutionPtr&, const ISolutionPtr&) { return RandomInt(3) - 1; });
    ASSERT_EQ(set->GetSize(), 200);
    std::vector<double> after = fitnessOf(set);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, fitness);
}

TEST(AbstractProblem, GettersReturnFieldsAndEvaluateDoesNothing) {
    auto problem = std::make_shared<TCountsProblem>();
    EXPECT_EQ(problem->GetName(), "counts");
    EXPECT_EQ(problem->GetNumberOfVariables(), 2);
    EXPECT_EQ(problem->GetNumberOfObjectives(), 2);
    EXPECT_EQ(problem->GetNumberOfConstraints(), 3);
    EXPECT_EQ(problem->GetNumberOfExternalData(), 1);
    EXPECT_EQ(problem->GetLowerLimit(1), 10.0);
    EXPECT_EQ(problem->GetUpperLimit(0), 1.0);
    // A problem that sets no comparer returns null here, so a caller has to test for that before
    // using it.
    EXPECT_EQ(problem->GetSolutionComparer(), nullptr);
    ISolutionPtr s = std::make_shared<TSolution>(problem);
    s->SetFitness(2.5);
    // The base class leaves both the fitness and the evaluated flag as they were. A problem that
    // does not override Evaluate therefore never marks its solutions as evaluated.
    problem->Evaluate(s);
    EXPECT_EQ(s->GetFitness(), 2.5);
    EXPECT_FALSE(s->GetEvaluated());
}

} // namespace
} // namespace tarn
