"""Answers two traces, then dies."""
import os
import sys
from fxcommon import xa, describe_or, centre

count = [0]


def compute(inputs, trc, info, pars):
    if count[0] == 2:
        sys.stderr.write("dying after two traces\n")
        sys.stderr.flush()
        os._exit(3)
    count[0] += 1
    return centre(inputs, trc, info, pars)


sys.exit(describe_or(sys.argv, lambda: xa.serve(xa.decode(sys.argv[2]),
                                                compute)))
