#!/usr/bin/python3
"""numpy's side of fft_bench: times numpy.fft on a batch the bench wrote.

Reads lines "KIND N ROWS PATH SECONDS" from stdin, KIND one of cf cd rf rd
(complex or real, float or double). PATH holds ROWS rows of N values in that
type (complex ones interleaved). Times one call of fft (complex) or rfft
(real) on the whole batch, repeated for about SECONDS, and answers with
"<seconds per batch>" on one line.
"""

import sys
import time

import numpy as np

TYPES = {'cf': np.complex64, 'cd': np.complex128,
         'rf': np.float32, 'rd': np.float64}


def per_batch(fn, a, seconds):
    fn(a)
    reps, elapsed = 1, 0.0
    while True:
        start = time.perf_counter()
        for _ in range(reps):
            fn(a)
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return elapsed / reps
        reps *= 2


def main():
    for line in sys.stdin:
        kind, n, rows, path, seconds = line.split()
        a = np.fromfile(path, dtype=TYPES[kind]).reshape(int(rows), int(n))
        fn = np.fft.fft if kind[0] == 'c' else np.fft.rfft
        print(repr(per_batch(fn, a, float(seconds))), flush=True)


if __name__ == '__main__':
    main()
