#pragma once
// The growable vectors every layer of the core exchanges. A solution hands out a reference to its own
// vector, so writing through it changes the candidate.
#include <cstdint>
#include <vector>

namespace tarn {

using TDoubleVector = std::vector<double>;
using TIntegerVector = std::vector<std::int32_t>;
using TBooleanVector = std::vector<bool>;

} // namespace tarn
