#pragma once
// Registers every solver class by its name in the process-wide registry (optimisation/Registry.h).
// Called once at start-up by every program; later calls do nothing.
namespace tarn {

void RegisterSolvers();

} // namespace tarn
