import sys
from fxcommon import xa, centre
sys.exit(xa.run({"Input": "Data", "Parallel": False}, centre))
