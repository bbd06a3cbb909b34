"""Writes one float too few, then exits."""
import struct
import sys
from fxcommon import describe_or


def main():
    inp = sys.stdin.buffer
    ntr, nin = struct.unpack("<5i5f", inp.read(40))[:2]
    n = struct.unpack("<4i", inp.read(16))[0]
    inp.read(4 * n * ntr * nin)
    sys.stdout.buffer.write(b"\0" * (4 * (n - 1)))
    sys.stdout.buffer.flush()
    return 0


sys.exit(describe_or(sys.argv, main))
