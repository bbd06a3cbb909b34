"""Reads its standard input before answering: it must see the end at once."""
import sys
from fxcommon import xa, DESC
if len(sys.argv) >= 2 and sys.argv[1] == "-g":
    sys.stdin.read()
    sys.stdout.write(xa.encode(DESC))
