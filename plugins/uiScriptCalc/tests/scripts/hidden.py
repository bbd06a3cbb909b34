"""A sample window and a step-out the user does not set."""
import sys
import edfx

DESC = {
    "Input": "Data",
    "ZSampMargin": {"Value": [-5, 6], "Hidden": True},
    "StepOut": {"Value": [2, 3], "Hidden": True},
}

if __name__ == "__main__":
    sys.exit(edfx.run(DESC))
