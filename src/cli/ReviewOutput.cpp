#include "cli/ReviewOutput.h"

#include <cmath>

#include "cli/CliCommon.h"

namespace tarn::cli {

std::string ReviewValueText(const TReviewValue& value) {
    if (std::isnan(value.Value))
        return "";
    return value.Integer ? FormatFixed(value.Value, 0) : FormatGeneral(value.Value, 6);
}

nlohmann::ordered_json ReviewJson(const TSeriesReview& review) {
    nlohmann::ordered_json out;
    out["alpha"] = review.Alpha;
    out["values"] = review.Values;
    out["left_out"] = review.LeftOut;
    out["first_year"] = review.Years ? nlohmann::ordered_json(review.FirstYear) : nullptr;
    out["last_year"] = review.Years ? nlohmann::ordered_json(review.LastYear) : nullptr;
    out["tests"] = nlohmann::ordered_json::array();
    for (const auto& t : review.Tests) {
        nlohmann::ordered_json row;
        row["id"] = t.Id;
        row["name"] = t.Name;
        row["ran"] = t.Ran;
        row["reason"] = t.Ran ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(t.Reason);
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        for (const auto& v : t.Values)
            values[v.Name] = JsonNumber(v.Value);
        row["values"] = values;
        row["p"] = t.P ? JsonNumber(*t.P) : nullptr;
        row["method"] = t.Ran ? nlohmann::ordered_json(t.Method) : nlohmann::ordered_json(nullptr);
        row["significant"] = t.Ran ? nlohmann::ordered_json(t.Significant) : nlohmann::ordered_json(nullptr);
        row["verdict"] = t.Ran ? nlohmann::ordered_json(t.Verdict) : nlohmann::ordered_json(nullptr);
        out["tests"].push_back(row);
    }
    return out;
}

std::vector<std::string> ReviewCsvColumns(const TReviewOptions& options) {
    std::vector<std::string> columns;
    for (const auto& t : ReviewTestTemplate(options)) {
        for (const auto& v : t.Values)
            columns.push_back("review_" + t.Id + "_" + v.Name);
        columns.push_back("review_" + t.Id + "_p");
        columns.push_back("review_" + t.Id + "_significant");
    }
    return columns;
}

std::vector<std::string> ReviewCsvCells(const TSeriesReview& review) {
    std::vector<std::string> cells;
    for (const auto& t : review.Tests) {
        for (const auto& v : t.Values)
            cells.push_back(t.Ran && !std::isnan(v.Value) ? FormatGeneral(v.Value, 17) : "");
        cells.push_back(t.Ran && t.P ? FormatGeneral(*t.P, 17) : "");
        cells.push_back(t.Ran ? (t.Significant ? "1" : "0") : "");
    }
    return cells;
}

} // namespace tarn::cli
