"""Shared bits of the editor's test scripts: answers "-g" with the script's
description (noting each query in $ORV_EDTEST_QUERY_LOG when set), and
computes by copying input 0's centre trace to every output."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "python",
                                "orvpy"))
import extattrib as xa  # noqa: E402


def centre(inputs, trc, info, pars):
    n = trc.nrsamples
    c = info.nrtraces // 2
    return inputs[c * n:(c + 1) * n] * info.nroutputs


def run(desc):
    log = os.environ.get("ORV_EDTEST_QUERY_LOG")
    if log and len(sys.argv) >= 2 and sys.argv[1] == "-g":
        with open(log, "a") as fh:
            fh.write(os.path.basename(sys.argv[0]) + "\n")
    return xa.run(desc, centre)
