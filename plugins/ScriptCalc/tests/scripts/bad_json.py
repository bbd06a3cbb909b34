import sys
sys.stdout.write('{"Input": "Data", oops')
