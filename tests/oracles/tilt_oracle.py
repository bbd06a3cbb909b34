#!/usr/bin/env python3
"""Reference for the AVO polarization attribute, from the crossplot's
second moments.

Per trace the (2*si+1) x (2*sc+1) neighbourhood is gathered; a neighbour
outside the volume or absent is replaced by the centre trace. Undefined
(NaN) samples and samples beyond the trace ends are 0. Windows are centred,
of half length hb (background, all traces) and he (event, centre trace).
Angle: the principal eigenvector of [[sum I^2, sum IG], [sum IG, sum G^2]]
(np.linalg.eigh) in degrees, folded into (-90, 90]; quality
(l1 - l2) / (l1 + l2); strength |(I, G)| at the first largest plus at the
first smallest intercept of the event window (sliding_window_view, argmax,
argmin). NaN where a window holds only zeros.

usage: tilt_oracle.py IBASE GBASE NI NC NZ SI SC HB HE OUT
  *.f32 float32 NI*NC*NZ, *.u8 uint8 NI*NC present (the intercept's)
  OUT: float32 6*NI*NC*NZ (background, event, difference, strength,
       product, quality)
"""
import sys
import numpy as np
from numpy.lib.stride_tricks import sliding_window_view

ib, gb = sys.argv[1], sys.argv[2]
ni, nc, nz, si, sc, hb, he = (int(a) for a in sys.argv[3:10])
out = sys.argv[10]


def load(b):
    v = np.fromfile(b + ".f32", dtype="<f4").reshape(ni, nc, nz)
    return np.where(np.isnan(v), 0.0, v.astype(np.float64))


I, G = load(ib), load(gb)
present = np.fromfile(ib + ".u8", dtype=np.uint8).reshape(ni, nc) != 0
m = max(hb, he)


def angle_quality(a, b, c):
    ang = np.full(a.shape, np.nan)
    qual = np.full(a.shape, np.nan)
    for k in range(a.size):
        if a[k] + c[k] == 0:
            continue
        lam, vec = np.linalg.eigh(np.array([[a[k], b[k]], [b[k], c[k]]]))
        v = vec[:, 1]
        deg = np.degrees(np.arctan2(v[1], v[0]))
        if deg > 90 + 1e-9:
            deg -= 180
        elif deg <= -90 + 1e-9:
            deg += 180
        ang[k] = deg
        qual[k] = (lam[1] - lam[0]) / (lam[1] + lam[0])
    return ang, qual


def wsum(x, h):
    return sliding_window_view(x, 2 * h + 1).sum(axis=1)


def pad(x):
    return np.concatenate([np.zeros(m), x, np.zeros(m)])


res = np.full((6, ni, nc, nz), np.nan)
for i in range(ni):
    for c in range(nc):
        if not present[i, c]:
            continue
        sii, sgg, sig = np.zeros(nz + 2 * m), np.zeros(nz + 2 * m), \
            np.zeros(nz + 2 * m)
        for a in range(-si, si + 1):
            for b in range(-sc, sc + 1):
                ii, cc = i + a, c + b
                if not (0 <= ii < ni and 0 <= cc < nc and present[ii, cc]):
                    ii, cc = i, c
                iv, gv = pad(I[ii, cc]), pad(G[ii, cc])
                sii += iv * iv
                sgg += gv * gv
                sig += iv * gv
        off = m - hb
        cut = slice(off, off + nz + 2 * hb)
        bg, _ = angle_quality(wsum(sii[cut], hb), wsum(sig[cut], hb),
                              wsum(sgg[cut], hb))
        ic, gc = pad(I[i, c]), pad(G[i, c])
        off = m - he
        cut = slice(off, off + nz + 2 * he)
        ev, q = angle_quality(wsum((ic * ic)[cut], he),
                              wsum((ic * gc)[cut], he),
                              wsum((gc * gc)[cut], he))
        wi = sliding_window_view(ic[cut], 2 * he + 1)
        wg = sliding_window_view(gc[cut], 2 * he + 1)
        rows = np.arange(nz)
        kx, kn = wi.argmax(axis=1), wi.argmin(axis=1)
        st = np.hypot(wi[rows, kx], wg[rows, kx]) + \
            np.hypot(wi[rows, kn], wg[rows, kn])
        res[:, i, c] = [bg, ev, ev - bg, st, (ev - bg) * st, q]

res.astype("<f4").tofile(out)
