"""Output 0 tells what it was sent: 1000 x the number of samples plus the
absolute sample index of each result sample; output 1 is the input."""
import sys
from fxcommon import xa

DESC = {"Input": "Data", "Output": ["Where", "Input"],
        "ZSampMargin": {"Value": [-1, 1]}}


def compute(inputs, trc, info, pars):
    n = trc.nrsamples
    wstart = xa.zwindow(pars)[0]
    where = [1000.0 * n + trc.z0 + wstart + k for k in range(n)]
    return where + list(inputs[(info.nrtraces // 2) * n:
                               (info.nrtraces // 2 + 1) * n])


sys.exit(xa.run(DESC, compute))
