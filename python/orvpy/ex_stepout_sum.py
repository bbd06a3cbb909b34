"""Two inputs, two outputs: over a step-out group and a sample window,
"Sum" is Par_0 times the sum of both inputs over every trace and every
window sample around each sample; "Centre" is input A's centre trace."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import extattrib as xa  # noqa: E402

DESC = {
    "Inputs": ["A", "B"],
    "Output": ["Sum", "Centre"],
    "StepOut": {"Value": [1, 1], "Minimum": [0, 0], "Same": False},
    "ZSampMargin": {"Value": [-2, 2], "Minimum": [-1, 1], "Symmetric": True},
    "Par_0": {"Name": "Scale", "Value": 1.0},
}


def compute(inputs, trc, info, pars):
    import numpy as np
    n = trc.nrsamples
    wstart, wstop = xa.zwindow(pars)
    scale = float(xa.value(pars, "Par_0", 1.0))
    stacked = inputs.astype(np.float64).sum(axis=(0, 1))
    out = np.zeros((2, n), dtype=np.float64)
    # Result sample k sums input samples k+wstart .. k+wstop: computed where
    # the whole window lies inside what was sent
    sums = np.convolve(stacked, np.ones(wstop - wstart + 1), mode="valid")
    out[0, -wstart:-wstart + sums.size] = scale * sums
    out[1] = inputs[0, info.nrtraces // 2]
    return out.astype(np.float32)


if __name__ == "__main__":
    sys.exit(xa.run(DESC, compute, numpy=True))
