"""Local thin-plate-spline refinement, brute force in numpy.

usage: grid_ltps_oracle.py IN OUT
IN:  first line "R2 M"; then "S N"; then S lines "x y residual" (binned
     samples, residual already in single precision); then N lines "x y"
     (the nodes).
OUT: one refinement per node, or "none" when fewer than 5 of the 8 sectors
     hold a sample.
Neighbours: every sample with d2 < R2, ordered by (d2, index); per sector of
2*pi/8 at most M are taken, 8*M at most in total. Kernel
phi(r) = (ln r - 1) r + 1 for r <= 1, else 0, with r = d2/R2 + 1e-4;
(K^T K + 0.01 I) w = K^T (b - mean) by numpy.linalg.solve;
refinement = w . c + mean.
"""
import math
import sys

import numpy as np


def phi(rho):
    rho = np.asarray(rho, dtype=np.float64)
    out = np.zeros_like(rho)
    ok = rho <= 1.0
    out[ok] = (np.log(rho[ok]) - 1.0) * rho[ok] + 1.0
    return out


def main():
    with open(sys.argv[1]) as f:
        toks = f.read().split()
    pos = 0
    r2 = float(toks[pos]); m = int(toks[pos + 1]); pos += 2
    ns = int(toks[pos]); nn = int(toks[pos + 1]); pos += 2
    s = np.array(toks[pos:pos + 3 * ns], dtype=np.float64).reshape(ns, 3)
    pos += 3 * ns
    nodes = np.array(toks[pos:pos + 2 * nn], dtype=np.float64).reshape(nn, 2)
    xy = s[:, :2]
    res = s[:, 2]
    width = 2.0 * math.pi / 8.0

    out = []
    for q in nodes:
        d2 = np.sum((xy - q) ** 2, axis=1)
        idx = np.nonzero(d2 < r2)[0]
        order = idx[np.lexsort((idx, d2[idx]))]
        persect = [0] * 8
        taken = []
        for i in order:
            th = math.atan2(xy[i, 1] - q[1], xy[i, 0] - q[0])
            if th < 0:
                th += 2.0 * math.pi
            k = min(int(math.floor(th / width)), 7)
            if persect[k] >= m:
                continue
            persect[k] += 1
            taken.append(i)
            if len(taken) >= 8 * m:
                break
        if sum(1 for c in persect if c > 0) < 5:
            out.append("none")
            continue
        t = np.array(taken)
        p = xy[t]
        dd = np.sum((p[:, None, :] - p[None, :, :]) ** 2, axis=2)
        kmat = phi(dd / r2 + 1e-4)
        c = phi(d2[t] / r2 + 1e-4)
        mu = np.mean(res[t])
        b = res[t] - mu
        w = np.linalg.solve(kmat.T @ kmat + 0.01 * np.eye(len(t)), kmat.T @ b)
        out.append("%.17g" % (w @ c + mu))
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
