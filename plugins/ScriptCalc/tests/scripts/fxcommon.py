"""Shared bits of the test scripts: the protocol module of the collection."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "python",
                                "orvpy"))
import extattrib as xa  # noqa: E402,F401

DESC = {"Input": "Data"}


def centre(inputs, trc, info, pars):
    n = trc.nrsamples
    c = info.nrtraces // 2
    return inputs[c * n:(c + 1) * n]


def describe_or(argv, compute_main):
    """Answers "-g" with DESC; else runs compute_main()."""
    if len(argv) >= 2 and argv[1] == "-g":
        sys.stdout.write(xa.encode(DESC))
        return 0
    return compute_main()
