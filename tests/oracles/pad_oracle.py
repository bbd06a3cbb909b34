#!/usr/bin/python3
"""Reference padding, half-shift and raised-cosine taper in numpy.

  pad_oracle.py pad N         for x = 1..N (float64) prints
                              "mirror ...": np.pad(x, (h, c), 'symmetric')
                              "symmetric ...": np.pad(x, (h, c), 'reflect')
                              "shift ...": np.fft.fftshift(x)
                              with h = N // 2, c = N - h.
  pad_oracle.py taper L M     prints "taper ...": M ones, the first L samples
                              weighted by (cos(linspace(-pi, 0, L)) + 1) / 2,
                              the last L by the reverse; unchanged when M < 2L.
"""

import sys

import numpy as np


def raised_cosine(L):
    """(cos(v) + 1) / 2 over L equal steps of v from -pi to 0; a single
    weight sits at v = 0."""
    v = np.linspace(-np.pi, 0.0, L) if L > 1 else np.zeros(1)
    return (np.cos(v) + 1.0) / 2.0


def fmt(v):
    return ' '.join(repr(float(a)) for a in v)


def pad(n):
    x = np.arange(1, n + 1, dtype=np.float64)
    h, c = n // 2, n - n // 2
    print('mirror', fmt(np.pad(x, (h, c), mode='symmetric')))
    if n >= 2:
        # numpy only reflects over the inner samples when there are some
        print('symmetric', fmt(np.pad(x, (h, c), mode='reflect')))
    print('shift', fmt(np.fft.fftshift(x)))


def taper(L, m):
    x = np.ones(m)
    if 0 < L and 2 * L <= m:
        w = raised_cosine(L)
        x[:L] *= w
        x[m - L:] *= w[::-1]
    print('taper', fmt(x))


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'pad':
        pad(int(sys.argv[2]))
    elif len(sys.argv) == 4 and sys.argv[1] == 'taper':
        taper(int(sys.argv[2]), int(sys.argv[3]))
    else:
        sys.exit(__doc__)
