#!/usr/bin/env python3
"""numpy references for triangle smoothing and smooth division.

usage:
  sf_oracle.py tri SEED N1 NB1 [N2 NB2]
      a random array (axis 1 fastest in the print, that is axis 0 of a
      column-major n-dimensional array), smoothed along each axis whose
      radius is 2 or more by the padded convolution
      np.convolve(np.pad(x, nb-1, 'symmetric'), tri, 'valid') with
      tri[k] = (nb - |k|) / nb^2, |k| < nb.
      prints "x v..." and "y v..."
  sf_oracle.py div SEED N NB FREQ
      num = a smoothly varying amplitude times sin(2 pi FREQ t) plus noise,
      den = sin(2 pi FREQ t) (t = 0.004 k); the dense shaping-regularized
      solution: [I + T'(D^2 - I)T] p = T' D num, rat = T p, T the smoothing
      matrix above, D = diag(den).
      prints "num v...", "den v...", "rat v..." and "amp v..."
  sf_oracle.py divfile FILE NB FREQ START PAD
      num = the trace in FILE (one value a line, "#" comments) with PAD
      zeros before and after, den = cos(2 pi FREQ t) at absolute samples
      START, START+1, ... formed in single precision as the attribute does;
      the same dense solution. prints "num v...", "den v...", "rat v..."
"""
import sys
import numpy as np


def smooth1(x, nb):
    if nb < 2:
        return x.copy()
    k = np.arange(-(nb - 1), nb)
    tri = (nb - np.abs(k)) / float(nb * nb)
    return np.convolve(np.pad(x, nb - 1, 'symmetric'), tri, 'valid')


def smooth_matrix(n, nb):
    eye = np.eye(n)
    return np.column_stack([smooth1(eye[:, i], nb) for i in range(n)])


def out(name, v):
    print(name + " " + " ".join("%.10g" % a for a in np.ravel(v)))


mode = sys.argv[1]
rng = np.random.default_rng(int(sys.argv[2]) if sys.argv[2].isdigit() else 0)
if mode == "tri":
    dims = [int(a) for a in sys.argv[3:]]
    ns, nbs = dims[0::2], dims[1::2]
    # Fortran order: the first axis is the fastest, as in the kernel.
    x = rng.standard_normal(int(np.prod(ns))).astype(np.float32)
    y = x.astype(np.float64).reshape(ns, order='F')
    for ax, nb in enumerate(nbs):
        y = np.apply_along_axis(smooth1, ax, y, nb)
    out("x", x)
    out("y", y.ravel(order='F'))
elif mode == "div":
    n, nb, freq = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
    t = 0.004 * np.arange(n)
    amp = 1.0 + 0.5 * np.sin(2 * np.pi * 1.5 * t)
    den = np.sin(2 * np.pi * freq * t).astype(np.float32)
    num = (amp * den + 0.05 * rng.standard_normal(n)).astype(np.float32)
    T = smooth_matrix(n, nb)
    D = np.diag(den.astype(np.float64))
    A = np.eye(n) + T.T @ (D @ D - np.eye(n)) @ T
    p = np.linalg.solve(A, T.T @ D @ num.astype(np.float64))
    out("num", num)
    out("den", den)
    out("rat", T @ p)
    out("amp", amp)
elif mode == "divfile":
    nb, freq = int(sys.argv[3]), float(sys.argv[4])
    start, pad = int(sys.argv[5]), int(sys.argv[6])
    trc = np.loadtxt(sys.argv[2], comments='#')
    num = np.concatenate([np.zeros(pad), trc, np.zeros(pad)]).astype(np.float32)
    n = len(num)
    omega = np.float32(2 * np.float64(np.float32(freq))
                       * np.float64(np.float32(np.pi)))
    k = np.arange(start, start + n).astype(np.float32)
    den = np.cos((k * np.float32(0.004)) * omega).astype(np.float32)
    T = smooth_matrix(n, nb)
    D = np.diag(den.astype(np.float64))
    A = np.eye(n) + T.T @ (D @ D - np.eye(n)) @ T
    p = np.linalg.solve(A, T.T @ D @ num.astype(np.float64))
    out("num", num)
    out("den", den)
    out("rat", T @ p)
else:
    sys.exit("unknown mode " + mode)
