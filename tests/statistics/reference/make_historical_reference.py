#!/usr/bin/python3
"""Reference values for the censored estimators of surveyed historical floods, computed independently
of the C++ code with SciPy.

Run by hand (Debian: apt-get install python3-scipy) from this folder:

    /usr/bin/python3 make_historical_reference.py > historical_reference.txt

Records, one per line, whitespace-separated ('#' starts a comment):
  hsample NAME G N1 A1 T1 ... NG AG TG x1 x2 ...   a series with G surveyed groups (period, count,
                                                   perception threshold), its values largest first
  lowthreshold NAME XL          the series' low-outlier threshold: its values below XL are known only
                                to lie below it
  partial G T M0 M1 M2 M3       E[Z^k; Z < T] of the standardised Pearson III variable of skewness G,
                                by numerical integration of its density
  cml NAME TYPE LOGLIK EX CV CSCV   the maximum of the censored log-likelihood SciPy finds (normal,
                                Gumbel and Pearson III)
  ema NAME TYPE EX CV CSCV      the expected moments estimate, its conditional moments integrated
                                numerically

The censoring reads the groups as the program does: group k accounts for the N_k - N_(k+1) years its
period adds to the next shorter one (the record's r values last), its A_k floods fell among them and the
rest stayed below its threshold. A low-outlier threshold takes the values below it out of the values
known exactly and counts them as years that stayed below it.
"""
import math

import numpy as np
from scipy import integrate, optimize, stats


def annual_peaks():
    with open("../../../examples/annual-peaks.csv") as f:
        rows = f.read().split("\n")[1:]
    return sorted((float(r.split(",")[1]) for r in rows if r.strip()), reverse=True)


def samples():
    x = annual_peaks()
    one = [(150, 1, (x[0] + x[1]) / 2)]
    two = [(300, 2, (x[1] + x[2]) / 2), (150, 1, (x[2] + x[3]) / 2)]
    default = [(150, 1, x[0])]  # no stated threshold: the smallest value of the group
    return [("peaks150", one, x, None), ("peaks300", two, x, None), ("peaks150d", default, x, None),
            ("peakslow", [], x, 800.0), ("peaks150low", one, x, 1000.0)]


def censored_years(groups, x, low):
    """The values known exactly and the (threshold, years) known only to lie below a threshold."""
    n = len(x)
    r = n - sum(a for _, a, _ in groups)
    out = []
    for k, (N, A, T) in enumerate(groups):
        nxt = groups[k + 1][0] if k + 1 < len(groups) else r
        u = N - nxt - A
        assert u >= 0
        if u > 0:
            out.append((T, u))
    if low is not None:
        kept = [v for v in x if not v < low]
        if len(kept) < n:
            out.append((low, n - len(kept)))
        x = kept
    return x, out


def dist(typ, ex, cv, cscv):
    sd = ex * cv
    if typ in ("mltNormal",):
        return stats.norm(loc=ex, scale=sd), False
    if typ == "mltP3":
        return stats.pearson3(cscv * cv, loc=ex, scale=sd), False
    if typ == "mltLogP3":
        return stats.pearson3(cscv * cv, loc=ex, scale=sd), True
    if typ == "mltGumbel":
        alpha = math.sqrt(6) * sd / math.pi
        return stats.gumbel_r(loc=ex - np.euler_gamma * alpha, scale=alpha), False
    raise ValueError(typ)


def loglik(typ, p, x, below):
    d, logs = dist(typ, *p)
    x = np.asarray(x)
    if logs:
        ll = np.sum(d.logpdf(np.log(x)) - np.log(x))
        ll += sum(u * d.logcdf(math.log(t)) for t, u in below)
    else:
        ll = np.sum(d.logpdf(x))
        ll += sum(u * d.logcdf(t) for t, u in below)
    return ll if np.isfinite(ll) else -np.inf


def fit_ml(typ, x, below):
    y = np.log(x) if typ == "mltLogP3" else np.asarray(x)
    m, s = y.mean(), y.std()
    three = typ in ("mltP3", "mltLogP3")

    def params(v):
        mean, sd = v[0], math.exp(v[1])
        if typ == "mltGumbel":
            # v[0] is the location, sd the scale alpha
            alpha = sd
            ex = mean + np.euler_gamma * alpha
            return (ex, math.pi * alpha / math.sqrt(6) / ex, 0.0)
        cv = sd / mean
        return (mean, cv, (v[2] / cv) if three else 0.0)

    def cost(v):
        if three and abs(v[2]) > 2:
            return 1e300
        try:
            ll = loglik(typ, params(v), x, below)
        except Exception:
            return 1e300
        return -ll if np.isfinite(ll) else 1e300

    best = None
    starts = []
    for g in ([0.5, 1.2] if three else [None]):
        if typ == "mltGumbel":
            alpha = math.sqrt(6) * s / math.pi
            starts.append([m - np.euler_gamma * alpha, math.log(alpha)])
        else:
            starts.append([m, math.log(s)] + ([g] if three else []))
    for v0 in starts:
        r = optimize.minimize(cost, v0, method="Nelder-Mead",
                              options={"xatol": 1e-12, "fatol": 1e-13, "maxiter": 40000, "maxfev": 40000})
        for _ in range(2):
            r = optimize.minimize(cost, r.x, method="Nelder-Mead",
                                  options={"xatol": 1e-12, "fatol": 1e-13, "maxiter": 40000, "maxfev": 40000})
        if best is None or r.fun < best.fun:
            best = r
    return -best.fun, params(best.x)


def partial(g, t, k_max=3):
    d = stats.pearson3(g)
    lo = d.ppf(1e-17)
    out = []
    for k in range(k_max + 1):
        f = lambda z, k=k: z ** k * d.pdf(z)
        # integrate in pieces so that quad sees the mass
        pts = [p for p in (-8, -4, -2, 0, 2, 4) if lo < p < t]
        edges = [lo] + pts + [t]
        val = sum(integrate.quad(f, a, b, epsabs=1e-15, epsrel=1e-13, limit=400)[0]
                  for a, b in zip(edges[:-1], edges[1:]))
        out.append(val)
    return out


def ema(typ, x, below):
    logs = typ == "mltLogP3"
    y = np.log(x) if logs else np.asarray(x, dtype=float)
    below = [(math.log(t) if logs else t, u) for t, u in below]
    n = len(y)
    N = n + sum(u for _, u in below)
    c2, c3 = n / (n - 1), n * n / ((n - 1) * (n - 2))
    mu = y.mean()
    sd = math.sqrt(np.sum((y - mu) ** 2) / (n - 1))
    g = n * np.sum((y - mu) ** 3) / ((n - 1) * (n - 2) * sd ** 3)
    for _ in range(2000):
        # conditional moments about the current mean, in units of the current sd
        cond = []
        for t, u in below:
            m = partial(g, (t - mu) / sd)
            cond.append((u, m[1] / m[0], m[2] / m[0], m[3] / m[0]))
        mu1 = (np.sum(y) + sum(u * (mu + sd * e1) for u, e1, _, _ in cond)) / N
        # expected powers of (Y - mu1), Y = mu + sd Z
        s2 = np.sum((y - mu1) ** 2)
        s3 = np.sum((y - mu1) ** 3)
        for u, e1, e2, e3 in cond:
            a = mu - mu1
            s2 += u * (sd ** 2 * e2 + 2 * a * sd * e1 + a * a)
            s3 += u * (sd ** 3 * e3 + 3 * a * sd ** 2 * e2 + 3 * a * a * sd * e1 + a ** 3)
        sd1 = math.sqrt(c2 * s2 / N)
        g1 = c3 * s3 / (N * sd1 ** 3)
        done = abs(mu1 - mu) < 1e-13 * sd1 and abs(sd1 - sd) < 1e-13 * sd1 and abs(g1 - g) < 1e-12
        mu, sd, g = mu1, sd1, g1
        if done:
            break
    cv = sd / mu
    return mu, cv, g / cv


def main():
    print("# made by make_historical_reference.py (SciPy %s)" % __import__("scipy").__version__)
    for name, groups, x, low in samples():
        fields = [name, str(len(groups))]
        for N, A, T in groups:
            fields += [str(N), str(A), repr(T)]
        print("hsample " + " ".join(fields + [repr(v) for v in x]))
        if low is not None:
            print("lowthreshold %s %r" % (name, low))
    for g, t in [(0.0, 1.2), (0.5, 1.5), (1.3, 2.0), (-0.7, 0.8), (2.5, -0.5), (-1.5, 1.2),
                 (0.05, 2.5), (0.8, -0.9)]:
        m = partial(g, t)
        print("partial %r %r %s" % (g, t, " ".join("%.17g" % v for v in m)))
    for name, groups, x, low in samples():
        x, below = censored_years(groups, x, low)
        for typ in ("mltP3", "mltLogP3"):
            p = ema(typ, x, below)
            print("ema %s %s %.17g %.17g %.17g" % (name, typ, *p), flush=True)
    for name, groups, x, low in samples():
        x, below = censored_years(groups, x, low)
        for typ in ("mltNormal", "mltGumbel", "mltP3"):
            ll, p = fit_ml(typ, x, below)
            print("cml %s %s %.17g %.17g %.17g %.17g" % (name, typ, ll, *p), flush=True)


if __name__ == "__main__":
    main()
