"""Writes the parameters it was started with to the file its "Dump"
parameter names, then passes the centre trace through."""
import json
import sys
from fxcommon import xa, centre

DESC = {"Input": "Data",
        "ZSampMargin": {"Value": [-3, 3], "Minimum": [-1, 1],
                        "Symmetric": True, "Hidden": False},
        "StepOut": {"Value": [2, 2], "Same": True},
        "Select": {"Name": "Kind", "Values": ["a", "b", "c"], "Selection": 2},
        "Par_2": {"Name": "Weight", "Value": 7.5},
        "Dump": {"Type": "File", "Value": ""},
        "Note": {"Type": "Select", "Options": ["x", "y"], "Value": "x"},
        "Gain": {"Type": "Number", "Value": 2}}

if len(sys.argv) >= 3 and sys.argv[1] == "-c":
    pars = xa.decode(sys.argv[2])
    with open(xa.value(pars, "Dump"), "w") as fh:
        json.dump(pars, fh)
sys.exit(xa.run(DESC, centre))
