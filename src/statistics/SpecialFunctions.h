#pragma once
// Small special functions the estimation methods and the densities share, written to keep their
// digits where the textbook forms cancel (large gamma shapes, near-normal Pearson III curves).
namespace tarn {

// ln |G(x)|, the value std::lgamma gives, without writing the process-wide sign std::lgamma sets
// (signgam): bootstrap, landscape and region threads evaluate it at the same time.
double LnAbsGamma(double x);

// ln G(z) - ((z - 1/2) ln z - z + ln sqrt(2 pi)), the error of Stirling's formula, for z > 0; about
// 1/(12 z) for large z, where ln G itself would lose the digits of the difference.
double StirlingError(double z);

// ln(1 + x) - x for x > -1, accurate also for small |x| (about -x²/2).
double Log1pMinusX(double x);

} // namespace tarn
