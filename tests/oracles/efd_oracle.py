#!/usr/bin/python3
"""Reference empirical Fourier decomposition in numpy/scipy, double precision.

  efd_oracle.py run TRACE MAXMODES PADMODE REMOVERAMP TAPERLEN DT
      TRACE: text file, one sample per line. Prints one line per result:
      "<key> v0 v1 ..." with keys N H K bounds rank freqs margin and, per
      mode j, mode<j> are<j> aim<j> htf<j> hta<j> tkf<j> tka<j>.
  efd_oracle.py bench TRACES N COUNT MAXMODES
      TRACES: little-endian float32, COUNT traces of N samples. Decomposes
      every trace (zero padding, no ramp removal, no taper, all modes) and
      prints "traces_per_second <value>".

Pad modes: 0 none, 1 zeros to 2n, 2 edge-repeating reflection to 2n,
3 reflection without edge repeat to 2n. The decomposition: amplitude spectrum
of the prepared trace, strict interior maxima of bins 0..H-1 ranked strongest
first (ties: lower bin first), cut at the lowest amplitude between
neighbouring centres, each band transformed back on its own.
"""

import sys
import time

import numpy as np
import scipy.signal


def prepare(x, padmode, removeramp, taperlen):
    x = np.asarray(x, dtype=np.float64)
    n = x.size
    if removeramp:
        x = x - np.linspace(x[0], x[-1], n)
    h, c = n // 2, n - n // 2
    if padmode == 0:
        p = x.copy()
    elif padmode == 1:
        p = np.concatenate([x, np.zeros(n)])
    elif padmode == 2:
        p = np.pad(x, (h, c), mode='symmetric')
    else:
        p = np.pad(x, (h, c), mode='reflect' if n >= 2 else 'edge')
    if 0 < taperlen and 2 * taperlen <= p.size:
        w = raised_cosine(taperlen)
        p[:taperlen] *= w
        p[p.size - taperlen:] *= w[::-1]
    return p


def segments(spectrum, maxmodes):
    N = spectrum.size
    H = N // 2
    m = np.abs(spectrum[:H])
    inner = np.arange(1, H - 1)
    ispeak = (m[inner] > m[inner - 1]) & (m[inner] > m[inner + 1])
    peaks = inner[ispeak]
    order = peaks[np.argsort(-m[peaks], kind='stable')]
    K = min(max(maxmodes, 0), order.size)
    rank = order[:K]
    q = np.sort(rank)
    bounds = [0] if K > 0 else [H]
    margins = []
    # how far the ranking cut is from a tie
    vals = m[order]
    for i in range(min(K, vals.size - 1)):
        margins.append((vals[i] - vals[i + 1]) / max(vals[i], 1e-30))
    for j in range(1, K):
        seg = m[q[j - 1]:q[j] + 1]
        low = int(np.argmin(seg))
        bounds.append(int(q[j - 1]) + low)
        srt = np.sort(seg)
        if srt.size > 1:
            margins.append((srt[1] - srt[0]) / max(srt[1], 1e-30))
    if K > 0:
        bounds.append(H)
    freqs = q * (2.0 * np.pi / N)
    return rank, np.array(bounds), freqs, (min(margins) if margins else 1.0)


def window(sig, padmode, n):
    start = n // 2 if padmode in (2, 3) else 0
    return sig[start:start + n]


def mode_spectrum(spectrum, bounds, j):
    lo = 0 if bounds[j] == 0 else bounds[j] + 1
    hi = bounds[j + 1]
    N = spectrum.size
    band = np.zeros(N, dtype=complex)
    band[lo:hi + 1] = spectrum[lo:hi + 1]
    # the real signal of that band: its mirror half implied
    return band


def decompose(x, maxmodes, padmode, removeramp, taperlen, dt):
    n = len(x)
    p = prepare(x, padmode, removeramp, taperlen)
    N = p.size
    spectrum = np.fft.fft(p)
    rank, bounds, freqs, margin = segments(spectrum, maxmodes)
    out = {'N': [N], 'H': [N // 2], 'K': [rank.size], 'bounds': bounds,
           'rank': rank, 'freqs': freqs, 'margin': [margin]}
    L = n if padmode == 0 else N // 2
    D = 2.0 * np.pi * dt
    for j in range(rank.size):
        band = mode_spectrum(spectrum, bounds, j)
        full = np.fft.irfft(band[:N // 2 + 1], n=N)
        z = window(scipy.signal.hilbert(full), padmode, L)
        dphi = np.angle(z[1:] * np.conj(z[:-1]))
        dphi[dphi < 0] += 2.0 * np.pi
        htf = np.append(dphi / D, 0.0)
        mode = window(full, padmode, L)
        tkf, tka = desa1(mode, D)
        out['mode%d' % j] = mode
        out['are%d' % j] = z.real
        out['aim%d' % j] = z.imag
        out['htf%d' % j] = htf
        out['hta%d' % j] = np.abs(z) / D
        out['tkf%d' % j] = tkf
        out['tka%d' % j] = tka
    return out


def teager(x):
    e = x * x
    e[1:-1] = x[1:-1] ** 2 - x[2:] * x[:-2]
    return e


def desa1(x, D):
    """Maragos-Kaiser-Quatieri DESA-1 with backward differences; the
    difference at the ends keeps the edge sample."""
    b = np.concatenate([[x[0]], np.diff(x)])
    f = np.concatenate([np.diff(x), [x[-1]]])
    with np.errstate(all='ignore'):
        ex = teager(x.copy())
        c = 1.0 - (teager(b) + teager(f)) / (4.0 * ex)
        amp = np.sqrt(ex / (1.0 - c * c))
        freq = np.arccos(c) / D
    return freq, amp


def raised_cosine(L):
    """(cos(v) + 1) / 2 over L equal steps of v from -pi to 0; a single
    weight sits at v = 0."""
    v = np.linspace(-np.pi, 0.0, L) if L > 1 else np.zeros(1)
    return (np.cos(v) + 1.0) / 2.0


def fmt(v):
    return ' '.join(repr(float(a)) for a in np.atleast_1d(v))


def run(args):
    path, maxmodes, padmode, removeramp, taperlen, dt = args
    x = np.loadtxt(path, dtype=np.float64, ndmin=1)
    out = decompose(x, int(maxmodes), int(padmode), int(removeramp) != 0,
                    int(taperlen), float(dt))
    for key, val in out.items():
        print(key, fmt(val))


def bench(args):
    path, n, count, maxmodes = args
    n, count, maxmodes = int(n), int(count), int(maxmodes)
    traces = np.fromfile(path, dtype='<f4').reshape(count, n)
    start = time.perf_counter()
    for x in traces:
        p = prepare(x, 1, False, 0)
        N = p.size
        spectrum = np.fft.fft(p)
        rank, bounds, _, _ = segments(spectrum, maxmodes)
        for j in range(rank.size):
            band = mode_spectrum(spectrum, bounds, j)
            np.fft.irfft(band[:N // 2 + 1], n=N)[:n]
    elapsed = time.perf_counter() - start
    print('traces_per_second', repr(count / elapsed))


if __name__ == '__main__':
    if len(sys.argv) < 2 or sys.argv[1] not in ('run', 'bench'):
        sys.exit(__doc__)
    (run if sys.argv[1] == 'run' else bench)(sys.argv[2:])
