#!/usr/bin/python3
"""Outside checks of Pagefolio data, sharing no code with the writer.

  pfl_check.py lzh DIR NAME...   each NAME.raw / NAME.lh4 pair in DIR: wraps the stream as a
                                 level-0 LZH member (-lh4-, sizes, CRC-16 of the input), lets
                                 lhasa's `lha` test and extract it, compares the bytes and the
                                 check word NAME.chk (hex) with the XOR of the stream's words.
Prints "ok" on success, else one line per fault.
"""
import os
import struct
import subprocess
import sys


def crc16(data):
    # The archiver's CRC-16: polynomial 0x8005 reflected (0xA001), initial value 0.
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
        table.append(c)
    crc = 0
    for b in data:
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc


def lzh_member(name, original, packed, method=b"-lh4-"):
    fname = name.encode()
    body = method + struct.pack("<IIIBBB", len(packed), len(original), 0x00210000, 0x20, 0, len(fname))
    body += fname + struct.pack("<H", crc16(original))
    return bytes([len(body), sum(body) & 0xFF]) + body + packed


def check_word(stream):
    x = 0
    for i in range(0, len(stream) - len(stream) % 4, 4):
        x ^= struct.unpack_from("<I", stream, i)[0]
    return x


def lha_roundtrip(work, name, original, packed):
    """Faults found by lhasa for one stream (empty list when it decodes to original)."""
    faults = []
    archive = os.path.join(work, name + ".lzh")
    with open(archive, "wb") as f:
        f.write(lzh_member(name + ".bin", original, packed) + b"\0")
    t = subprocess.run(["lha", "t", archive], capture_output=True, text=True)
    if t.returncode != 0 or "Failed" in t.stdout + t.stderr or "CRC" in t.stderr:
        faults.append("%s: lha t: %s %s" % (name, t.stdout.strip(), t.stderr.strip()))
    out = os.path.join(work, name + ".x")
    os.makedirs(out, exist_ok=True)
    x = subprocess.run(["lha", "xfqw=" + out, archive], capture_output=True, text=True)
    path = os.path.join(out, name + ".bin")
    if x.returncode != 0 or not os.path.exists(path):
        faults.append("%s: lha x failed: %s %s" % (name, x.stdout.strip(), x.stderr.strip()))
    else:
        with open(path, "rb") as f:
            got = f.read()
        if got != original:
            at = next((i for i in range(min(len(got), len(original))) if got[i] != original[i]), min(len(got), len(original)))
            faults.append("%s: extracted %d bytes, want %d, first difference at %d" % (name, len(got), len(original), at))
    return faults


def cmd_lzh(work, names):
    faults = []
    for name in names:
        with open(os.path.join(work, name + ".raw"), "rb") as f:
            original = f.read()
        with open(os.path.join(work, name + ".lh4"), "rb") as f:
            packed = f.read()
        faults += lha_roundtrip(work, name, original, packed)
        chk = os.path.join(work, name + ".chk")
        if os.path.exists(chk):
            with open(chk) as f:
                want = int(f.read().strip(), 16)
            if want != check_word(packed):
                faults.append("%s: check word %08x, stream's words give %08x" % (name, want, check_word(packed)))
    return faults


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    if sys.argv[1] == "lzh":
        faults = cmd_lzh(sys.argv[2], sys.argv[3:])
    else:
        print("unknown command " + sys.argv[1])
        return 2
    print("\n".join(faults) if faults else "ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
