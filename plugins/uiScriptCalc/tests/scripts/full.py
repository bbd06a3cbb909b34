"""Every kind of row: two inputs, two outputs, a "Same" step-out and a
sample window with minimums, extra parameters of each type (and one of an
unknown type), a selection, two numbered parameters and a help link."""
import sys
import edfx

DESC = {
    "Inputs": ["A", "B"],
    "Output": ["Sum", "Centre"],
    "StepOut": {"Value": [1, 1], "Minimum": [1, 1], "Same": True},
    "ZSampMargin": {"Value": [-3, 4], "Minimum": [-2, 2]},
    "Select": {"Name": "Mode", "Values": ["Plain", "Squared", "Rooted"],
               "Selection": 1},
    "Par_0": {"Name": "Scale", "Value": 2.0},
    "Par_2": {"Name": "Bias", "Value": -0.5},
    "Gain": {"Type": "Number", "Value": 1.5},
    "Method": {"Type": "Select", "Options": ["Fast", "Exact"],
               "Value": "Exact"},
    "Table": {"Type": "File", "Value": "tables/*.txt"},
    "Odd": {"Type": "Colour", "Value": "red"},
    "Help": "https://example.org/orvpy/full",
}

if __name__ == "__main__":
    sys.exit(edfx.run(DESC))
