"""Pass-through: the centre trace of the input, unchanged."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import extattrib as xa  # noqa: E402

DESC = {
    "Input": "Input data",
    "Help": "https://orvane.example/orvplugins/scriptcalc/",
}


def compute(inputs, trc, info, pars):
    n = trc.nrsamples
    centre = info.nrtraces // 2
    return inputs[centre * n:(centre + 1) * n]


if __name__ == "__main__":
    sys.exit(xa.run(DESC, compute))
