import sys
from fxcommon import xa, DESC
sys.stdout.write(xa.encode(DESC))
sys.stderr.write("warning: the script had something to say\n")
