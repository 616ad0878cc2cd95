#pragma once
// The hidden diagnostic command's check of the two kernel sets: fixed Pearson III and Gumbel curves
// (Ex 100, small Cv and Cs/Cv) evaluated through the curve functions (CurveTypes.h) and through the
// distribution objects of the second set (HydroLib.h), design values and frequencies side by side.
#include <string>
#include <vector>

namespace tarn {

struct TSelfTestValue {
    std::string What;        // e.g. "P3 Ex=100 Cv=0.2 Cs/Cv=2 Xp(P=0.01)"
    double Curve = 0;        // through the curve functions
    double Distribution = 0; // through the distribution object
};

// The fixed values, in a fixed order.
std::vector<TSelfTestValue> DistributionSelfTest();

// The lines the command writes to the log: each value formatted with "%7.4f", the two sets separated
// by ":", e.g. "P3 Ex=100 Cv=0.2 Cs/Cv=2 Xp(P=0.01) 156.8680:156.8680".
std::vector<std::string> DistributionSelfTestLines();

} // namespace tarn
