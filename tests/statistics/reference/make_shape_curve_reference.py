#!/usr/bin/python3
"""Reference values for the GEV, GLO and LN3 curves, computed independently of the C++ code.

Run by hand (Debian: apt-get install python3-scipy python3-mpmath) from this folder:

    /usr/bin/python3 make_shape_curve_reference.py > shape_curve_reference.txt

The shape that a skewness gives is found with mpmath at 60 digits (bisection) from the textbook moment formulas;
the design values, exceedances and log-densities of GEV and LN3 then come from SciPy (genextreme, lognorm),
those of GLO (which SciPy does not have in this form) from its quantile function in mpmath. The L-moments
are integrals of the quantile function, l2 = int x(F) (2F - 1) dF, l3 = int x(F) (6F² - 6F + 1) dF,
taken by mpmath's quadrature.

Records, one per line ('#' starts a comment):
  skew TYPE SHAPE CS             skewness of the shape (GEV, GLO: k; LN3: eta, signed)
  xp TYPE EX CV CSCV P XP        design value exceeded with frequency P
  p TYPE EX CV CSCV X P          exceedance frequency of X
  lnf TYPE EX CV CSCV X LNF      natural logarithm of the density at X
  lmom TYPE CS L2S T3            l2 / S and tau3 of the curve with skewness CS
"""
import mpmath as mp
import numpy as np
from scipy import stats

mp.mp.dps = 60


def g(z):
    return mp.gamma(1 + z)


def gev_moments(k):
    """mean, sd, skewness of the GEV with xi = 0, alpha = 1."""
    k = mp.mpf(k)
    if k == 0:
        return mp.euler, mp.pi / mp.sqrt(6), 12 * mp.sqrt(6) * mp.zeta(3) / mp.pi**3
    g1, g2, g3 = g(k), g(2 * k), g(3 * k)
    mean = (1 - g1) / k
    var = (g2 - g1**2) / k**2
    skew = -mp.sign(k) * (g3 - 3 * g1 * g2 + 2 * g1**3) / (g2 - g1**2) ** 1.5
    return mean, mp.sqrt(var), skew


def glo_moments(k):
    k = mp.mpf(k)
    if k == 0:
        return mp.mpf(0), mp.pi / mp.sqrt(3), mp.mpf(0)

    def m(r):
        return g(r * k) * g(-r * k)

    g1, g2, g3 = m(1), m(2), m(3)
    mean = (1 - g1) / k
    var = (g2 - g1**2) / k**2
    skew = -mp.sign(k) * (g3 - 3 * g1 * g2 + 2 * g1**3) / (g2 - g1**2) ** 1.5
    return mean, mp.sqrt(var), skew


def ln3_skew(eta):
    eta = mp.mpf(eta)
    return 3 * eta + eta**3


def bisect(f, lo, hi):
    """The root of f between lo and hi, where f changes sign."""
    flo = f(lo)
    for _ in range(220):
        mid = (lo + hi) / 2
        if mid == lo or mid == hi:
            break
        if (f(mid) > 0) == (flo > 0):
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def shape_from_skew(kind, cs):
    cs = mp.mpf(cs)
    if kind == "mltLN3":
        return mp.mpf(0) if cs == 0 else bisect(lambda e: ln3_skew(e) - cs, mp.mpf(-10), mp.mpf(10))
    if kind == "mltGLO":
        if cs == 0:
            return mp.mpf(0)
        f = lambda k: glo_moments(k)[2] - cs
        return bisect(f, mp.mpf("-0.33333"), mp.mpf(0)) if cs > 0 else bisect(f, mp.mpf(0), mp.mpf("0.33333"))
    gumbel = gev_moments(0)[2]
    f = lambda k: gev_moments(k)[2] - cs
    return bisect(f, mp.mpf("-0.33333"), mp.mpf(0)) if cs > gumbel else bisect(f, mp.mpf(0), mp.mpf(5))


class Curve:
    """A curve of the type with mean ex, cv and cs/cv, as the program parametrises it."""

    def __init__(self, kind, ex, cv, cscv):
        self.kind, self.ex, self.cv, self.cscv = kind, mp.mpf(ex), mp.mpf(cv), mp.mpf(cscv)
        self.s = self.ex * self.cv
        cs = self.cscv * self.cv
        self.k = shape_from_skew(kind, cs)
        if kind == "mltLN3":
            eta = self.k
            self.sign = 1 if eta >= 0 else -1
            eta = abs(eta)
            self.sigma = mp.sqrt(mp.log(1 + eta**2))
            # X = ex + sign * (exp(mu + sigma Z) - mean of that), mean of exp part = s / eta
            self.mean_exp = self.s / eta if eta != 0 else None
            if eta != 0:
                self.mu = mp.log(self.mean_exp) - self.sigma**2 / 2
        else:
            mean, sd, _ = (gev_moments if kind == "mltGEV" else glo_moments)(self.k)
            self.alpha = self.s / sd
            self.xi = self.ex - self.alpha * mean

    def quantile(self, F):
        """x(F) in mpmath."""
        F = mp.mpf(F)
        k = self.k
        if self.kind == "mltLN3":
            if self.mean_exp is None:
                return self.ex + self.s * mp.sqrt(2) * mp.erfinv(2 * F - 1)
            z = mp.sqrt(2) * mp.erfinv(2 * F - 1) * self.sign
            return self.ex + self.sign * (mp.exp(self.mu + self.sigma * z) - self.mean_exp)
        y = -mp.log(F) if self.kind == "mltGEV" else (1 - F) / F
        if k == 0:
            return self.xi - self.alpha * mp.log(y)
        return self.xi + self.alpha * (1 - y**k) / k

    def scipy_dist(self):
        """A frozen SciPy distribution of X (GEV), or of sign * X (LN3), with its sign; None for GLO."""
        if self.kind == "mltGEV":
            return stats.genextreme(float(self.k), loc=float(self.xi), scale=float(self.alpha)), 1
        if self.kind == "mltLN3" and self.mean_exp is not None:
            tau = self.sign * self.ex - self.mean_exp
            return stats.lognorm(float(self.sigma), loc=float(tau), scale=float(mp.exp(self.mu))), self.sign
        if self.kind == "mltLN3":
            return stats.norm(float(self.ex), float(self.s)), 1
        return None, 1

    def design(self, P):
        d, sign = self.scipy_dist()
        if d is None:
            return self.quantile(1 - mp.mpf(P))
        return d.isf(P) if sign > 0 else -d.ppf(P)

    def exceedance(self, x):
        d, sign = self.scipy_dist()
        if d is None:
            # GLO: invert the quantile function in closed form.
            t = 1 - self.k * (mp.mpf(x) - self.xi) / self.alpha
            if t <= 0:
                return 0.0 if self.k > 0 else 1.0
            y = -mp.log(t) / self.k if self.k != 0 else (mp.mpf(x) - self.xi) / self.alpha
            return 1 - 1 / (1 + mp.exp(-y))
        return d.sf(x) if sign > 0 else d.cdf(-x)

    def logpdf(self, x):
        d, sign = self.scipy_dist()
        if d is None:
            t = 1 - self.k * (mp.mpf(x) - self.xi) / self.alpha
            y = -mp.log(t) / self.k if self.k != 0 else (mp.mpf(x) - self.xi) / self.alpha
            return -mp.log(self.alpha) - (1 - self.k) * y - 2 * mp.log(1 + mp.exp(-y))
        return d.logpdf(x if sign > 0 else -x)

    def lmoments(self):
        l2 = mp.quad(lambda F: self.quantile(F) * (2 * F - 1), [0, 0.5, 1])
        l3 = mp.quad(lambda F: self.quantile(F) * (6 * F**2 - 6 * F + 1), [0, 0.5, 1])
        return l2 / self.s, l3 / l2


def num(v):
    return repr(float(v))


print("# Generated by make_shape_curve_reference.py (SciPy %s, mpmath %s); do not edit by hand."
      % (__import__("scipy").__version__, mp.__version__))

for k in [-0.333, -0.3, -0.2, -0.1, -0.05, -1e-3, -1e-6, 0, 1e-6, 1e-3, 0.05, 0.1, 0.2, 0.5, 1, 2, 4]:
    print("skew mltGEV", num(k), num(gev_moments(k)[2]))
for k in [-0.333, -0.3, -0.1, -0.01, -1e-6, 0, 1e-6, 0.01, 0.1, 0.2, 0.3, 0.333]:
    print("skew mltGLO", num(k), num(glo_moments(k)[2]))
for e in [-4, -1, -0.1, -1e-6, 0, 1e-6, 0.1, 1, 4]:
    print("skew mltLN3", num(e), num(ln3_skew(e)))

EX, CV = 1000.0, 0.5
PS = [1e-6, 1e-4, 1e-3, 0.01, 0.05, 0.2, 0.5, 0.8, 0.95, 0.99, 0.999]
SKEWS = {
    "mltGEV": [-5, -2, -0.5, 0, 0.6, 1.1395470994046488, 1.5, 3, 6, 20],
    "mltGLO": [-6, -1.5, -0.3, 0, 0.2, 1, 4, 20],
    "mltLN3": [-5, -1, -0.1, 0, 0.3, 1, 3, 20],
}
for kind, skews in SKEWS.items():
    for cs in skews:
        cscv = cs / CV
        c = Curve(kind, EX, CV, cscv)
        for P in PS:
            print("xp", kind, num(EX), num(CV), num(cscv), num(P), num(c.design(P)))
        # exceedance and density at a few values across the curve (and beyond a bound, if any)
        # (not in the far tail near a bound, where the density is as ill-conditioned as the value is close
        # to the bound)
        xs = [float(c.design(P)) for P in (0.01, 0.1, 0.5, 0.9, 0.99)]
        for x in xs:
            print("p", kind, num(EX), num(CV), num(cscv), num(x), num(c.exceedance(x)))
            print("lnf", kind, num(EX), num(CV), num(cscv), num(x), num(c.logpdf(x)))
        l2s, t3 = c.lmoments()
        print("lmom", kind, num(cs), num(l2s), num(t3))
