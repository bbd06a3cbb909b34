#!/usr/bin/env python3
"""The tie kernel's numbers worked out with numpy's transforms (float64).

usage: mistie_kernel_ref.py N MAXLAG SEED
Makes a trace pair of N samples (float32 values, B a shifted, rotated and
scaled copy of A plus noise), then the full estimate from the analytic
cross-correlation (envelope peak inside lags -MAXLAG..MAXLAG, parabolic
offset, quality, phase interpolated on the side of the offset, amplitude
ratio) and the Z-only estimate from the real cross-correlation, all in
samples and degrees. Prints "a ...", "b ...", "full zlag phase amp quality"
and "zonly zlag quality".
"""
import sys
import numpy as np

n, maxlag, seed = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
rng = np.random.default_rng(seed)
t = np.arange(n) - 0.4 * n
shift = rng.uniform(-0.6, 0.6) * min(maxlag, n / 4)
a = np.exp(-t ** 2 / 60.) * np.cos(0.35 * t) + 0.05 * rng.standard_normal(n)
tb = t - shift
b = 1.7 * np.exp(-tb ** 2 / 60.) * np.cos(0.35 * tb + 0.6) \
    + 0.05 * rng.standard_normal(n)
a = a.astype(np.float32).astype(np.float64)
b = b.astype(np.float32).astype(np.float64)
print("a " + " ".join(repr(float(np.float32(v))) for v in a))
print("b " + " ".join(repr(float(np.float32(v))) for v in b))

n2 = 2 * n
X = np.fft.fft(np.concatenate([a, np.zeros(n)]))
Y = np.fft.fft(np.concatenate([b, np.zeros(n)]))
w = np.zeros(n2)
w[0] = w[n] = 1.
w[1:n] = 2.
lags = np.arange(n2)
window = (lags <= maxlag) | (lags >= n2 - maxlag)
norms = np.sqrt(np.sum(a * a) * np.sum(b * b))


def peak(vals):
    masked = np.where(window, vals, -np.inf)
    pk = int(np.argmax(masked))      # first of equal maxima, as the kernel
    prev, nxt = (pk - 1) % n2, (pk + 1) % n2
    p0, p1, p2 = vals[prev], vals[pk], vals[nxt]
    denom = 2 * p0 - 4 * p1 + 2 * p2
    d = (p0 - p2) / denom if denom < 0 and p0 <= p1 and p2 <= p1 else 0.
    q = min(max((p1 - 0.25 * (p0 - p2) * d) / norms, 0.), 1.)
    lag = pk if pk < n else pk - n2
    return pk, prev, nxt, d, q, lag


c = np.fft.ifft(np.conj(X) * Y * w)
pk, prev, nxt, d, q, lag = peak(np.abs(c))
ph0 = np.angle(c[pk])
ph1 = np.angle(c[nxt if d >= 0 else prev])
if ph1 - ph0 > np.pi:
    ph1 -= 2 * np.pi
elif ph1 - ph0 < -np.pi:
    ph1 += 2 * np.pi
phase = np.degrees(ph0 + abs(d) * (ph1 - ph0))
amp = np.sqrt(np.sum(b * b) / np.sum(a * a))
print("full %r %r %r %r" % (lag + d, phase, amp, q))

r = np.real(np.fft.ifft(np.conj(X) * Y))
pk, prev, nxt, d, q, lag = peak(r)
print("zonly %r %r" % (lag + d, q))
