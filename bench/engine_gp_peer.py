#!/usr/bin/python3
"""The Gaussian-process peer of bench/engine_limits: for each stack of measured displacements,
Gaussian-process regression per axis with maximum-likelihood hyperparameters (scikit-learn,
Debian's python3-sklearn) on the residual of a cubic trend, the kernel (Matern 5/2 or RBF, each
with a white-noise kernel) the one of higher marginal likelihood; its prediction over the
41 x 41 evaluation points of the area.

    engine_gp_peer.py IN OUT AREA      (exit 3 when scikit-learn is not installed)

IN holds blocks "case N" followed by N lines "x y ex ey" (mm); OUT gets, per block in order,
41 x 41 lines "ex ey" (row-major from the area's lower left corner).
"""
import sys
import warnings

try:
    import numpy as np
    from sklearn.gaussian_process import GaussianProcessRegressor
    from sklearn.gaussian_process.kernels import RBF, ConstantKernel, Matern, WhiteKernel
except ImportError:
    sys.exit(3)

from multiprocessing import Pool

EVAL = 41


def trend_basis(x, y, scale):
    u, v = x / scale, y / scale
    return np.stack([u**i * v**j for d in range(4) for i in range(d + 1) for j in [d - i]], axis=1)


def predict_axis(sites, values, evals, scale):
    basis = trend_basis(sites[:, 0], sites[:, 1], scale)
    coef, *_ = np.linalg.lstsq(basis, values, rcond=None)
    rest = values - basis @ coef
    best, best_lml = None, -np.inf
    for shape in (Matern(length_scale=0.2 * scale, length_scale_bounds=(1e-3 * scale, 10 * scale),
                         nu=2.5),
                  RBF(length_scale=0.2 * scale, length_scale_bounds=(1e-3 * scale, 10 * scale))):
        kernel = ConstantKernel(max(np.var(rest), 1e-12), (1e-12, 1.0)) * shape + WhiteKernel(
            2.5e-5, (1e-10, 1e-2))
        gp = GaussianProcessRegressor(kernel=kernel, normalize_y=False, n_restarts_optimizer=1,
                                      random_state=0)
        gp.fit(sites, rest)
        if gp.log_marginal_likelihood_value_ > best_lml:
            best, best_lml = gp, gp.log_marginal_likelihood_value_
    return trend_basis(evals[:, 0], evals[:, 1], scale) @ coef + best.predict(evals)


def solve(job):
    warnings.filterwarnings("ignore")
    sites, disp, area = job
    g = np.linspace(-area / 2, area / 2, EVAL)
    evals = np.array([(x, y) for y in g for x in g])
    scale = area / 2
    return np.stack([predict_axis(sites, disp[:, a], evals, scale) for a in (0, 1)], axis=1)


def main():
    warnings.filterwarnings("ignore")  # hyperparameters at their bounds: the fit stands
    src, dst, area = sys.argv[1], sys.argv[2], float(sys.argv[3])
    jobs = []
    with open(src) as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        if not lines[i].startswith("case "):
            i += 1
            continue
        n = int(lines[i].split()[1])
        rows = np.array([[float(v) for v in lines[i + 1 + k].split()] for k in range(n)])
        jobs.append((rows[:, :2], rows[:, 2:4], area))
        i += 1 + n
    with Pool(4) as pool:
        results = pool.map(solve, jobs)
    with open(dst, "w") as f:
        for r in results:
            for ex, ey in r:
                f.write("%.9f %.9f\n" % (ex, ey))


if __name__ == "__main__":
    main()
