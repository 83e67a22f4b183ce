#!/usr/bin/env python3
"""An independent model of the standard security handler (PDF 1.6 reference, algorithms 3.1
to 3.5) for the encryption layer's tests.

Reads a JSON list of requests on standard input and writes one line of hex fields per request:
  {"op": "standard", "R": 2|3|4, "n": 5|16, "user": text, "owner": text, "P": int, "id": hex}
      -> "O U key"
  {"op": "decrypt", "key": hex, "obj": int, "gen": int, "aes": bool, "data": hex}
      -> "plain"     (object key of algorithm 3.1/3.1a, then RC4 or AES-128-CBC)
"""
import hashlib
import json
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

try:
    from cryptography.hazmat.decrepit.ciphers.algorithms import ARC4
except ImportError:  # releases before 43 keep it among the others
    from cryptography.hazmat.primitives.ciphers.algorithms import ARC4

PAD = bytes.fromhex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A")


def rc4(key, data):
    return Cipher(ARC4(key), mode=None).encryptor().update(data)


def padded(password):
    return (password.encode("latin-1")[:32] + PAD)[:32]


def standard(r, n, user, owner, p, file_id):
    # Algorithm 3.3: O
    h = hashlib.md5(padded(owner or user)).digest()
    if r >= 3:
        for _ in range(50):
            h = hashlib.md5(h).digest()
    okey = h[:n]
    o = rc4(okey, padded(user))
    if r >= 3:
        for i in range(1, 20):
            o = rc4(bytes(b ^ i for b in okey), o)
    # Algorithm 3.2: the document key
    h = hashlib.md5(padded(user) + o + (p & 0xFFFFFFFF).to_bytes(4, "little") + file_id).digest()
    if r >= 3:
        for _ in range(50):
            h = hashlib.md5(h[:n]).digest()
    key = h[:n]
    # Algorithms 3.4 and 3.5: U
    if r == 2:
        u = rc4(key, PAD)
    else:
        u = rc4(key, hashlib.md5(PAD + file_id).digest())
        for i in range(1, 20):
            u = rc4(bytes(b ^ i for b in key), u)
        u = u + bytes(16)
    return " ".join([o.hex(), u.hex(), key.hex()])


def decrypt(key, obj, gen, aes, data):
    m = key + obj.to_bytes(4, "little")[:3] + gen.to_bytes(4, "little")[:2]
    if aes:
        m += b"sAlT"
    okey = hashlib.md5(m).digest()[: min(len(key) + 5, 16)]
    if not aes:
        return rc4(okey, data)
    d = Cipher(algorithms.AES(okey), modes.CBC(data[:16])).decryptor()
    plain = d.update(data[16:]) + d.finalize()
    u = padding.PKCS7(128).unpadder()
    return u.update(plain) + u.finalize()


def main():
    for q in json.load(sys.stdin):
        if q["op"] == "standard":
            print(standard(q["R"], q["n"], q["user"], q["owner"], q["P"], bytes.fromhex(q["id"])))
        else:
            print(decrypt(bytes.fromhex(q["key"]), q["obj"], q["gen"], q["aes"], bytes.fromhex(q["data"])).hex())


if __name__ == "__main__":
    main()
