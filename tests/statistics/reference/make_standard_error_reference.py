#!/usr/bin/python3
"""Reference values for the analytic standard errors of design values (tests/statistics/
test_StandardErrors.cpp), written to standard_error_reference.txt beside this script.

Independent of the closed forms in the product: the variance factor n Var(Xp) / sigma^2 comes from the
generic first-order (delta-method) variance of a function of the sample mean and the sample central
moments m2, m3, with the population moments and the frequency factor taken from SciPy, and the
gradient differentiated numerically. A Monte Carlo simulation of the moment estimates checks the same
factors for a few Pearson III cases.

    /usr/bin/python3 make_standard_error_reference.py > standard_error_reference.txt
"""
import numpy as np
from scipy import stats


def central_moments(dist, upto=6):
    """Central moments mu_0 .. mu_upto of a frozen distribution, from its raw moments."""
    raw = [1.0] + [dist.moment(k) for k in range(1, upto + 1)]
    mean = raw[1]
    mu = []
    from math import comb
    for r in range(upto + 1):
        mu.append(sum(comb(r, j) * raw[j] * (-mean) ** (r - j) for j in range(r + 1)))
    return mu


def moment_covariance(mu):
    """n * covariance of (sample mean, m2, m3) to first order."""
    def cov_m(r, s):
        return (mu[r + s] - mu[r] * mu[s] + r * s * mu[2] * mu[r - 1] * mu[s - 1]
                - r * mu[r - 1] * mu[s + 1] - s * mu[s - 1] * mu[r + 1])

    def cov_mean(r):
        return mu[r + 1] - r * mu[2] * mu[r - 1]

    c = np.zeros((3, 3))
    c[0, 0] = mu[2]
    c[0, 1] = c[1, 0] = cov_mean(2)
    c[0, 2] = c[2, 0] = cov_mean(3)
    for i, r in enumerate((2, 3), start=1):
        for j, s in enumerate((2, 3), start=1):
            c[i, j] = cov_m(r, s)
    return c


def p3_factor(skew, p):
    dist = stats.pearson3(skew)  # mean 0, standard deviation 1

    def xp(m1, m2, m3):
        g = m3 / m2 ** 1.5
        return m1 + np.sqrt(m2) * stats.pearson3.ppf(1 - p, g)

    mu = central_moments(dist)
    point = np.array([0.0, mu[2], mu[3]])
    grad = np.zeros(3)
    for k in range(3):
        h = 1e-4
        up, dn = point.copy(), point.copy()
        up[k] += h
        dn[k] -= h
        up2, dn2 = point.copy(), point.copy()
        up2[k] += 2 * h
        dn2[k] -= 2 * h
        grad[k] = (8 * (xp(*up) - xp(*dn)) - (xp(*up2) - xp(*dn2))) / (12 * h)
    return grad @ moment_covariance(mu) @ grad


def gumbel_factor(p):
    dist = stats.gumbel_r()
    mu = central_moments(dist)
    sigma = np.sqrt(mu[2])
    K = (dist.ppf(1 - p) - dist.mean()) / sigma
    grad = np.array([1.0, K / (2 * sigma), 0.0])
    return grad @ moment_covariance(mu) @ grad / mu[2]


def simulated_p3_factor(skew, p, n, reps, rng):
    """n Var(Xp) of moment estimates (mean, standard deviation, skewness) by simulation, with its
    standard error from the variance of the sample variance."""
    x = stats.pearson3.rvs(skew, size=(reps, n), random_state=rng)
    m = x.mean(axis=1)
    d = x - m[:, None]
    m2 = (d ** 2).mean(axis=1)
    m3 = (d ** 3).mean(axis=1)
    g = m3 / m2 ** 1.5
    xp = m + np.sqrt(m2) * stats.pearson3.ppf(1 - p, g)
    v = xp.var(ddof=1)
    dev = (xp - xp.mean()) ** 2
    se = np.sqrt(dev.var(ddof=1) / reps)
    return n * v, n * se


def main():
    print("# Variance factors n Var(Xp) / sigma^2 of moment estimates, by the delta method on SciPy's")
    print("# moments and quantiles (make_standard_error_reference.py).")
    print("# p3 CS P FACTOR | gumbel P FACTOR | sim-p3 CS P N FACTOR STANDARD_ERROR")
    ps = (0.0001, 0.001, 0.01, 0.05, 0.2, 0.5, 0.8, 0.95, 0.99)
    for skew in (0.1, 0.3, 0.5, 1.0, 1.5, 2.0, 3.0, -0.5, -1.2):
        for p in ps:
            print(f"p3 {skew!r} {p!r} {p3_factor(skew, p):.12g}")
    for p in ps:
        print(f"gumbel {p!r} {gumbel_factor(p):.12g}")
    rng = np.random.default_rng(19)
    for skew, p in ((0.5, 0.01), (1.0, 0.01), (1.0, 0.1), (2.0, 0.01)):
        n = 2000
        f, se = simulated_p3_factor(skew, p, n, 20000, rng)
        print(f"sim-p3 {skew!r} {p!r} {n} {f:.6g} {se:.3g}")


if __name__ == "__main__":
    main()
