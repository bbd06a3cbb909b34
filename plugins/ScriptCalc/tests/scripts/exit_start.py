import sys
from fxcommon import describe_or
sys.exit(describe_or(sys.argv, lambda: 4))
