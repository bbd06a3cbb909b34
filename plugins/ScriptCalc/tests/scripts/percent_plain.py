import sys
sys.stdout.write('{"Input": "x", "Help": "https://a.example/a%20b"}\n')
