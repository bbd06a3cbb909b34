#!/usr/bin/env python3
"""Least-squares reference for the mistie correction solver.

Reads a .mistie file (tab-separated, header line) with Python's csv module,
keeps the ties with quality > 0 and >= MINQ, and solves
    min sum_t (x_t - c[A_t] + c[B_t])^2
with the reference lines' corrections fixed at 0, by np.linalg.lstsq, for
x = Zdiff (z), PhaseDiff (phase) and log10 AmpDiff (logamp).

usage: mistie_solver_lstsq.py FILE MINQ REFLINE[,REFLINE...]
prints "<kind>_<line> value" per non-reference line and
"<kind>_rms value" (the RMS residual at the optimum).
"""
import csv
import sys
import numpy as np

fnm, minq = sys.argv[1], float(sys.argv[2])
refs = set(sys.argv[3].split(",")) if len(sys.argv) > 3 and sys.argv[3] else set()

rows = []
with open(fnm, newline="", encoding="utf-8") as f:
    rdr = csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE)
    next(rdr)
    for r in rdr:
        if len(r) != 10 or not r[0]:
            continue
        rows.append((r[0], r[2], float(r[6]), float(r[7]), float(r[8]),
                     float(r[9])))

lines = []
for la, lb, *_ in rows:
    for nm in (la, lb):
        if nm not in lines:
            lines.append(nm)
free = [nm for nm in lines if nm not in refs]
col = {nm: i for i, nm in enumerate(free)}

for kind in ("z", "phase", "logamp"):
    use = [r for r in rows if r[5] > 0 and r[5] >= minq
           and (kind != "logamp" or r[4] > 0)]
    m = np.zeros((len(use), len(free)))
    x = np.zeros(len(use))
    for t, (la, lb, z, ph, amp, q) in enumerate(use):
        x[t] = z if kind == "z" else (ph if kind == "phase" else np.log10(amp))
        if la in col:
            m[t, col[la]] += 1.0
        if lb in col:
            m[t, col[lb]] -= 1.0
    c, *_ = np.linalg.lstsq(m, x, rcond=None)
    for nm in free:
        print("%s_%s %.12g" % (kind, nm, c[col[nm]]))
    r = x - m @ c
    print("%s_rms %.12g" % (kind, np.sqrt(np.mean(r * r))))
