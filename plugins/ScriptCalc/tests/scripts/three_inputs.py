import sys
from fxcommon import xa, centre
sys.exit(xa.run({"Inputs": ["a", "b", "c"], "Output": ["x", "y"],
                 "Par_1": {"Name": "p", "Value": 1}}, centre))
