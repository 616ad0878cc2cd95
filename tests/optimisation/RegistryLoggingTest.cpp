// The solver registry (exact names, its two errors, creation through the factory) and the logging
// service (formats per level, switchable sink, safe with any text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LoggingService.h"
#include "optimisation/Registry.h"
#include "solvers/RegisterSolvers.h"
#include "support/TestProblems.h"

namespace tarn {
namespace {

using testing::MakeSphere;
using testing::TTrivialTestSolver;

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ERegistryError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Registry, LooksUpExactNamesAndCreatesThroughTheFactory) {
    TClassRegistry registry;
    registry.RegisterClassByName(
        "TTrivialTestSolver", [](const IProblemPtr& problem, const ICandidateFactoryPtr& factory) {
            return ISolverPtr(std::make_shared<TTrivialTestSolver>(problem, factory));
        });
    registry.RegisterClassByName("TOther", [](const IProblemPtr& problem, const ICandidateFactoryPtr&) {
        return ISolverPtr(std::make_shared<TTrivialTestSolver>(problem));
    });
    EXPECT_EQ(registry.ClassNames(), (std::vector<std::string>{"TTrivialTestSolver", "TOther"}));

    const TSolverClass& cls = registry.ClassByName("TTrivialTestSolver");
    EXPECT_EQ(cls.ClassName(), "TTrivialTestSolver");
    auto problem = MakeSphere(2);
    ISolverPtr solver = cls.Create(problem);
    auto trivial = std::dynamic_pointer_cast<TTrivialTestSolver>(solver);
    ASSERT_NE(trivial, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TDefaultCandidateFactory>(trivial->Factory()), nullptr);
    ISolutionSetPtr result =
        solver->evolvePopulation(4, 0, std::make_shared<TGenerationTerminationCondition>(3), nullptr);
    EXPECT_EQ(result->GetSize(), 4);

    for (const char* name : {"ttrivialtestsolver", "TTRIVIALTESTSOLVER", "TTrivialTestSolver ", "", "TNone"})
        EXPECT_EQ(errorOf([&] { registry.ClassByName(name); }), "Item not found") << "'" << name << "'";
    EXPECT_TRUE(registry.Contains("TOther"));
    EXPECT_FALSE(registry.Contains("tother"));
}

TEST(Registry, ASecondRegistrationOfANameFails) {
    TClassRegistry registry;
    auto factory = [](const IProblemPtr& problem, const ICandidateFactoryPtr&) {
        return ISolverPtr(std::make_shared<TTrivialTestSolver>(problem));
    };
    registry.RegisterClassByName("TA", factory);
    EXPECT_EQ(errorOf([&] { registry.RegisterClassByName("TA", factory); }), "Duplicates not allowed");
    registry.RegisterClassByName("ta", factory); // a different name: case counts
    EXPECT_EQ(registry.ClassNames(), (std::vector<std::string>{"TA", "ta"}));
}

TEST(Registry, EveryRegisteredSolverCanBeCreatedByName) {
    RegisterSolvers();
    RegisterSolvers(); // start-up may call it more than once; registration happens once
    auto problem = MakeSphere(3);
    for (const std::string& name : ClassRegistry().ClassNames()) {
        ISolverPtr solver = ClassByName(name).Create(problem, nullptr);
        EXPECT_NE(solver, nullptr) << name;
    }
    EXPECT_EQ(errorOf([] { ClassByName("tnsdesolver"); }), "Item not found");
}

TEST(Registry, SolversRegisterInTheDocumentedOrder) {
    // The solvers arrive one family at a time: whatever is registered must appear in this order.
    const std::vector<std::string> order{
        "TmHarmonySearchSolver", "TmSaNSDESolver",       "TSa2NSDESolver", "TSaNSDE3Solver", "TSaNSDE2Solver",
        "TSaNSDESolver",         "TNSDESolver",          "TDESolver",      "TsPSOSolver",    "TRISOSolver",
        "TNGSOSolver",           "TQPSOSolver",          "TSRESSolver",    "TSimplexSolver", "TTPASolver",
        "TSimpleSolver",         "THarmonySearchSolver", "TCODEQSolver",   "TSWikiSolver",   "TSFLASolver"};
    RegisterSolvers();
    std::size_t next = 0;
    for (const std::string& name : ClassRegistry().ClassNames()) {
        while (next < order.size() && order[next] != name)
            ++next;
        ASSERT_LT(next, order.size()) << name << " is registered out of order (or is unknown)";
        ++next;
    }
}

class LogCapture {
  public:
    LogCapture() {
        SetLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { SetLogSink(nullptr); }
    std::vector<std::string> lines;
};

TEST(Logging, EachLevelFormatsItsLine) {
    LogCapture capture;
    ILoggerPtr logger = GetLogger();
    logger->Debug("a");
    logger->Error("b");
    logger->Fatal("c");
    logger->Info("d");
    logger->Trace("e");
    logger->Warn("f");
    LogDebug("g");
    EXPECT_EQ(capture.lines, (std::vector<std::string>{"Debug[a]", "Error[b]", "Fatal[c]", "Info[d]",
                                                       "Trace[e]", "Warn[f]", "Debug[g]"}));
    EXPECT_EQ(GetLogger(), logger);
}

TEST(Logging, AnyTextIsCopiedVerbatim) {
    LogCapture capture;
    const std::vector<std::string> texts{"",
                                         "%s",
                                         "%s%s%s%n%n%d",
                                         "{}",
                                         "{0} {:>10}",
                                         "{\"W0\":[1,2],\"MatchLineType\":\"mltP3\"}",
                                         "水文频率分析",
                                         std::string("nul\0inside", 10),
                                         std::string(100000, 'x'),
                                         "]["};
    for (const std::string& text : texts)
        LogDebug(text);
    ASSERT_EQ(capture.lines.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(capture.lines[i], "Debug[" + texts[i] + "]") << "text " << i;
}

TEST(Logging, OffByDefaultAndNeverFails) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    LogDebug("%s%s%s%n");
    GetLogger()->Fatal("nothing");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    SetLogSink([](const std::string&) -> void { throw std::runtime_error("sink broken"); });
    EXPECT_NO_THROW(LogDebug("still fine"));
    SetLogSink(nullptr);

    ::testing::internal::CaptureStderr();
    SetLogSink(StderrLogSink());
    LogDebug("to stderr");
    SetLogSink(nullptr);
    LogDebug("dropped");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Debug[to stderr]\n");
}

} // namespace
} // namespace tarn
