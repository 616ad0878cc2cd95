#!/usr/bin/python3
"""Reference values for the series review (tests/statistics/test_SeriesReview.cpp), written to
series_review_reference.txt beside this script.

Kendall's tau-b and its p-values (the asymptotic one without continuity correction, and the exact one
for short untied series), the Theil-Sen slope and Spearman's rho come from SciPy. Pettitt's statistic,
the lag-1 autocorrelation (also the one the pre-whitening takes out) are computed here from their
published definitions by plain sums, and SciPy's kendalltau is applied to the pre-whitened series; the exact distribution of the runs by enumerating every arrangement for
small samples. The p-values of the Multiple Grubbs-Beck statistic omega_k are estimated by simulating
normal samples (400,000 of each size), so they check the product's approximation of that distribution.

    /usr/bin/python3 make_series_review_reference.py > series_review_reference.txt
"""
import itertools
import math

import numpy as np
from scipy import stats

rng = np.random.default_rng(20261216)


def annual_peaks():
    years, values = [], []
    with open(__file__.rsplit('/', 4)[0] + '/examples/annual-peaks.csv') as f:
        next(f)
        for line in f:
            y, v = line.strip().split(',')
            years.append(float(y))
            values.append(float(v))
    return np.array(years), np.array(values)


def series():
    out = {}
    out['annual-peaks'] = annual_peaks()
    t = np.arange(1990, 1998, dtype=float)
    out['short8'] = (t, np.array([410.0, 388, 502, 467, 530, 611, 575, 640]))
    t = np.arange(1960, 1980, dtype=float)
    out['ties20'] = (t, np.round(rng.gamma(4, 50, 20) / 50) * 50)
    t = np.arange(1950, 1990, dtype=float)
    out['trend40'] = (t, np.round(800 + 6.5 * (t - 1950) + rng.normal(0, 90, 40), 1))
    t = np.arange(1961, 1991, dtype=float)
    out['step30'] = (t, np.round(np.where(t < 1976, 1200, 800) + rng.normal(0, 120, 30), 1))
    t = np.arange(1941, 2001, dtype=float)
    e = rng.normal(0, 1, 60)
    ar = np.zeros(60)
    for i in range(60):
        ar[i] = (0.6 * ar[i - 1] if i else 0) + e[i]
    out['ar60'] = (t, np.round(1000 + 150 * ar, 1))
    return out


def pettitt(x):
    n = len(x)
    best, idx, ubest = -1, 0, 0
    for t in range(1, n):
        u = sum(np.sign(x[j] - x[i]) for i in range(t) for j in range(t, n))
        if abs(u) > best:
            best, idx, ubest = abs(u), t, u
    p = min(1.0, 2 * math.exp(-6 * best ** 2 / (n ** 3 + n ** 2)))
    return best, idx, ubest, p, x[:idx].mean(), x[idx:].mean()


def lag1(x):
    m = x.mean()
    return np.sum((x[:-1] - m) * (x[1:] - m)) / np.sum((x - m) ** 2)


def prewhitened(x):
    r = min(max(lag1(x), 0.0), 0.99)
    y = x[1:] - r * x[:-1]
    tau, p = stats.kendalltau(np.arange(len(y)), y, method='asymptotic')
    return r, tau, p


def runs_exact(x):
    med = np.median(x)
    signs = [1 if v > med else -1 for v in x if v != med]
    runs = 1 + sum(1 for a, b in zip(signs, signs[1:]) if a != b)
    n1, n = signs.count(1), len(signs)
    counts = {}
    for pos in itertools.combinations(range(n), n1):
        s = [-1] * n
        for p in pos:
            s[p] = 1
        r = 1 + sum(1 for a, b in zip(s, s[1:]) if a != b)
        counts[r] = counts.get(r, 0) + 1
    total = sum(counts.values())
    lower = sum(c for r, c in counts.items() if r <= runs) / total
    upper = sum(c for r, c in counts.items() if r >= runs) / total
    return runs, min(1.0, 2 * min(lower, upper))


def omega(sorted_x, k):
    rest = sorted_x[:, k:]
    return (sorted_x[:, k - 1] - rest.mean(axis=1)) / rest.std(axis=1, ddof=1)


def main():
    print('# Series review references (make_series_review_reference.py).')
    print('# series NAME N t1 x1 t2 x2 ...')
    print('# kendall NAME TAU P_ASYMPTOTIC P_EXACT(nan when not exact) | sen NAME SLOPE INTERCEPT')
    print('# spearman NAME RHO P | pettitt NAME K INDEX U P MEAN_BEFORE MEAN_AFTER | lag1 NAME R1')
    print('# prewhitened NAME R1 TAU P_ASYMPTOTIC | runs NAME RUNS P_EXACT | mgbt N K W P_SIMULATED')
    data = series()
    for name, (t, x) in data.items():
        print('series', name, len(x), ' '.join(f'{a:.0f} {b!r}' for a, b in zip(t, x)))
    for name, (t, x) in data.items():
        tau, pa = stats.kendalltau(t, x, method='asymptotic')
        exact = float('nan')
        if len(x) <= 10 and len(set(x)) == len(x):
            exact = stats.kendalltau(t, x, method='exact')[1]
        print('kendall', name, repr(tau), repr(pa), repr(exact))
        slope, intercept = stats.theilslopes(x, t)[:2]
        print('sen', name, repr(slope), repr(intercept))
        rho, p = stats.spearmanr(t, x)
        print('spearman', name, repr(rho), repr(p))
        k, idx, u, p, mb, ma = pettitt(x)
        print('pettitt', name, int(k), idx, int(u), repr(p), repr(mb), repr(ma))
        print('lag1', name, repr(lag1(x)))
        print('prewhitened', name, *map(repr, map(float, prewhitened(x))))
    for name in ('short8', 'ties20', 'step30'):
        runs, p = runs_exact(data[name][1][:20] if name != 'short8' else data[name][1])
        print('runs', name, runs, repr(p))
    sims = 400_000
    for n in (10, 20, 50, 100):
        x = np.sort(rng.normal(size=(sims, n)), axis=1)
        for k in sorted({1, 2, n // 4, n // 2}):
            w_all = omega(x, k)
            for q in (0.005, 0.02, 0.1, 0.3):
                w = round(float(np.quantile(w_all, q)), 3)
                print('mgbt', n, k, w, repr(float(np.mean(w_all <= w))))


main()
