"""Neither "Input" nor "Inputs": the attribute still has one input."""
import sys
import edfx

DESC = {
    "Output": ["Only"],
    "Par_1": {"Name": "Level", "Value": 3.0},
}

if __name__ == "__main__":
    sys.exit(edfx.run(DESC))
