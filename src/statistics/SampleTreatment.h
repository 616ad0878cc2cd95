#pragma once
// How the plotting positions of a discontinuous series treat its surveyed groups: the second axis
// beside the plotting-position formula (m - a)/(N + 1 - 2a).
//
// - Unified sample: the groups share one probability range; group k (period N_k, A_k values) ranks
//   its floods in what the groups above it left over (PlottingPositions).
// - Independent samples: every surveyed group and the record are samples of their own. A surveyed
//   flood takes the rank M it has among the floods known in its period, P = (M - a)/(N_k + 1 - 2a);
//   a recorded value its rank m in the record, P = (m - a)/(n + 1 - 2a), the record's own floods
//   that were moved into a surveyed group keeping ranks 1..l of the record. The ranks need the
//   calendar: every label must be a year, a survey period counts back from the last year of the
//   series, and the record is the span of years of the ordinary values, n = (ordinary values) + l.
//   The frequencies of the record may overlap those of the surveyed floods; that is the method.
// - Hirsch-Stedinger: each group's perception threshold is exceeded with a probability estimated
//   from the counts, the floods above it share that probability and the values below share the
//   rest. With the groups nested as the censored estimators read them (group k's floods fell in the
//   N_k - N_{k+1} years its period adds to the next shorter one), the threshold of group k is
//   exceeded with P_k = P_{k-1} + (1 - P_{k-1}) A_k / N_k, its floods plot at
//   P_{k-1} + (P_k - P_{k-1}) (m - a)/(A_k + 1 - 2a), and the r recorded values at
//   P_g + (1 - P_g) (m - a)/(r + 1 - 2a).
// Without surveyed groups all three are the plain family (m - a)/(n + 1 - 2a), to the last bit.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "statistics/PlottingPosition.h"

namespace tarn {

enum class TSampleTreatment { Unified, Independent, HirschStedinger };

inline constexpr TSampleTreatment AllSampleTreatments[] = {
    TSampleTreatment::Unified,
    TSampleTreatment::Independent,
    TSampleTreatment::HirschStedinger,
};

// "unified", "independent", "hirsch-stedinger".
std::string SampleTreatmentName(TSampleTreatment treatment);

// The treatment named (letter case ignored), or nothing when no name matches.
std::optional<TSampleTreatment> SampleTreatmentFromName(std::string_view name);

// The names of every treatment, comma separated, for messages.
std::string SampleTreatmentNames();

// A series the treatment cannot rank: labels that are not years, a year given twice, a surveyed
// flood outside its own period (independent samples), or a group whose floods do not fit in the
// years its period adds to the next (Hirsch-Stedinger).
class ESampleTreatmentError : public EInputError {
  public:
    ESampleTreatmentError(TSampleTreatment treatment, const std::string& reason)
        : EInputError("the " + SampleTreatmentName(treatment) +
                      " treatment cannot rank this series: " + reason),
          Treatment(treatment), Reason(reason) {}
    TSampleTreatment Treatment;
    std::string Reason;
};

// The label read as a calendar year (an integer, surrounding blanks ignored), or nothing.
std::optional<int> LabelYear(std::string_view label);

// Exceedance frequency of every rank (index 0 is the largest value) under the treatment. `groups`
// are the surveyed groups in ranking order with the ordinary values last ({Year = r, Count = r});
// `labels` the values' labels in ranking order (only the independent treatment reads them). Raises
// EInvalidArgument for groups PlottingPositions refuses, ESampleTreatmentError when the treatment
// cannot rank the series.
std::vector<double> TreatedPlottingPositions(const TSurveyArray& groups,
                                             const std::vector<std::string>& labels,
                                             TPlottingPosition position, TSampleTreatment treatment);

} // namespace tarn
