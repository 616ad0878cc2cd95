#pragma once
// The quantiles of one gamma shape at many probabilities, as the fitting problem needs them for every
// curve shape it meets: q(p) is GammaInv(shape, p) to the bit, with ln Γ(shape) computed once here
// instead of in every refinement round of every quantile (it was a fifth of a bootstrap's time).
// Raises what GammaInv raises: for the shape when constructed, for the probability when called.
// Implemented beside GammaInv (MathLib.cpp), whose refinement it shares.

namespace tarn {

class TGammaQuantile {
  public:
    explicit TGammaQuantile(double shape);
    double operator()(double p) const;

  private:
    double FV;       // the chi-square degrees of freedom, 2 * shape
    double FLnGamma; // ln Γ(FV / 2)
};

} // namespace tarn
