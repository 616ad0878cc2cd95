#!/usr/bin/env python3
"""The default fit of tarn-cli against SciPy's differential_evolution on the same objective.

Both minimise the least-squares distance of a Pearson III curve to the plotted points of one series:
sqrt(sum w_i (Q_i - Xp(P_i; Ex, Cv, Cs/Cv))^2), with Ex, Cv and Cs/Cv rounded to 2, 3 and 2 decimals
as the product rounds them, Weibull plotting positions P_i = m / (n + 1), weights 1, Ex searched over
the range of the values, Cv over 0.001..10 and Cs/Cv over 2..10. Xp = Ex (1 + Cv Phi), Phi the Pearson
III frequency factor from scipy.special.gammaincinv. SciPy runs with the product's population (30:
popsize 10 for 3 parameters) and generations (maxiter 100), polish=False, tol=0. Its convergence test
(stop once the spread of the population's objectives is at most atol + tol * |mean|) would end the
run as soon as the whole population sits on one rounded curve, after about half the generations;
atol=-1 keeps it running all 100 generations, as the product's fit does.

The product's time is the fit's own run time as `tarn-cli fit --json` reports it ("elapsed_ms"),
SciPy's the call of differential_evolution; the medians over several seeded runs are compared.
Run by bench/scipy_compare.sh, which says how to install SciPy.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.optimize import differential_evolution
from scipy.special import gammaincinv
from scipy.stats import pearson3


def make_series(n, seed):
    """n whole annual peaks from a Pearson III population: Ex 1800, Cv 0.55, Cs 1.65."""
    rng = np.random.default_rng(seed)
    u = rng.uniform(0.0005, 0.9995, n)
    return np.rint(pearson3.ppf(u, skew=1.65, loc=1800.0, scale=1800.0 * 0.55))


def make_objective(values):
    q = np.sort(values)[::-1]
    p = np.arange(1, len(q) + 1) / (len(q) + 1.0)
    w = np.ones_like(q)

    def objective(x):
        ex, cv, cs_cv = np.round(x[0], 2), np.round(x[1], 3), np.round(x[2], 2)
        cs = cv * cs_cv
        alpha = 4.0 / (cs * cs)
        phi = cs / 2.0 * gammaincinv(alpha, 1.0 - p) - 2.0 / cs
        d = q - ex * (1.0 + cv * phi)
        return float(np.sqrt(np.sum(w * d * d)))

    return objective, [(float(q.min()), float(q.max())), (0.001, 10.0), (2.0, 10.0)]


def tarn_fits(cli, csv, runs):
    out = []
    for seed in range(1, runs + 1):
        r = subprocess.run([cli, "fit", csv, "--seed", str(seed), "--json"], capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit("tarn-cli fit failed: " + r.stderr)
        out.append(json.loads(r.stdout))
    return out


def scipy_fits(objective, bounds, runs):
    out = []
    for seed in range(1, runs + 1):
        t0 = time.perf_counter()
        r = differential_evolution(objective, bounds, popsize=10, maxiter=100, polish=False, tol=0, atol=-1,
                                   seed=seed)
        out.append((time.perf_counter() - t0, r))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("cli", help="path of tarn-cli")
    ap.add_argument("--sizes", default="50,200")
    ap.add_argument("--tarn-runs", type=int, default=20)
    ap.add_argument("--scipy-runs", type=int, default=5)
    args = ap.parse_args()
    goals = {50: 25.0, 200: 10.0}
    with tempfile.TemporaryDirectory() as tmp:
        for n in [int(s) for s in args.sizes.split(",")]:
            values = make_series(n, 1971)
            csv = os.path.join(tmp, "series-%d.csv" % n)
            with open(csv, "w") as f:
                f.write("year,peak\n")
                for i, v in enumerate(values):
                    f.write("%d,%.0f\n" % (1900 + i, v))
            objective, bounds = make_objective(values)
            ours = tarn_fits(args.cli, csv, args.tarn_runs)
            theirs = scipy_fits(objective, bounds, args.scipy_runs)
            t_ours = statistics.median(j["elapsed_ms"] for j in ours) / 1000.0
            t_theirs = statistics.median(t for t, _ in theirs)
            # The same objective: ours evaluated here at the product's curve matches what it reported.
            best = min(ours, key=lambda j: j["objective"])
            check = objective([best["Ex"], best["Cv"], best["Cs_Cv"]])
            print("n = %d values" % n)
            print("  tarn-cli fit (TNSDESolver, population 30, 100 generations): median %8.1f ms, "
                  "%d evaluations, best objective %.6g (recomputed here: %.6g)"
                  % (1000 * t_ours, ours[0]["evaluations"], best["objective"], check))
            print("  scipy differential_evolution (popsize 10 x 3, maxiter 100):   median %8.1f ms, "
                  "%d evaluations in %d generations, best objective %.6g"
                  % (1000 * t_theirs, theirs[0][1].nfev, theirs[0][1].nit, min(r.fun for _, r in theirs)))
            ratio = t_theirs / t_ours
            print("  tarn-cli is %.1f x faster (goal: at least %g x) %s"
                  % (ratio, goals.get(n, 0), "met" if ratio >= goals.get(n, 0) else "NOT MET"))


if __name__ == "__main__":
    main()
