#!/usr/bin/python3
"""Prints the content fingerprint of each file named on the command line,
computed independently of the program: MD5 (upper-case hex) of the whole file
up to 30000 bytes, else of the 10000 bytes from the 1-based positions 1,
round(n / 2 - 5000) (halves to even, as Python rounds) and n - 10000."""
import hashlib
import sys

for path in sys.argv[1:]:
    data = open(path, "rb").read()
    n = len(data)
    if n <= 30000:
        sample = data
    else:
        p = round(n / 2 - 5000)
        sample = data[0:10000] + data[p - 1:p - 1 + 10000] + data[n - 10001:n - 1]
    print(hashlib.md5(sample).hexdigest().upper())
