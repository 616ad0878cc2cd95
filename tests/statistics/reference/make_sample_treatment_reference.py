#!/usr/bin/python3
"""Reference plotting positions of the independent-sample and Hirsch-Stedinger treatments of surveyed
floods, computed independently of the C++ code: exact rational arithmetic, and each position found by
ranking floods among the floods known in a span of years, not by the closed formulas the program uses.

Run by hand from this folder:

    /usr/bin/python3 make_sample_treatment_reference.py > sample_treatment_reference.txt

Records, one per line, whitespace-separated ('#' starts a comment):
  tsample NAME G N1 A1 T1 ... NG AG TG n YEAR1 X1 ... YEARn Xn
        a series with G surveyed groups (period, count, stated threshold or '-' for none) and its n
        values with their years, in entry order
  tpos NAME TREATMENT POSITION P1 ... Pn
        the exceedance frequencies of the ranks, largest value first

Independent samples: every survey period counts back from the last year of the series; a surveyed
flood is ranked among the surveyed floods of its own and the larger groups that fell in its period; the
record is the span of years of the ordinary values, and its values are ranked among every value of those
years, surveyed or not.

Hirsch-Stedinger: the years are laid out as the censored estimators read the groups (group k's floods
in the N_k - N_(k+1) years its period adds to the next shorter one, which see only floods above its
threshold; the record's years see every flood). For each threshold, highest first, the probability of
exceeding it is the previous one plus (1 - previous) times the floods between it and the threshold above,
seen in the years that see it, over those years less the ones with a flood above the threshold above.
The floods between two thresholds share the probability between them by the plotting-position family.
"""
from fractions import Fraction as F

POSITIONS = [("weibull", F(0)), ("hazen", F(1, 2)), ("gringorten", F(44, 100)), ("cunnane", F(4, 10)),
             ("blom", F(375, 1000))]


def series(groups, record, surveyed):
    """groups: [(N, A, threshold or None)]; surveyed: [(year, x)] largest first; record: [(year, x)]."""
    return groups, surveyed + record


CASES = [
    # The textbook case: two of ten recorded years are the largest floods of 50 years.
    ("one_in_record", [(50, 2, None)],
     [(1990, 600), (1991, 1200), (1992, 580), (1993, 950), (1994, 500), (1995, 450), (1996, 400),
      (1997, 380), (1998, 300), (1999, 250)]),
    # Surveyed floods before the record, a stated threshold.
    ("one_before_record", [(150, 2, 900.0)],
     [(1870, 1500), (1921, 1100)] + [(1950 + i, 800 - 37 * i) for i in range(10)]),
    # Two groups; the flood of the first lies before the second's period, one of the second's in the
    # record.
    ("two_groups", [(200, 1, None), (80, 2, 1000.0)],
     [(1850, 2600), (1935, 1700), (1962, 1300)] +
     [(1955 + i, 300 + 31 * ((7 * i) % 20)) for i in range(20) if 1955 + i != 1962]),
    # Two groups; the flood of the first lies in the second's period and in the record.
    ("two_groups_nested", [(200, 1, None), (80, 2, None)],
     [(1960, 2600), (1935, 1700), (1901, 1300)] +
     [(1955 + i, 300 + 31 * ((7 * i) % 20)) for i in range(20) if 1955 + i != 1960]),
    # No surveyed group: every treatment is the plain family.
    ("no_survey", [], [(1980 + i, 100 + 13 * ((5 * i) % 11)) for i in range(11)]),
]


def ranked(values):
    return sorted(values, key=lambda v: -v[1])


def independent(groups, values, a):
    order = ranked(values)
    end = max(y for y, _ in values)
    surveyed = sum(A for _, A, _ in groups)
    P = []
    first = 0
    for N, A, _ in groups:
        lo = end - N + 1
        known = [v for v in order[:first + A] if v[0] >= lo]
        for v in order[first:first + A]:
            M = known.index(v) + 1
            P.append((M - a) / (N + 1 - 2 * a))
        first += A
    record = order[surveyed:]
    lo, hi = min(y for y, _ in record), max(y for y, _ in record)
    years = [v for v in order if lo <= v[0] <= hi]
    n = len(years)
    for v in record:
        m = years.index(v) + 1
        P.append((m - a) / (n + 1 - 2 * a))
    return P


def hirsch_stedinger(groups, values, a):
    order = ranked(values)
    g = len(groups)
    r = len(values) - sum(A for _, A, _ in groups)
    # Years: (threshold or None for a recorded year, flood or None)
    years = []
    first = 0
    for k, (N, A, T) in enumerate(groups):
        nxt = groups[k + 1][0] if k + 1 < g else r
        floods = order[first:first + A]
        T = F(T) if T is not None else F(floods[-1][1])
        years += [(T, f[1]) for f in floods] + [(T, None)] * (N - nxt - A)
        first += A
    years += [(None, v[1]) for v in order[first:]]
    thresholds = sorted({t for t, _ in years if t is not None}, reverse=True)
    P = []
    above_p = F(0)
    above_t = None
    for T in thresholds + [None]:
        seeing = [y for y in years if y[0] is None or (T is not None and y[0] <= T)]
        exceeded_above = [y for y in seeing if y[1] is not None and above_t is not None and y[1] >= above_t]
        between = sorted((y[1] for y in seeing if y[1] is not None and (above_t is None or y[1] < above_t)
                          and (T is None or y[1] >= T)), reverse=True)
        p = F(1) if T is None else above_p + (1 - above_p) * F(len(between), len(seeing) - len(exceeded_above))
        for i in range(1, len(between) + 1):
            P.append(above_p + (p - above_p) * (i - a) / (len(between) + 1 - 2 * a))
        above_p, above_t = p, T
    return P


def main():
    print("# made by make_sample_treatment_reference.py (exact fractions)")
    for name, groups, values in CASES:
        words = ["tsample", name, str(len(groups))]
        for N, A, T in groups:
            words += [str(N), str(A), "-" if T is None else repr(float(T))]
        words.append(str(len(values)))
        for y, x in values:
            words += [str(y), repr(float(x))]
        print(" ".join(words))
        for tname, fn in (("independent", independent), ("hirsch-stedinger", hirsch_stedinger)):
            for pname, a in POSITIONS:
                P = fn(groups, values, a)
                assert len(P) == len(values) and all(0 < p < 1 for p in P)
                print(" ".join(["tpos", name, tname, pname] + [repr(float(p)) for p in P]))


main()
