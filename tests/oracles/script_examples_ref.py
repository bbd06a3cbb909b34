"""numpy references of the collection's example scripts, over the synthetic
volumes of the ScriptCalc tests.

stdin: one JSON object {"mode", "inl": [first, last, step], "crl": [...],
"z": [first index, last index], plus the mode's parameters}. Prints one line
per position "inl crl v(z first) ... v(z last)" for the positions and sample
indices asked; the caller asks only where every window lies inside the data.
"""
import json
import sys

import numpy as np


def vol_a(i, c, z):
    return np.float32(np.sin(0.05 * z + 0.1 * i) * (1.0 + 0.01 * c))


def vol_b(i, c, z):
    return np.float32(np.cos(0.07 * z - 0.2 * c) + 0.001 * i)


def main():
    cfg = json.load(sys.stdin)
    i0, i1, istep = cfg["inl"]
    c0, c1, cstep = cfg["crl"]
    z = np.arange(cfg["z"][0], cfg["z"][1] + 1, dtype=np.float64)
    out = []
    for inl in range(i0, i1 + 1, istep):
        for crl in range(c0, c1 + 1, cstep):
            if cfg["mode"] == "stepout_sum":
                wstart, wstop = cfg["window"]
                soi, soc = cfg["stepout"]
                total = np.zeros_like(z)
                for vol in (vol_a, vol_b):
                    for di in range(-soi, soi + 1):
                        for dc in range(-soc, soc + 1):
                            for w in range(wstart, wstop + 1):
                                total += vol(inl + di * istep,
                                             crl + dc * cstep,
                                             z + w).astype(np.float64)
                vals = np.float32(cfg["scale"]) * total
                if cfg.get("output", 0) == 1:
                    vals = vol_a(inl, crl, z).astype(np.float64)
            elif cfg["mode"] == "params":
                p = cfg["par"]
                x = vol_a(inl, crl, z).astype(np.float32)
                if cfg["absolute"]:
                    x = np.abs(x)
                sign = -1.0 if cfg["flip"] else 1.0
                y = sign * cfg["gain"] * (p[0] * x + p[2] * x * x) + p[1]
                vals = np.clip(y, p[3], p[4]) + p[5] + cfg["table"]
            else:
                raise SystemExit("unknown mode")
            out.append("%d %d %s" % (inl, crl, " ".join(
                repr(float(v)) for v in np.asarray(vals, dtype=np.float32))))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
