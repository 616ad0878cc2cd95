// tarn-cli lookup: design values of exceedance frequencies, return periods, or the exceedance
// frequencies of design values, for one frequency curve.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/Lookup.h"

namespace tarn::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: tarn-cli lookup --type TYPE --ex EX --cv CV --cs-cv R (--p P... | --xp X... | --period T...) "
    "[--json]\n"
    "\n"
    "  --type TYPE    normal, lognormal, p3, logp3, gumbel, gev, glo, ln3, or an identifier such as\n"
    "                 mltP3 (any case)\n"
    "  --ex, --cv     mean and coefficient of variation (of ln X for logp3)\n"
    "  --cs-cv R      skew ratio Cs/Cv (needed by p3, logp3, gev, glo and ln3, ignored by the others)\n"
    "  --p P...       exceedance probabilities as fractions (0.01 = 1 %): prints design values\n"
    "  --period T...  return periods in years, above 1 (P = 1/T): prints design values\n"
    "  --xp X...      design values: prints their exceedance probabilities\n"
    "  --json         an array of {\"P\", \"T\", \"Xp\"} objects instead of the table\n"
    "\n"
    "Exit status: 0 all queries answered, 1 a query failed (reported, the others still printed),\n"
    "2 bad arguments (including parameters no curve of the type has, P outside [1e-15, 1), T <= 1).\n";

constexpr OptionSpec kOptions[] = {
    {"type", OptionKind::Single},  {"ex", OptionKind::Single}, {"cv", OptionKind::Single},
    {"cs-cv", OptionKind::Single}, {"p", OptionKind::List},    {"xp", OptionKind::List},
    {"period", OptionKind::List},  {"json", OptionKind::Flag},
};

using Query = LookupQuery;

void DesignValueOf(TMatchLineType type, const TCurveParams& c, Query& q) {
    try {
        q.Xp = DesignValue(type, q.P, c.Ex, c.Cv, c.Cs_Cv);
    } catch (const EMathError& e) {
        q.Error = std::string("the design value cannot be computed: ") + e.what();
    }
}

void Exceedance(TMatchLineType type, const TCurveParams& c, Query& q) {
    try {
        q.P = MatchLineXp2P(type, q.Xp, c.Ex, c.Cv, c.Cs_Cv);
        q.T = q.P > 0 ? 1 / q.P : INFINITY;
    } catch (const EInvalidArgument& e) {
        q.Error = e.what();
    } catch (const EMathError& e) {
        q.Error = std::string("the exceedance probability cannot be computed: ") + e.what();
    }
}

std::string Cell(double v, bool fixed4) {
    if (std::isnan(v))
        return "-";
    if (std::isinf(v))
        return "inf";
    return fixed4 ? FormatFixed(v, 4) : FormatGeneral(v, 10);
}

void PrintTable(const std::vector<Query>& queries, std::ostream& out) {
    out << Format("%16s %14s %16s %18s\n", "P", "P(%)", "T(years)", "Xp");
    for (const auto& q : queries) {
        out << Format("%16s %14s %16s %18s", Cell(q.P, false).c_str(), Cell(q.P * 100, false).c_str(),
                      Cell(q.T, false).c_str(), Cell(q.Xp, true).c_str());
        if (q.Error)
            out << Format("  error: %s", q.Error->c_str());
        out << Format("\n");
    }
}

void PrintJson(const std::vector<Query>& queries, std::ostream& out) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& q : queries) {
        nlohmann::ordered_json o;
        o["P"] = JsonNumber(q.P);
        o["T"] = JsonNumber(q.T);
        o["Xp"] = JsonNumber(q.Xp);
        if (q.Error)
            o["error"] = *q.Error;
        array.push_back(std::move(o));
    }
    out << JsonText(array);
}

} // namespace

LookupOptions ParseLookupOptions(int argc, char** argv) {
    LookupOptions o;
    const ParsedOptions opts = ParseOptions(argc, argv, 1, kOptions);
    o.Type = ParseCurveType(opts.Required("type"));
    o.Curve.Ex = ParseDouble(opts.Required("ex"), "--ex");
    o.Curve.Cv = ParseDouble(opts.Required("cv"), "--cv");
    // Every type whose shape Cs/Cv sets needs it given: a default of 0 would be a curve nobody asked for.
    if (MatchLineUsesSkew(o.Type) || opts.Has("cs-cv"))
        o.Curve.Cs_Cv = ParseDouble(opts.Required("cs-cv"), "--cs-cv");
    o.Json = opts.Has("json");
    try {
        CheckMatchLineParams(o.Type, o.Curve.Ex, o.Curve.Cv, o.Curve.Cs_Cv);
    } catch (const EInvalidArgument& e) {
        throw CliError(e.what());
    }

    const int kinds = int(opts.Has("p")) + int(opts.Has("xp")) + int(opts.Has("period"));
    if (kinds != 1)
        throw CliError("give exactly one of --p, --xp and --period");
    for (const auto& text : opts.List("p")) {
        Query q;
        q.P = ParseDouble(text, "--p");
        try {
            CheckExceedanceProbability(q.P);
        } catch (const EInvalidArgument& e) {
            throw CliError("--p: " + std::string(e.what()));
        }
        q.T = 1 / q.P;
        o.Queries.push_back(q);
    }
    for (const auto& text : opts.List("period")) {
        Query q;
        q.T = ParseDouble(text, "--period");
        // P = 1/T is an exceedance probability, below 1: a return period is longer than a year.
        if (!(q.T > 1))
            throw CliError("--period: '" + text + "' is not a return period: it must be longer than 1 year");
        q.P = 1 / q.T;
        try {
            CheckExceedanceProbability(q.P);
        } catch (const EInvalidArgument& e) {
            throw CliError("--period: '" + text + "' is too long: " + e.what());
        }
        o.Queries.push_back(q);
    }
    for (const auto& text : opts.List("xp")) {
        Query q;
        q.Xp = ParseDouble(text, "--xp");
        const TCurveTypeRow& row = CurveTypeRow(o.Type);
        if (row.LogValues && !(q.Xp > 0))
            throw CliError("--xp: '" + text + "' is not positive: a " + row.ShortName +
                           " curve takes only positive values");
        o.Queries.push_back(q);
    }
    return o;
}

std::vector<LookupQuery> RunLookup(const LookupOptions& options) {
    std::vector<LookupQuery> answers = options.Queries;
    const bool toXp = std::isnan(answers.front().Xp);
    for (auto& q : answers) {
        if (toXp)
            DesignValueOf(options.Type, options.Curve, q);
        else
            Exceedance(options.Type, options.Curve, q);
    }
    return answers;
}

void PrintLookup(const LookupOptions& options, const std::vector<LookupQuery>& answers, std::ostream& out) {
    if (options.Json)
        PrintJson(answers, out);
    else
        PrintTable(answers, out);
}

int RunLookupCommand(int argc, char** argv) {
    if (PrintedUsage(argc, argv, kUsage))
        return kExitOk;
    LookupOptions options;
    try {
        options = ParseLookupOptions(argc, argv);
    } catch (const CliError& e) {
        PrintError("lookup", e.what());
        return kExitUsage;
    }
    const std::vector<LookupQuery> answers = RunLookup(options);
    const bool toXp = std::isnan(options.Queries.front().Xp);
    int failed = 0;
    for (const auto& q : answers) {
        if (q.Error) {
            ++failed;
            const std::string what = toXp ? "P=" + FormatGeneral(q.P, 10) : "Xp=" + FormatGeneral(q.Xp, 10);
            PrintError("lookup", what + ": " + *q.Error);
        }
    }
    PrintLookup(options, answers, std::cout);
    return failed ? kExitFailed : kExitOk;
}

} // namespace tarn::cli
