"""One input and a symmetric sample window; its help text is not a web
address."""
import sys
import edfx

DESC = {
    "Input": "Data",
    "ZSampMargin": {"Value": [-4, 4], "Minimum": [-1, 1], "Symmetric": True},
    "Help": "file:///etc/passwd",
}

if __name__ == "__main__":
    sys.exit(edfx.run(DESC))
