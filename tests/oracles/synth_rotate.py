#!/usr/bin/env python3
"""Phase rotation and fractional shift of a trace, by scipy's analytic signal.

usage: synth_rotate.py IN OUT DEGREES SHIFT_SAMPLES
"""
import sys
import numpy as np
from scipy.signal import hilbert

x = np.loadtxt(sys.argv[1])
deg, shift = float(sys.argv[3]), float(sys.argv[4])
n = len(x)
pad = np.concatenate([x, np.zeros(n)])
# Rotation of the analytic signal: Re(hilbert(x) e^{i phi}).
rot = np.real(hilbert(pad) * np.exp(1j * np.deg2rad(deg)))
spectrum = np.fft.fft(rot)
spectrum[n] = 0  # the Nyquist bin
k = np.fft.fftfreq(2 * n) * 2 * n
spectrum *= np.exp(-2j * np.pi * k * shift / (2 * n))
out = np.real(np.fft.ifft(spectrum))[:n]
np.savetxt(sys.argv[2], out, fmt="%.9g")
