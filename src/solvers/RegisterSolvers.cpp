// The one list of solver classes. Static registration objects would be dropped by the linker from a
// static library, so every program calls RegisterSolvers() at start-up instead.
//
// Solvers register in this order (add each line at its place as its files land; keep the order):
//    1 TmHarmonySearchSolver      "solvers/mHarmonySearchSolver.h"
//    2 TmSaNSDESolver             "solvers/mSaNSDESolver.h"
//    3 TSa2NSDESolver             "solvers/Sa2NSDESolver.h"
//    4 TSaNSDE3Solver             "solvers/SaNSDE3Solver.h"
//    5 TSaNSDE2Solver             "solvers/SaNSDE2Solver.h"
//    6 TSaNSDESolver              "solvers/SaNSDESolver.h"
//    7 TNSDESolver                "solvers/NSDESolver.h"
//    8 TDESolver                  "solvers/DESolver.h"
//    9 TsPSOSolver                "solvers/sPSOSolver.h"
//   10 TRISOSolver                "solvers/RISOSolver.h"
//   11 TNGSOSolver                "solvers/NGSOSolver.h"
//   12 TQPSOSolver                "solvers/QPSOSolver.h"
//   13 TSRESSolver                "solvers/SRESSolver.h"
//   14 TSimplexSolver             "solvers/SimplexSolver.h"
//   15 TTPASolver                 "solvers/TPASolver.h"
//   16 TSimpleSolver              "solvers/SimpleSolver.h"
//   17 THarmonySearchSolver       "solvers/HarmonySearchSolver.h"
//   18 TCODEQSolver               "solvers/CODEQSolver.h"
//   19 TSWikiSolver               "solvers/SWikiSolver.h"
//   20 TSFLASolver                "solvers/SFLASolver.h"
// Each line reads:  RegisterClassByName<TNSDESolver>("TNSDESolver");
// The class must be constructible from (const IProblemPtr&, const ICandidateFactoryPtr&).
#include "solvers/RegisterSolvers.h"

#include <mutex>

#include "optimisation/Registry.h"
#include "solvers/CODEQSolver.h"
#include "solvers/DESolver.h"
#include "solvers/HarmonySearchSolver.h"
#include "solvers/NGSOSolver.h"
#include "solvers/NSDESolver.h"
#include "solvers/QPSOSolver.h"
#include "solvers/RISOSolver.h"
#include "solvers/SFLASolver.h"
#include "solvers/SRESSolver.h"
#include "solvers/SWikiSolver.h"
#include "solvers/Sa2NSDESolver.h"
#include "solvers/SaNSDE2Solver.h"
#include "solvers/SaNSDE3Solver.h"
#include "solvers/SaNSDESolver.h"
#include "solvers/SimpleSolver.h"
#include "solvers/SimplexSolver.h"
#include "solvers/TPASolver.h"
#include "solvers/mHarmonySearchSolver.h"
#include "solvers/mSaNSDESolver.h"
#include "solvers/sPSOSolver.h"

namespace tarn {

void RegisterSolvers() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClassByName<TmHarmonySearchSolver>("TmHarmonySearchSolver");
        RegisterClassByName<TmSaNSDESolver>("TmSaNSDESolver");
        RegisterClassByName<TSa2NSDESolver>("TSa2NSDESolver");
        RegisterClassByName<TSaNSDE3Solver>("TSaNSDE3Solver");
        RegisterClassByName<TSaNSDE2Solver>("TSaNSDE2Solver");
        RegisterClassByName<TSaNSDESolver>("TSaNSDESolver");
        RegisterClassByName<TNSDESolver>("TNSDESolver");
        RegisterClassByName<TDESolver>("TDESolver");
        RegisterClassByName<TsPSOSolver>("TsPSOSolver");
        RegisterClassByName<TRISOSolver>("TRISOSolver");
        RegisterClassByName<TNGSOSolver>("TNGSOSolver");
        RegisterClassByName<TQPSOSolver>("TQPSOSolver");
        RegisterClassByName<TSRESSolver>("TSRESSolver");
        RegisterClassByName<TSimplexSolver>("TSimplexSolver");
        RegisterClassByName<TTPASolver>("TTPASolver");
        RegisterClassByName<TSimpleSolver>("TSimpleSolver");
        RegisterClassByName<THarmonySearchSolver>("THarmonySearchSolver");
        RegisterClassByName<TCODEQSolver>("TCODEQSolver");
        RegisterClassByName<TSWikiSolver>("TSWikiSolver");
        RegisterClassByName<TSFLASolver>("TSFLASolver");
    });
}

} // namespace tarn
