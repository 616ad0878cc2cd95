#include "optimisation/Registry.h"

#include <utility>

namespace tarn {

TSolverClass::TSolverClass(std::string className, TSolverFactory factory)
    : FClassName(std::move(className)), FFactory(std::move(factory)) {}

ISolverPtr TSolverClass::Create(const IProblemPtr& problem,
                                const ICandidateFactoryPtr& candidateFactory) const {
    return FFactory(problem, candidateFactory);
}

void TClassRegistry::RegisterClassByName(const std::string& AName, TSolverFactory factory) {
    if (FClasses.count(AName) != 0)
        throw ERegistryError("Duplicates not allowed");
    FClasses.emplace(AName, std::make_unique<TSolverClass>(AName, std::move(factory)));
    FOrder.push_back(AName);
}

const TSolverClass& TClassRegistry::ClassByName(const std::string& AName) const {
    auto it = FClasses.find(AName);
    if (it == FClasses.end())
        throw ERegistryError("Item not found");
    return *it->second;
}

bool TClassRegistry::Contains(const std::string& AName) const {
    return FClasses.count(AName) != 0;
}

std::vector<std::string> TClassRegistry::ClassNames() const {
    return FOrder;
}

TClassRegistry& ClassRegistry() {
    static TClassRegistry registry;
    return registry;
}

void RegisterClassByName(const std::string& AName, TSolverFactory factory) {
    ClassRegistry().RegisterClassByName(AName, std::move(factory));
}

const TSolverClass& ClassByName(const std::string& AName) {
    return ClassRegistry().ClassByName(AName);
}

} // namespace tarn
