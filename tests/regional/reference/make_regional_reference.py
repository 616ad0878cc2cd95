#!/usr/bin/python3
"""Reference values for the regional tests, computed independently of the C++ code with SciPy.

Run by hand (Debian: apt-get install python3-scipy) from this folder:

    /usr/bin/python3 make_regional_reference.py > regional_reference.txt

The region is the North Cascades annual precipitation region of Hosking and Wallis (1997), as
published (cascades.csv: site, record length, mean, t, t3, t4, t5).

Records, one per line, whitespace-separated ('#' starts a comment):
  ratios NAME N L1 T T3 T4 T5 x1 ... xN   L-moment ratios of a sample from their definition as averages
                                          over all subsets of 2 to 5 values (exact rational arithmetic)
  average T T3 T4 T5                      record-length weighted averages of cascades.csv
  discordancy SITE D                      D_i of cascades.csv (numpy's matrix inverse)
  kappa K H T3 T4                         t3, t4 of scipy's kappa4 by quadrature of its quantile function
  kappafit XI ALPHA K H                   kappa with l1 = 1 and the regional t, t3, t4 (root find on the
                                          quadrature t3, t4)
  t4 DIST T3 T4                           t4 of a distribution with L-skewness T3 (scipy's genlogistic /
                                          genextreme / lognorm / pearson3 / genpareto by quadrature)
  growth DIST P Q                         the growth curve (l1 = 1, the regional t and t3) at exceedance P
  hz H1 H2 H3 B4 SIGMA4 NSIM              heterogeneity and the t4 bias and spread, by simulating the region
                                          NSIM times from the fitted kappa (scipy's kappa4 random numbers)
"""
import itertools
import math
from fractions import Fraction

import numpy as np
from scipy import integrate, optimize, special, stats

P_STAR = {
    2: lambda F: 2 * F - 1,
    3: lambda F: 6 * F * F - 6 * F + 1,
    4: lambda F: 20 * F**3 - 30 * F**2 + 12 * F - 1,
}


def lmom_by_subsets(x):
    """l1..l5 from the definition: l_r = r^-1 sum_k (-1)^k C(r-1,k) E[X_{r-k:r}], averaged over subsets."""
    x = sorted(Fraction(v).limit_denominator(10**12) for v in x)
    out = [sum(x) / len(x)]
    for r in range(2, 6):
        total = Fraction(0)
        count = 0
        for sub in itertools.combinations(x, r):
            s = sorted(sub)
            total += sum((-1) ** k * math.comb(r - 1, k) * s[r - 1 - k] for k in range(r)) / Fraction(r)
            count += 1
        out.append(total / count)
    return out


def lratios_of_ppf(ppf):
    """l2, t3, t4 of a distribution given by its quantile function, integrated over F in (0, 1)."""
    def lam(r):
        f = lambda F: ppf(F) * P_STAR[r](F)
        return sum(integrate.quad(f, a, b, limit=500, epsabs=1e-15, epsrel=1e-13)[0]
                   for a, b in ((0, 0.5), (0.5, 1)))
    l2 = lam(2)
    return l2, lam(3) / l2, lam(4) / l2


def mean_of_ppf(ppf):
    return sum(integrate.quad(ppf, a, b, limit=500, epsabs=1e-15, epsrel=1e-13)[0] for a, b in ((0, 0.5), (0.5, 1)))


def kappa_ppf(k, h):
    # scipy's kappa4(h, k): Hosking's kappa with xi = 0, alpha = 1.
    d = stats.kappa4(h, k)
    return lambda F: d.ppf(F)


def main():
    rng = np.random.default_rng(20261216)
    samples = {
        "small": [3.1, 7.4, 2.2, 9.8, 5.5, 4.0, 6.6],
        "ties": [10, 12, 12, 15, 9, 30, 12, 11, 14],
        "skewed": list(np.round(stats.genextreme(-0.2, loc=100, scale=30).rvs(size=12, random_state=rng), 3)),
    }
    for name, x in samples.items():
        l = lmom_by_subsets(x)
        vals = [float(l[0]), float(l[1] / l[0]), float(l[2] / l[1]), float(l[3] / l[1]), float(l[4] / l[1])]
        print("ratios", name, len(x), " ".join(f"{v:.17g}" for v in vals), " ".join(repr(float(v)) for v in x))

    names, n, mean, t, t3, t4, t5 = [], [], [], [], [], [], []
    with open("cascades.csv") as f:
        next(f)
        for line in f:
            a = line.strip().split(",")
            names.append(a[0])
            n.append(int(a[1]))
            for lst, v in zip((mean, t, t3, t4, t5), a[2:]):
                lst.append(float(v))
    n = np.array(n, float)
    U = np.column_stack([t, t3, t4])
    avg = [float(np.sum(n * np.array(c)) / np.sum(n)) for c in (t, t3, t4, t5)]
    print("average", " ".join(f"{v:.17g}" for v in avg))
    dev = U - U.mean(axis=0)
    A = dev.T @ dev
    Ainv = np.linalg.inv(A)
    N = len(names)
    for i, s in enumerate(names):
        print("discordancy", s, f"{N / 3 * dev[i] @ Ainv @ dev[i]:.15g}")

    for k, h in [(0.1, 0.3), (-0.2, -0.5), (0.05, 1.0), (0.3, -0.8), (-0.1, 2.0), (0.2, 1e-7), (1e-7, 0.4)]:
        _, a3, a4 = lratios_of_ppf(kappa_ppf(k, h))
        print("kappa", k, h, f"{a3:.15g}", f"{a4:.15g}")

    tR, t3R, t4R = avg[0], avg[1], avg[2]

    def resid(p):
        _, a3, a4 = lratios_of_ppf(kappa_ppf(p[0], p[1]))
        return [a3 - t3R, a4 - t4R]

    k, h = optimize.fsolve(resid, [0.2, 0.2], xtol=1e-13)
    l2, _, _ = lratios_of_ppf(kappa_ppf(k, h))
    alpha = tR / l2
    l1 = mean_of_ppf(kappa_ppf(k, h))
    xi = 1 - alpha * l1
    print("kappafit", f"{xi:.15g}", f"{alpha:.15g}", f"{k:.15g}", f"{h:.15g}")

    def family(dist, shape):
        if dist == "GLO":
            # Hosking's generalised logistic (scipy's genlogistic is another family)
            if shape == 0:
                return lambda F: -np.log((1 - F) / F)
            return lambda F: (1 - ((1 - F) / F) ** shape) / shape
        if dist == "GEV":
            return stats.genextreme(shape).ppf
        if dist == "GNO":
            return lambda F: np.expm1(shape * stats.norm.ppf(F))
        if dist == "PE3":
            return stats.pearson3(shape).ppf
        if dist == "GPA":
            return stats.genpareto(-shape).ppf

    brackets = {"GLO": (-0.99, 0.99), "GEV": (-0.9, 5), "GNO": (1e-9, 4), "PE3": (1e-6, 30), "GPA": (-0.99, 10)}
    sign = {"GLO": -1, "GEV": -1, "GNO": 1, "PE3": 1, "GPA": -1}

    def fit(dist, t3):
        if dist in ("GNO", "PE3") and t3 == 0:
            return 0.0
        lo, hi = brackets[dist]
        tt = abs(t3) if dist in ("GNO", "PE3") else t3
        return optimize.brentq(lambda s: lratios_of_ppf(family(dist, s))[1] - tt, lo, hi, xtol=1e-14)

    for dist in ["GLO", "GEV", "GNO", "PE3", "GPA"]:
        # -0.08, 0.06 and 0.08 lie where the Pearson III quantile runs deep into its lower tail.
        for tt in [-0.2, -0.08, 0.0, 0.0210, 0.06, 0.08, 0.15, 0.4]:
            if dist in ("GNO", "PE3") and tt == 0:
                ppf = stats.norm.ppf
            else:
                ppf = family(dist, fit(dist, tt))
            print("t4", dist, tt, f"{lratios_of_ppf(ppf)[2]:.12g}")

    for dist in ["GLO", "GEV", "GNO", "PE3", "GPA"]:
        s = fit(dist, t3R)
        ppf = family(dist, s)
        if dist in ("GNO", "PE3"):
            if t3R < 0:
                base = family(dist, s)
                ppf = lambda F, b=base: -b(1 - F)
        l2, _, _ = lratios_of_ppf(ppf)
        l1 = mean_of_ppf(ppf)
        for P in [0.001, 0.01, 0.1, 0.5, 0.9, 0.99]:
            q = 1 + tR * (ppf(1 - P) - l1) / l2
            print("growth", dist, P, f"{q:.12g}")

    # Heterogeneity by simulation from the fitted kappa (scipy's own random numbers).
    nsim = 4000
    kap = stats.kappa4(h, k, loc=xi, scale=alpha)
    ni = n.astype(int)

    def ratios(x):
        x = np.sort(x, axis=-1)
        m = x.shape[-1]
        j = np.arange(m)
        b0 = x.mean(-1)
        b1 = (x * j / (m - 1)).mean(-1)
        b2 = (x * j * (j - 1) / ((m - 1) * (m - 2))).mean(-1)
        b3 = (x * j * (j - 1) * (j - 2) / ((m - 1) * (m - 2) * (m - 3))).mean(-1)
        l2 = 2 * b1 - b0
        return l2 / b0, (6 * b2 - 6 * b1 + b0) / l2, (20 * b3 - 30 * b2 + 12 * b1 - b0) / l2

    def vstats(tt, tt3, tt4, w):
        W = w.sum()
        mt, m3, m4 = (w * tt).sum() / W, (w * tt3).sum() / W, (w * tt4).sum() / W
        v1 = math.sqrt((w * (tt - mt) ** 2).sum() / W)
        v2 = (w * np.sqrt((tt - mt) ** 2 + (tt3 - m3) ** 2)).sum() / W
        v3 = (w * np.sqrt((tt3 - m3) ** 2 + (tt4 - m4) ** 2)).sum() / W
        return np.array([v1, v2, v3]), m4

    vobs, _ = vstats(np.array(t), np.array(t3), np.array(t4), n)
    sim = np.empty((nsim, 4))
    cols = [kap.rvs(size=(nsim, m), random_state=rng) for m in ni]
    per_site = [ratios(c) for c in cols]
    for s in range(nsim):
        tt = np.array([p[0][s] for p in per_site])
        tt3 = np.array([p[1][s] for p in per_site])
        tt4 = np.array([p[2][s] for p in per_site])
        v, m4 = vstats(tt, tt3, tt4, n)
        sim[s, :3] = v
        sim[s, 3] = m4
    H = (vobs - sim[:, :3].mean(0)) / sim[:, :3].std(0, ddof=1)
    d4 = sim[:, 3] - t4R
    B4 = d4.mean()
    s4 = math.sqrt((np.sum(d4 ** 2) - nsim * B4 ** 2) / (nsim - 1))
    print("hz", " ".join(f"{v:.6g}" for v in H), f"{B4:.6g}", f"{s4:.6g}", nsim)


if __name__ == "__main__":
    main()
