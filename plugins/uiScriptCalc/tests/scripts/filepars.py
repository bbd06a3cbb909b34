"""File extra parameters: relative, wildcard, absolute and one leaving the
data folder."""
import sys
import edfx

DESC = {
    "Input": "Data",
    "Relative": {"Type": "File", "Value": "tables/t1.txt"},
    "Wildcard": {"Type": "File", "Value": "tables/*.tbl"},
    "Absolute": {"Type": "File", "Value": "/etc/hostname"},
    "Outside": {"Type": "File", "Value": "../../x.txt"},
}

if __name__ == "__main__":
    sys.exit(edfx.run(DESC))
