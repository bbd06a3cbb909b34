import sys
sys.stdout.write("  \n")
