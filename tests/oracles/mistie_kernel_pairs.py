#!/usr/bin/env python3
"""Synthetic trace pairs with planted misties, made with numpy/scipy.

A is a sum of Ricker wavelets; B is A delayed by SHIFT samples (Fourier
phase ramp on the zero-padded trace), rotated by PHASE degrees
(Re(hilbert(x) * exp(i*phase)), i.e. x cos - H[x] sin) and scaled by AMP.

usage: mistie_kernel_pairs.py N DT F0 SHIFT,PHASE,AMP [...]
prints "a v0 v1 ...", then per case "b<i> v0 ..." and "truth<i> shift phase amp"
"""
import sys
import numpy as np
from scipy.signal import hilbert

n, dt, f0 = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
t = np.arange(n) * dt


def ricker(tc, f):
    arg = (np.pi * f * (t - tc)) ** 2
    return (1 - 2 * arg) * np.exp(-arg)


a = ricker(0.40 * n * dt, f0) - 0.6 * ricker(0.55 * n * dt, 0.8 * f0) \
    + 0.3 * ricker(0.62 * n * dt, 1.2 * f0)
print("a " + " ".join("%.9g" % v for v in a))

k = np.fft.fftfreq(2 * n) * 2 * n
for i, case in enumerate(sys.argv[4:]):
    shift, phase, amp = (float(v) for v in case.split(","))
    pad = np.concatenate([a, np.zeros(n)])
    spectrum = np.fft.fft(pad) * np.exp(-2j * np.pi * k * shift / (2 * n))
    shifted = np.real(np.fft.ifft(spectrum))
    rot = np.real(hilbert(shifted) * np.exp(1j * np.deg2rad(phase)))
    b = amp * rot[:n]
    print("b%d " % i + " ".join("%.9g" % v for v in b))
    print("truth%d %.9g %.9g %.9g" % (i, shift, phase, amp))
