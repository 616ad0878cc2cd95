#!/usr/bin/python3
"""Reference values for the estimation tests, computed independently of the C++ code with SciPy.

Run by hand (Debian: apt-get install python3-scipy) from this folder:

    /usr/bin/python3 make_estimation_reference.py > estimation_reference.txt

Records, one per line, whitespace-separated ('#' starts a comment):
  sample NAME N A x1 x2 ...      a series; N A is one surveyed group (period N, A largest values), 0 0 none
  tau3 ALPHA T3 SOURCE           L-skewness of a gamma curve of shape ALPHA: 6 I_{1/3}(a, 2a) - 3
  l2sigma ALPHA R SOURCE         l2 / sigma of a gamma curve: G(a + 1/2) / (G(a) sqrt(pi a))
                                 (SOURCE: "exact", rational arithmetic for whole shapes, or "scipy")
  lmom NAME TYPE EX CV CSCV      L-moment estimate of a curve type from a sample
  ml NAME TYPE LOGLIK EX CV CSCV the maximum of the (weighted) log-likelihood SciPy finds, and where
  logpdf TYPE EX CV CSCV X LNF   the log-density of a curve at X
  gof NAME TYPE EX CV CSCV KS AD LOGLIK PPCC  measures of the L-moment curve against a sample

The sample L-moments without surveyed values come from their definition as averages over all pairs and
triples of values (not from probability-weighted moments, as the program computes them); with a surveyed
group they are the weighted estimator of the program, written out from its definition.
"""
import itertools
import math
from decimal import Decimal, getcontext
from fractions import Fraction

import numpy as np
from scipy import optimize, special, stats

getcontext().prec = 40

SAMPLES = [
    ("worked", 0, 0, [600, 1200, 580, 950, 500, 450, 400, 380, 300, 250]),
    ("worked50", 50, 2, [600, 1200, 580, 950, 500, 450, 400, 380, 300, 250]),
    ("peaks", 0, 0, None),
    ("peaks150", 150, 1, None),
    ("negskew", 0, 0, [98, 97, 95, 96, 93, 90, 88, 99, 94, 85, 80, 70]),
    ("small", 0, 0, [0.31, 0.45, 0.22, 0.6, 0.38, 0.27, 0.52, 0.41, 0.19, 0.35, 0.72, 0.29]),
]
TYPES = ["mltNormal", "mltLogNormal", "mltP3", "mltLogP3", "mltGumbel"]


def annual_peaks():
    with open("../../../examples/annual-peaks.csv") as f:
        rows = f.read().split("\n")[1:]
    return [float(r.split(",")[1]) for r in rows if r.strip()]


def gamma_tau3(a):
    return 6 * special.betainc(a, 2 * a, 1 / 3) - 3


def gamma_l2sigma(a):
    return math.exp(special.gammaln(a + 0.5) - special.gammaln(a)) / math.sqrt(math.pi * a)


def exact_tau3(a):
    """6 I_{1/3}(a, 2a) - 3 for a whole shape a in exact rational arithmetic: with n = 3a - 1,
    I_{1/3}(a, 2a) = sum_{j >= a} C(n, j) 2^(n - j) / 3^n. SciPy's incomplete beta function loses
    digits for large shapes (1e-11 at a = 5000), this does not."""
    n = 3 * a - 1
    c, total = 1, 0
    for j in range(n + 1):
        if j >= a:
            total += c << (n - j)
        c = c * (n - j) // (j + 1)
    t = 6 * Fraction(total, 3 ** n) - 3
    return float(Decimal(t.numerator) / Decimal(t.denominator))


def exact_l2sigma(a):
    """G(a + 1/2) / (G(a) sqrt(pi a)) = (2a)! / (4^a a! (a - 1)! sqrt(a)) for a whole shape a."""
    r = Fraction(math.factorial(2 * a), 4 ** a * math.factorial(a) * math.factorial(a - 1))
    return float(Decimal(r.numerator) / Decimal(r.denominator) / Decimal(a).sqrt())


def unified_sample(x, N, A):
    """Values descending with exceedance frequencies and mean weights of the unified sample."""
    x = sorted(x, reverse=True)
    n = len(x)
    if N == 0:
        return x, [(m + 1) / (n + 1) for m in range(n)], [1 / n] * n
    r = n - A
    P = [m / (N + 1) for m in range(1, A + 1)]
    P += [P[-1] + (1 - P[-1]) * m / (r + 1) for m in range(1, r + 1)]
    w = [1 / N] * A + [(N - A) / (N * r)] * r
    return x, P, w


def lmoments(x, N, A):
    if N == 0:
        y = sorted(x)
        n = len(y)
        l1 = sum(y) / n
        # Pairs and triples of the ascending values (i < j < k).
        l2 = sum(y[j] - y[i] for i, j in itertools.combinations(range(n), 2)) / (2 * math.comb(n, 2))
        l3 = sum(y[k] - 2 * y[j] + y[i] for i, j, k in itertools.combinations(range(n), 3)) / (3 * math.comb(n, 3))
        return l1, l2, l3 / l2
    xs, P, w = unified_sample(x, N, A)
    l1 = sum(wi * xi for wi, xi in zip(w, xs))
    F = [1 - p for p in P]
    l2 = sum(wi * (xi - l1) * (2 * f - 1) for wi, xi, f in zip(w, xs, F))
    l3 = sum(wi * (xi - l1) * (6 * f * f - 6 * f + 1) for wi, xi, f in zip(w, xs, F))
    return l1, l2, l3 / l2


def pearson3(l1, l2, t3):
    t = abs(t3)
    alpha = optimize.brentq(lambda la: gamma_tau3(math.exp(la)) - t, math.log(1e-6), math.log(1e7), xtol=1e-15,
                            rtol=1e-15)
    alpha = math.exp(alpha)
    cs = math.copysign(2 / math.sqrt(alpha), t3)
    sigma = l2 / gamma_l2sigma(alpha)
    cv = sigma / l1
    return l1, cv, cs / cv


def lmom_estimate(kind, x, N, A):
    if kind in ("mltLogNormal", "mltLogP3"):
        l1, l2, t3 = lmoments([math.log(v) for v in x], N, A)
    else:
        l1, l2, t3 = lmoments(x, N, A)
    if kind == "mltNormal":
        return l1, math.sqrt(math.pi) * l2 / l1, 0.0
    if kind == "mltGumbel":
        alpha = l2 / math.log(2)
        cv = math.pi * alpha / math.sqrt(6) / l1
        return l1, cv, 1.1395470994046486 / cv
    if kind == "mltLogNormal":
        s = math.sqrt(math.pi) * l2
        cv = math.sqrt(math.expm1(s * s))
        return math.exp(l1 + s * s / 2), cv, 3 + cv * cv
    return pearson3(l1, l2, t3)


def ml_reference(kind, x):
    """SciPy's maximum-likelihood fit of a sample without surveyed values, its log-likelihood and the
    parameters as Ex, Cv, Cs/Cv."""
    x = np.asarray(x, dtype=float)
    if kind == "mltNormal":
        mu, sd = stats.norm.fit(x)
        return stats.norm.logpdf(x, mu, sd).sum(), mu, sd / mu, 0.0
    if kind == "mltGumbel":
        loc, scale = stats.gumbel_r.fit(x)
        # Polish with a general optimiser from SciPy's answer, so that the reference is the best either finds.
        res = optimize.minimize(lambda p: -stats.gumbel_r.logpdf(x, p[0], math.exp(p[1])).sum(),
                                [loc, math.log(scale)], method="Nelder-Mead",
                                options={"xatol": 1e-12, "fatol": 1e-14, "maxiter": 20000})
        if -res.fun > stats.gumbel_r.logpdf(x, loc, scale).sum():
            loc, scale = res.x[0], math.exp(res.x[1])
        ll = stats.gumbel_r.logpdf(x, loc, scale).sum()
        mean = loc + np.euler_gamma * scale
        sd = math.pi * scale / math.sqrt(6)
        return ll, mean, sd / mean, 1.1395470994046486 / (sd / mean)
    if kind == "mltLogNormal":
        s, loc, scale = stats.lognorm.fit(x, floc=0)
        cv = math.sqrt(math.expm1(s * s))
        return stats.lognorm.logpdf(x, s, loc, scale).sum(), scale * math.exp(s * s / 2), cv, 3 + cv * cv
    if kind == "mltP3":
        skew, loc, scale = stats.pearson3.fit(x)
        ll = stats.pearson3.logpdf(x, skew, loc, scale).sum()
        return ll, loc, scale / loc, skew / (scale / loc)
    raise ValueError(kind)


def frozen(kind, ex, cv, cscv):
    """The curve as a SciPy distribution of X (for log-Pearson III: of ln X) and whether it is of ln X."""
    sd = ex * cv
    if kind == "mltNormal":
        return stats.norm(ex, sd), False
    if kind == "mltLogNormal":
        s2 = math.log1p(cv * cv)
        return stats.lognorm(math.sqrt(s2), scale=math.exp(math.log(ex) - s2 / 2)), False
    if kind == "mltGumbel":
        alpha = math.sqrt(6) * sd / math.pi
        return stats.gumbel_r(ex - np.euler_gamma * alpha, alpha), False
    dist = stats.pearson3(cscv * cv, loc=ex, scale=sd)
    return dist, kind == "mltLogP3"


def logpdf(kind, ex, cv, cscv, x):
    dist, logs = frozen(kind, ex, cv, cscv)
    return dist.logpdf(math.log(x)) - math.log(x) if logs else dist.logpdf(x)


def goodness(kind, ex, cv, cscv, x, N, A):
    """KS D and Anderson-Darling A² over the ordinary values, the weighted log-likelihood and the PPCC,
    each from its textbook definition with SciPy's distribution functions."""
    dist, logs = frozen(kind, ex, cv, cscv)
    xs, P, w = unified_sample(x, N, A)
    ordinary = sorted(xs[A:] if N else xs)
    t = [math.log(v) for v in ordinary] if logs else ordinary
    F = dist.cdf(t)
    n = len(F)
    ks = stats.kstest(np.asarray(t), dist.cdf).statistic
    ad = -n - sum((2 * i + 1) * (math.log(F[i]) + math.log(dist.sf(t[n - 1 - i]))) for i in range(n)) / n
    ll = len(xs) * sum(wi * logpdf(kind, ex, cv, cscv, xi) for wi, xi in zip(w, xs))
    q = dist.isf(P)
    if logs:
        q = np.exp(q)
    ppcc = np.corrcoef(xs, q)[0, 1]
    return ks, ad, ll, ppcc


DENSITY_CASES = [
    ("mltNormal", 1000, 0.5, 0, [-200, 400, 1000, 2600]),
    ("mltLogNormal", 1000, 0.5, 0, [150, 900, 4000]),
    ("mltGumbel", 1000, 0.5, 0, [-100, 700, 3500]),
    ("mltP3", 1000, 0.5, 2, [10, 500, 1000, 3000]),
    ("mltP3", 1000, 0.5, 5, [700, 800, 1500, 6000]),
    ("mltP3", 1000, 0.3, -3, [200, 900, 1400]),
    ("mltP3", 1000, 0.5, 2e-3, [-300, 1000, 2500]),
    ("mltP3", 100, 0.2, 0.01, [60, 100, 170]),
    ("mltLogP3", 6.2, 0.08, 1.5, [250, 500, 1500]),
    ("mltLogP3", -1.0, -0.4, 0.7, [0.1, 0.35, 0.9]),
]


def main():
    print("# Generated by make_estimation_reference.py (SciPy %s); do not edit by hand." % __import__("scipy").__version__)
    samples = []
    for name, N, A, x in SAMPLES:
        if x is None:
            x = annual_peaks()
        samples.append((name, N, A, x))
        print("sample %s %d %d %s" % (name, N, A, " ".join(repr(float(v)) for v in x)))
    for a in [1e-3, 0.05, 0.3, 2.5]:
        print("tau3 %r %.17g scipy" % (a, gamma_tau3(a)))
        print("l2sigma %r %.17g scipy" % (a, gamma_l2sigma(a)))
    for a in [1, 7, 40, 300, 5000, 20000, 60000]:
        print("tau3 %r %.17g exact" % (float(a), exact_tau3(a)))
        print("l2sigma %r %.17g exact" % (float(a), exact_l2sigma(a)))
    for name, N, A, x in samples:
        for kind in TYPES:
            if kind in ("mltLogNormal", "mltLogP3") and min(x) <= 0:
                continue
            ex, cv, cscv = lmom_estimate(kind, x, N, A)
            print("lmom %s %s %.17g %.17g %.17g" % (name, kind, ex, cv, cscv))
    for kind, ex, cv, cscv, xs in DENSITY_CASES:
        for x in xs:
            print("logpdf %s %r %r %r %r %.17g" % (kind, float(ex), float(cv), float(cscv), float(x),
                                                 logpdf(kind, ex, cv, cscv, x)))
    for name, N, A, x in samples:
        if name not in ("worked", "worked50", "peaks150", "small"):
            continue
        for kind in TYPES:
            ex, cv, cscv = lmom_estimate(kind, x, N, A)
            print("gof %s %s %.17g %.17g %.17g %.17g %.17g %.17g %.17g" %
                  ((name, kind, ex, cv, cscv) + tuple(goodness(kind, ex, cv, cscv, x, N, A))))
    for name, N, A, x in samples:
        if N:
            continue
        for kind in ["mltNormal", "mltLogNormal", "mltGumbel", "mltP3"]:
            ll, ex, cv, cscv = ml_reference(kind, x)
            print("ml %s %s %.17g %.17g %.17g %.17g" % (name, kind, ll, ex, cv, cscv))


if __name__ == "__main__":
    main()
