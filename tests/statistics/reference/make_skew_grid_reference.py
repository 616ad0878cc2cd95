#!/usr/bin/python3
"""Reference Pearson III frequency factors for the bootstrap's skewness grid, computed independently of
the C++ code.

Run by hand (Debian: apt-get install python3-scipy python3-mpmath) from this folder:

    /usr/bin/python3 make_skew_grid_reference.py > skew_grid_reference.txt

The frequency factor of exceedance frequency P at skewness Cs is phi = Cs G / 2 - 2 / Cs, G the quantile
of the unit gamma distribution of shape 4 / Cs^2 at 1 - P. G starts from SciPy's gammaincinv (of the
upper tail, so that small P keep their digits) and is refined by Newton steps on mpmath's regularised
incomplete gamma function (in ln G) at 60 digits until it no longer moves at 32 digits.

The skewnesses are drawn log-uniformly over the grid's range [0.03, 100] with a fixed seed, plus both
ends; the frequencies span the range the grid serves, 1e-6 to 1 - 1e-6.

Records, one per line ('#' starts a comment):
  phi CS P PHI
"""
import mpmath as mp
import numpy as np
from scipy.special import gammainccinv

mp.mp.dps = 60

PROBABILITIES = [1e-6, 1e-4, 1e-3, 0.01, 0.05, 0.2, 0.5, 0.8, 0.95, 0.999, 1 - 1e-6]


def gamma_quantile(a, P):
    """x with Q(a, x) = P (upper regularised incomplete gamma), to 30 digits, by Newton steps on
    y = ln x (at the largest skews x lies far below the smallest double)."""
    a = mp.mpf(a)
    P = mp.mpf(P)
    x0 = float(gammainccinv(float(a), float(P)))
    if x0 > 1e-280:
        y = mp.log(x0)
    else:
        # P(X <= x) = x^a / Gamma(a + 1) for small x
        y = mp.log((1 - P) * mp.gamma(a + 1)) / a
    for _ in range(200):
        x = mp.exp(y)
        f = mp.gammainc(a, x, mp.inf, regularized=True) - P
        # d/dy Q(a, e^y) = -x^a e^-x / Gamma(a)
        d = -mp.exp(a * y - x - mp.loggamma(a))
        ny = y - f / d
        if abs(ny - y) <= mp.mpf('1e-32') * max(1, abs(y)):
            return mp.exp(ny)
        y = ny
    raise RuntimeError("no convergence for a=%r P=%r" % (a, P))


def main():
    rng = np.random.default_rng(20270105)
    skews = [0.03, 100.0] + sorted(float(np.exp(u)) for u in rng.uniform(np.log(0.03), np.log(100), 60))
    print("# phi CS P PHI: Pearson III frequency factor (see make_skew_grid_reference.py)")
    for cs in skews:
        for P in PROBABILITIES:
            csm = mp.mpf(cs)
            G = gamma_quantile(4 / csm**2, P)
            phi = csm * G / 2 - 2 / csm
            print("phi %.17g %.17g %s" % (cs, P, mp.nstr(phi, 20)))


main()
