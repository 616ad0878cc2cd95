// The model classes: decision vectors, solutions, solution sets and the base problem.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include "optimisation/OptimizeImpl.h"
#include "optimisation/RandomNumbers.h"

namespace tarn {

namespace {
// Hands back the very reference it was given, so it can wrap an argument inside an initializer
// list and raise std::invalid_argument before anything reads through a null problem.
const IProblemPtr& requireProblem(const IProblemPtr& problem) {
    if (!problem)
        throw std::invalid_argument("a solution needs a problem");
    return problem;
}
} // namespace

// ---------------------------------------------------------------- TDecisionVariables

TDecisionVariables::TDecisionVariables(const IProblemPtr& problem) : FProblem(requireProblem(problem)) {
    // FProblem is already set here, since initializers run before the body. Going through Redraw
    // keeps construction and in-place renewal on one random sequence.
    Redraw();
}

void TDecisionVariables::Redraw() {
    const int n = FProblem->GetNumberOfVariables();
    // A count of zero or below gives an empty vector, and the loop then draws nothing. Resizing to
    // the length already held keeps the storage.
    FVariables.resize(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) {
        const double lower = FProblem->GetLowerLimit(i);
        const double upper = FProblem->GetUpperLimit(i);
        // With limits 2 and 6 a draw of 0.25 gives 2 + 0.25 * 4 = 3. Equal limits give that limit
        // but still use up one draw, so later variables get the same random numbers either way.
        FVariables[i] = lower + RandomUniform() * (upper - lower);
    }
}

void TDecisionVariables::AssignFrom(const TDecisionVariables& source) {
    // Candidates of one run normally share the problem, so the test saves needless changes to its
    // reference count.
    if (FProblem != source.FProblem)
        FProblem = source.FProblem;
    FVariables = source.FVariables; // same length: no allocation
}

// The values are taken as they come: their number is not compared with the problem's variable
// count, and GetSize follows the vector. A later Redraw resizes it to the problem's count.
TDecisionVariables::TDecisionVariables(const IProblemPtr& problem, TDoubleVector variables)
    : FProblem(problem), FVariables(std::move(variables)) {}

IDecisionVariablesPtr TDecisionVariables::Clone() const {
    // The values are copied into the by-value parameter and then moved into place, while the
    // problem itself is shared by both vectors.
    return std::make_shared<TDecisionVariables>(FProblem, FVariables);
}

int TDecisionVariables::GetSize() const {
    return static_cast<int>(FVariables.size());
}

TDoubleVector TDecisionVariables::GetStrategy() const {
    return {};
}

TDoubleVector& TDecisionVariables::GetVariables() {
    return FVariables;
}

const TDoubleVector& TDecisionVariables::GetVariables() const {
    return FVariables;
}

// ---------------------------------------------------------------- TSolution

TSolution::TSolution(const IProblemPtr& problem)
    : _decisionVariable(std::make_shared<TDecisionVariables>(requireProblem(problem))), _problem(problem) {
    // The body may use problem without a test, because requireProblem has already thrown for a
    // null one while _decisionVariable was being built.
    _numberOfObjectives = problem->GetNumberOfObjectives();
    _numberOfConstraints = problem->GetNumberOfConstraints();
    _numberOfExternalData = problem->GetNumberOfExternalData();
    _Objective.assign(_numberOfObjectives > 0 ? _numberOfObjectives : 0, 0.0);
    _Constraint.assign(_numberOfConstraints > 0 ? _numberOfConstraints : 0, 0.0);
    _ExternalData.assign(_numberOfExternalData > 0 ? _numberOfExternalData : 0, 0.0);
}

// Everything but the crowding distance, which a clone starts again at 0. The decision vector is a
// clone too, so the two solutions never share storage.
TSolution::TSolution(const TSolution& source, TCloneTag)
    : FFitness(source.FFitness), _Constraint(source._Constraint),
      _decisionVariable(source._decisionVariable ? source._decisionVariable->Clone() : nullptr),
      _evaluated(source._evaluated), _ExternalData(source._ExternalData),
      _numberOfConstraints(source._numberOfConstraints), _numberOfExternalData(source._numberOfExternalData),
      _numberOfObjectives(source._numberOfObjectives),
      _numberOfViolatedConstraints(source._numberOfViolatedConstraints), _Objective(source._Objective),
      _overallConstraintViolation(source._overallConstraintViolation), _problem(source._problem),
      _crowdingDistance(0.0) {}

namespace {

// Whether `s` is a plain object of type T (not a subclass, which may hold more than T copies) that no
// one else refers to, so that it may be overwritten.
template <class T, class P> bool PlainAndOwned(const std::shared_ptr<P>& s) {
    // The count of 1 is the pointer passed in, so callers must hand over the stored member itself
    // by reference; a local copy would raise the count to 2 and rule out reuse. The null test
    // comes first because typeid needs a real object.
    return s && s.use_count() == 1 && typeid(*s) == typeid(T);
}

template <class T, class P> bool Plain(const std::shared_ptr<P>& s) {
    // For a source that is only read, other owners do no harm. The exact type still matters, as a
    // subclass must go through its own Clone to keep whatever it adds.
    return s && typeid(*s) == typeid(T);
}

} // namespace

void TSolution::AssignFrom(const TSolution& source) {
    FFitness = source.FFitness;
    _Constraint = source._Constraint;
    // Overwrites the vector in place only when this solution alone holds it. Otherwise a clone
    // takes its place, and whoever still holds the old vector sees its values unchanged.
    if (PlainAndOwned<TDecisionVariables>(_decisionVariable) &&
        Plain<TDecisionVariables>(source._decisionVariable))
        static_cast<TDecisionVariables&>(*_decisionVariable)
            .AssignFrom(static_cast<const TDecisionVariables&>(*source._decisionVariable));
    else
        _decisionVariable = source._decisionVariable ? source._decisionVariable->Clone() : nullptr;
    _evaluated = source._evaluated;
    _ExternalData = source._ExternalData;
    _numberOfConstraints = source._numberOfConstraints;
    _numberOfExternalData = source._numberOfExternalData;
    _numberOfObjectives = source._numberOfObjectives;
    _numberOfViolatedConstraints = source._numberOfViolatedConstraints;
    _Objective = source._Objective;
    _overallConstraintViolation = source._overallConstraintViolation;
    if (_problem != source._problem)
        _problem = source._problem;
    // Matches the cloning constructor. A field added to the class has to be handled there, here
    // and in Renew, or recycled solutions will differ from new ones.
    _crowdingDistance = 0.0;
}

bool TSolution::Renew(const IProblemPtr& problem) {
    // Every refusal comes before the first draw, so the caller can still build a new candidate and
    // get the random numbers this one would have used.
    if (!problem || problem != _problem || !PlainAndOwned<TDecisionVariables>(_decisionVariable))
        return false;
    auto& variables = static_cast<TDecisionVariables&>(*_decisionVariable);
    // SetDecisionVariables can put in a vector made for another problem, and Redraw would then
    // draw within that problem's bounds.
    if (variables.Problem() != problem)
        return false;
    // The constructor's order: the decision vector's draws, then the counts and the zeroed vectors.
    variables.Redraw();
    FFitness = 0.0;
    _evaluated = false;
    _numberOfObjectives = problem->GetNumberOfObjectives();
    _numberOfConstraints = problem->GetNumberOfConstraints();
    _numberOfExternalData = problem->GetNumberOfExternalData();
    _Objective.assign(_numberOfObjectives > 0 ? _numberOfObjectives : 0, 0.0);
    _Constraint.assign(_numberOfConstraints > 0 ? _numberOfConstraints : 0, 0.0);
    _ExternalData.assign(_numberOfExternalData > 0 ? _numberOfExternalData : 0, 0.0);
    _numberOfViolatedConstraints = 0;
    _overallConstraintViolation = 0.0;
    _crowdingDistance = 0.0;
    return true;
}

ISolutionPtr TSolution::Clone() const {
    // Uses new rather than std::make_shared, which cannot reach the protected cloning constructor.
    return std::shared_ptr<TSolution>(new TSolution(*this, TCloneTag{}));
}

IDecisionVariablesPtr TSolution::GetDecisionVariables() const {
    // Shares the live vector. While a caller keeps this pointer the vector has two owners, so
    // Renew refuses and AssignFrom clones instead of overwriting.
    return _decisionVariable;
}
bool TSolution::GetEvaluated() const {
    return _evaluated;
}
double TSolution::GetFitness() const {
    return FFitness;
}
int TSolution::GetNumberOfConstraints() const {
    return _numberOfConstraints;
}
int TSolution::GetNumberOfExternalData() const {
    return _numberOfExternalData;
}
int TSolution::GetNumberOfObjectives() const {
    return _numberOfObjectives;
}
int TSolution::GetNumberOfVariables() const {
    // Counts the entries of the vector held now rather than asking the problem; a solution without
    // a vector reports 0.
    return _decisionVariable ? _decisionVariable->GetSize() : 0;
}
int TSolution::GetNumberOfViolatedConstraint() const {
    return _numberOfViolatedConstraints;
}
double TSolution::GetObjective(int Index) const {
    // A negative index turns into a huge unsigned one, so at() raises std::out_of_range for it as
    // it does for an index past the end.
    return _Objective.at(static_cast<std::size_t>(Index));
}
double TSolution::GetOverallConstraintViolation() const {
    return _overallConstraintViolation;
}
TDoubleVector& TSolution::Get_Constraint() {
    // Resizing through this reference leaves GetNumberOfConstraints as it was, since the count is
    // a separate field. The same holds for the other two live vectors.
    return _Constraint;
}
TDoubleVector& TSolution::Get_ExternalData() {
    return _ExternalData;
}
TDoubleVector& TSolution::Get_Objective() {
    return _Objective;
}
double TSolution::GetCrowdingDistance() const {
    return _crowdingDistance;
}
void TSolution::SetDecisionVariables(const IDecisionVariablesPtr& Value) {
    // Keeps the reference, not a copy: two solutions given the same vector see each other's edits.
    // Clone it first where they must stay independent.
    _decisionVariable = Value;
}
void TSolution::SetEvaluated(bool Value) {
    // The flag changes only when told to; writing through GetVariables or replacing the decision
    // vector does not clear it.
    _evaluated = Value;
}
void TSolution::SetFitness(double Value) {
    FFitness = Value;
}
void TSolution::SetNumberOfViolatedConstraint(int Value) {
    _numberOfViolatedConstraints = Value;
}
void TSolution::SetObjective(int Index, double Value) {
    _Objective.at(static_cast<std::size_t>(Index)) = Value;
}
void TSolution::SetOverallConstraintViolation(double Value) {
    _overallConstraintViolation = Value;
}
void TSolution::SetCrowdingDistance(double Distance) {
    _crowdingDistance = Distance;
}

// ---------------------------------------------------------------- TSolutionSet

void TSolutionSet::checkPosition(int position) const {
    // A size of 3 accepts 0, 1 and 2; an empty set accepts no position at all.
    if (position < 0 || position >= GetSize())
        throw std::out_of_range("List index out of bounds (" + std::to_string(position) + "), size " +
                                std::to_string(GetSize()));
}

ISolutionSetPtr TSolutionSet::Clone() const {
    auto result = std::make_shared<TSolutionSet>();
    result->solutionsList.reserve(solutionsList.size());
    // Null members are carried over as null, so positions in the clone match those in the source.
    for (const auto& s : solutionsList)
        result->solutionsList.push_back(s ? s->Clone() : nullptr);
    return result;
}

void TSolutionSet::AssignClones(const ISolutionSetPtr& source) {
    const int n = source ? source->GetSize() : 0;
    // Going from 5 members to 3 drops the last two; going from 3 to 5 adds two null entries, which
    // cannot be reused and so receive clones below. A null source empties the set.
    solutionsList.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Must be a reference: a copied pointer would raise the use count, and the member would
        // never qualify for reuse.
        ISolutionPtr& mine = solutionsList[static_cast<std::size_t>(i)];
        const ISolutionPtr theirs = source->GetItems(i);
        if (PlainAndOwned<TSolution>(mine) && Plain<TSolution>(theirs))
            static_cast<TSolution&>(*mine).AssignFrom(static_cast<const TSolution&>(*theirs));
        else
            mine = theirs ? theirs->Clone() : nullptr;
    }
}

bool TSolutionSet::Add(const ISolutionPtr& solution) {
    solutionsList.push_back(solution);
    return true;
}

void TSolutionSet::Clear() {
    solutionsList.clear();
}

ISolutionPtr TSolutionSet::GetItems(int Index) const {
    checkPosition(Index);
    return solutionsList[static_cast<std::size_t>(Index)];
}

int TSolutionSet::GetSize() const {
    return static_cast<int>(solutionsList.size());
}

void TSolutionSet::Remove(int position) {
    checkPosition(position);
    // Later members move down one place, so a loop that removes several positions should run from
    // the highest to the lowest.
    solutionsList.erase(solutionsList.begin() + position);
}

void TSolutionSet::Replace(int position, const ISolutionPtr& solution) {
    checkPosition(position);
    solutionsList[static_cast<std::size_t>(position)] = solution;
}

// A bottom-up merge sort: it only ever reads inside the list whatever the comparator answers, so a
// comparator that is not a strict ordering (a NaN fitness, a random tie-break) reorders members but
// cannot run off the ends, and members that compare equal keep their order.
void TSolutionSet::Sort(const TCompare& comparator) {
    const std::size_t n = solutionsList.size();
    if (n < 2)
        return;
    // The merge works on copies of the list, so a comparator that throws leaves the set in its
    // former order.
    std::vector<ISolutionPtr> from = solutionsList;
    std::vector<ISolutionPtr> to(n);
    // Runs of width members are already in order at the start of each pass and are merged in
    // pairs. Five members take three passes, with widths 1, 2 and 4.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            // Both ends are cut off at n. With five members and width 2, the run starting at 4 has
            // mid = hi = 5, so it has no partner and is copied across unchanged.
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            // Each merge step moves one pointer out of from and leaves null behind, but i and j
            // only go forward, so the comparator is not handed an emptied slot.
            while (i < mid && j < hi) {
                // The right-hand member goes first only when strictly better.
                if (comparator(from[j], from[i]) == -1)
                    to[k++] = from[j++];
                else
                    to[k++] = from[i++];
            }
            // At most one of these two loops has work, as the merge stops once either run is used
            // up.
            while (i < mid)
                to[k++] = from[i++];
            while (j < hi)
                to[k++] = from[j++];
        }
        // The merged result becomes the input of the next pass. The other list now holds
        // moved-from pointers, which that pass overwrites.
        std::swap(from, to);
    }
    solutionsList = std::move(from);
}

ISolutionSetPtr TSolutionSet::Union(const ISolutionSetPtr& SolutionSet) const {
    auto result = std::make_shared<TSolutionSet>();
    result->solutionsList = solutionsList;
    if (SolutionSet) {
        // The size is read once and members go into a separate result, so passing this same set
        // simply lists its members twice.
        const int n = SolutionSet->GetSize();
        for (int i = 0; i < n; ++i)
            result->solutionsList.push_back(SolutionSet->GetItems(i));
    }
    return result;
}

// ---------------------------------------------------------------- TAbstractProblem

void TAbstractProblem::Evaluate(const ISolutionPtr&) {}
double TAbstractProblem::GetLowerLimit(int Index) const {
    // Throws std::out_of_range outside the filled limits. A subclass therefore needs at least
    // _nDim entries in both limit vectors, because Redraw asks for each index below that count.
    return _lowerLimit.at(static_cast<std::size_t>(Index));
}
std::string TAbstractProblem::GetName() const {
    return _problemName;
}
int TAbstractProblem::GetNumberOfConstraints() const {
    return _nCons;
}
int TAbstractProblem::GetNumberOfExternalData() const {
    return _numberOfExternalData;
}
int TAbstractProblem::GetNumberOfObjectives() const {
    return _nObj;
}
int TAbstractProblem::GetNumberOfVariables() const {
    return _nDim;
}
ISolutionComparerPtr TAbstractProblem::GetSolutionComparer() const {
    return nullptr;
}
double TAbstractProblem::GetUpperLimit(int Index) const {
    return _upperLimit.at(static_cast<std::size_t>(Index));
}

} // namespace tarn
