#pragma once
// The estimation methods, on their own so that the curve-type table can list each type's estimators
// by method without the estimation layer's declarations.

namespace tarn {

enum class TEstimationMethod { Moments, LMoments, MaximumLikelihood, WeightFunction, ExpectedMoments };

inline constexpr int EstimationMethodCount = 5;

inline constexpr TEstimationMethod AllEstimationMethods[EstimationMethodCount] = {
    TEstimationMethod::Moments, TEstimationMethod::LMoments, TEstimationMethod::MaximumLikelihood,
    TEstimationMethod::WeightFunction, TEstimationMethod::ExpectedMoments};

} // namespace tarn
