#!/usr/bin/python3
# Appends a cabinet to the package program: the cabinet, then its length and CRC-32 (eight bytes
# each, little-endian) and the mark the program looks for.
import sys
import zlib

program, cabinet, out = sys.argv[1:4]
with open(program, 'rb') as f:
    image = f.read()
with open(cabinet, 'rb') as f:
    cab = f.read()
trailer = len(cab).to_bytes(8, 'little') + zlib.crc32(cab).to_bytes(8, 'little') + b'M714ESFX'
with open(out + '.part', 'wb') as f:
    f.write(image + cab + trailer)
import os
os.chmod(out + '.part', 0o755)
os.replace(out + '.part', out)
