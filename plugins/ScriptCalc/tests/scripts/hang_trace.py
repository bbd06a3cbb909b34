"""Takes a trace and never answers."""
import struct
import sys
import time
from fxcommon import describe_or


def main():
    inp = sys.stdin.buffer
    ntr, nin = struct.unpack("<5i5f", inp.read(40))[:2]
    n = struct.unpack("<4i", inp.read(16))[0]
    inp.read(4 * n * ntr * nin)
    time.sleep(3600)
    return 0


sys.exit(describe_or(sys.argv, main))
