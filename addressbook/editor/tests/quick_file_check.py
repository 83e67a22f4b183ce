#!/usr/bin/python3
"""Reads a quick-setting file as an outside reader: Blowfish in ECB mode under the key given in
hexadecimal, each 8-byte block's halves little-endian. Prints each block's deciphered head and
plaintext in hexadecimal, one block a line: "<head> <plaintext>"."""
import struct
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def swapped(data):
    # The file's halves are little-endian; the library reads them big-endian.
    return b"".join(struct.pack(">I", struct.unpack("<I", data[i:i + 4])[0]) for i in range(0, len(data), 4))


def main(path, keyhex):
    data = open(path, "rb").read()
    key = bytes.fromhex(keyhex)
    at = 0
    while at + 8 <= len(data):
        d = Cipher(algorithms.Blowfish(key), modes.ECB()).decryptor()
        head = swapped(d.update(swapped(data[at:at + 8])) + d.finalize())
        at += 8
        length = struct.unpack("<I", head[:4])[0]
        padded = (length + 7) // 8 * 8
        body = data[at:at + padded]
        if len(body) != padded:
            print("short block")
            return 1
        d = Cipher(algorithms.Blowfish(key), modes.ECB()).decryptor()
        plain = swapped(d.update(swapped(body)) + d.finalize()) if padded else b""
        at += padded
        print(head.hex(), plain[:length].hex())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
