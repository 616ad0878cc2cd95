#pragma once
// The confidence limits of a fitted curve's design values at any exceedance probability, as the window
// draws them beside the curve and shows them in its lookups: from the analytic standard errors (the
// curve, the sample size n and the level), or from the curves a bootstrap fitted to its replicates
// (BCa or percentile limits of their design values at P, their standard deviation as the standard error).
//
// A band belongs to the parameters it was computed for: `Fits` tells whether it still belongs to a
// curve, so that a band is never shown beside a curve that has moved since.
#include <memory>
#include <string>
#include <vector>

#include "statistics/MathLib.h"
#include "statistics/StandardErrors.h"

namespace tarn {

enum class TBandMethod { Analytic, Bootstrap };

// The replicates a bootstrap may be asked for: at least 100, so that its percentile limits mean
// something; at most 100,000 in the window and in documents.
inline constexpr int MinimumBootstrapReplicates = 100;
inline constexpr int MaximumBandReplicates = 100000;

// "analytic", "bootstrap"; and back (letter case ignored), false for an unknown name.
const char* BandMethodName(TBandMethod method);
bool BandMethodFromName(const std::string& name, TBandMethod& method);

// How a bootstrap's sampled design values become an interval:
//   BCa (the default): the bias-corrected and accelerated percentile interval (Efron 1987). The bias
//     correction z0 = Phi^-1(share of sampled values below the estimate, ties counted half) and the
//     acceleration a = sum d^3 / (6 (sum d^2)^1.5), d the deviations of the jackknife estimates (the
//     estimate from the series without one value) from their mean, move the percentile points to
//     Phi(z0 + (z0 + z) / (1 - a (z0 + z))) for z = -+ the normal quantile of (1 + level) / 2. A design
//     value estimated from a short record is biased and skewed, and the plain percentile interval then
//     misses on the side that matters (above) far more often than its level says.
//   Percentile: the percentile limits at (1 -+ level) / 2 as they are.
enum class TBootstrapConstruction { BCa, Percentile };

// "bootstrap" (BCa), "percentile"; and back (letter case ignored), false for an unknown name.
const char* BootstrapConstructionName(TBootstrapConstruction c);
bool BootstrapConstructionFromName(const std::string& name, TBootstrapConstruction& c);

// The spread of sampled design values: their standard deviation and the percentile limits at `level`
// (linear interpolation between order statistics). Needs at least 2 values; sorts them.
struct TSampledSpread {
    double SE = 0, Lower = 0, Upper = 0;
};
TSampledSpread SampledSpread(std::vector<double>& values, double level);

// The same with the BCa limits, for the estimate the values were sampled about and its jackknife
// estimates (at least 3, else the acceleration is taken as 0). Sorts the values.
TSampledSpread BcaSpread(std::vector<double>& values, double estimate, const std::vector<double>& jackknife,
                         double level);

class TLikelihoodInformation;

class TConfidenceBand {
  public:
    // The analytic band; raises what AnalyticInterval raises for the level, the sample size or a type
    // without a formula, checked at P = 1 %.
    static TConfidenceBand Analytic(TMatchLineType type, const TCurveParams& curve, int n, double level);
    // The analytic band of a maximum-likelihood curve: from the observed information of the sample's
    // (censored) likelihood at the curve; raises what TLikelihoodInformation raises.
    static TConfidenceBand Information(TMatchLineType type, const TCurveParams& curve,
                                       const TEmpiricalFrequencyResult& sample, double level);
    // The band of a bootstrap's fitted replicate curves (at least 2). `replicates` and `failed` are the
    // run's counts, for the user's information. The BCa limits take the jackknife curves of the
    // observed series (the bootstrap's JackknifeCurves).
    static TConfidenceBand
    FromReplicates(TMatchLineType type, const TCurveParams& curve, std::vector<TCurveParams> fits,
                   double level, int replicates, int failed,
                   TBootstrapConstruction construction = TBootstrapConstruction::Percentile,
                   std::vector<TCurveParams> jackknife = {});

    // The design value at P with its standard error and limits. Raises EMathError (EInvalidArgument)
    // when the curve, or for a bootstrap band any replicate curve, has no design value at P.
    TDesignInterval At(double P) const;

    // Whether the band was computed for this type and these parameters.
    bool Fits(TMatchLineType type, const TCurveParams& curve) const;

    TBandMethod Method() const { return FMethod; }
    double Level() const { return FLevel; }
    int SampleSize() const { return FSampleSize; }                        // analytic
    int Replicates() const { return FReplicates; }                        // bootstrap
    int Failed() const { return FFailed; }                                // bootstrap
    TBootstrapConstruction Construction() const { return FConstruction; } // bootstrap
    // The curves fitted to the bootstrap's replicates (none for an analytic band).
    const std::vector<TCurveParams>& ReplicateFits() const { return FFits; }

  private:
    TConfidenceBand(TBandMethod method, TMatchLineType type, const TCurveParams& curve, double level);
    TBandMethod FMethod;
    TMatchLineType FType;
    TCurveParams FCurve;
    double FLevel;
    int FSampleSize = 0;
    int FReplicates = 0;
    int FFailed = 0;
    std::vector<TCurveParams> FFits;
    std::vector<TCurveParams> FJackknife;
    std::shared_ptr<const TLikelihoodInformation> FInformation; // analytic, maximum likelihood
    TBootstrapConstruction FConstruction = TBootstrapConstruction::Percentile;
};

} // namespace tarn
