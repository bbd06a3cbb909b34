"""Sends back what it was given: output 0 holds the seismic and trace info
blocks, the parameter text's length and a checksum; output 1 is the sum
over inputs and traces, each value weighted by (1 + input*100 + trace)."""
import sys
from fxcommon import xa

DESC = {"Inputs": ["A", "B"], "Output": ["Header", "Weighted"],
        "StepOut": {"Value": [1, 1]}, "ZSampMargin": {"Value": [-1, 2]}}


def compute(inputs, trc, info, pars):
    n = trc.nrsamples
    head = list(info) + list(trc) + [float(len(sys.argv[2]))]
    out0 = (head + [0.0] * n)[:n]
    out1 = [0.0] * n
    for i in range(info.nrinputs):
        for j in range(info.nrtraces):
            w = 1 + i * 100 + j
            base = (j + i * info.nrtraces) * n
            for k in range(n):
                out1[k] += w * inputs[base + k]
    return out0 + out1


sys.exit(xa.run(DESC, compute))
