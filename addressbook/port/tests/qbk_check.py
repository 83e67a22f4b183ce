#!/usr/bin/python3
"""Reads an address book backup (.qbk) as an outside reader sharing nothing with its writer.

The prologue up to the download-language line, the 64-byte header by struct (identifier,
version, data length, both sums, encoding), the data deciphered with python3-cryptography's
Blowfish in ECB mode under the key given in hexadecimal, the data head, the packets split by
their lengths and the records of each packet read back. Prints one line per fact; a broken
rule ends it with "bad: ..." and status 1.

Usage: qbk_check.py FILE KEYHEX
"""
import struct
import sys
import warnings

warnings.filterwarnings("ignore")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

UEL = b"\x1b%-12345X"
# Wire record sizes of the item types; a group's size grows with the entries of its packet.
ENTRY = {0: 102, 3: 88, 2: 370, 5: 52, 6: 202}
GROUP_OF = {1: 0, 4: 3}
NAMES = {0: "email", 1: "email-group", 2: "server", 3: "fax", 4: "fax-group", 5: "subject", 6: "body"}


def bad(why):
    print("bad:", why)
    sys.exit(1)


def text(field):
    return field.split(b"\0", 1)[0].decode("utf-8")


def records(packet):
    items = struct.unpack(">H", packet[:2])[0]
    pos, counts, out = 10, {}, []
    for _ in range(items):
        kind, typ, _first, count = struct.unpack(">BBHH", packet[pos:pos + 6])
        pos += 6
        if kind == 2:
            pos += 2 * count
            out.append(f"delete {NAMES[typ]} {count}")
            continue
        counts[typ] = count
        size = ENTRY[typ] if typ in ENTRY else 38 + 2 * counts.get(GROUP_OF[typ], 0)
        for i in range(count):
            r = packet[pos + i * size:pos + (i + 1) * size]
            if typ == 3:
                out.append(f"fax {struct.unpack('>H', r[:2])[0]} {text(r[2:35])} {text(r[36:87])}")
            elif typ == 4:
                members = struct.unpack(">H", r[36:38])[0]
                ids = struct.unpack(f">{members}H", r[38:38 + 2 * members])
                out.append(f"fax-group {struct.unpack('>H', r[:2])[0]} {text(r[2:35])} {list(ids)}")
            elif typ in (5, 6):
                out.append(f"{NAMES[typ]} {text(r)}")
            else:
                out.append(f"{NAMES[typ]} {struct.unpack('>H', r[:2])[0]}")
        pos += size * count
        if pos > len(packet):
            bad("a packet runs past its length")
    return out


def main(path, keyhex):
    with open(path, "rb") as f:
        b = f.read()
    if not b.startswith(UEL) or not b.endswith(UEL):
        bad("no universal exit at both ends")
    pos, stamps = 9, []
    while True:
        end = b.index(b"\n", pos)
        line = b[pos:end + 1]
        pos = end + 1
        if not line.startswith(b"@") or not line.endswith(b"\r\n"):
            bad(f"prologue line {line!r}")
        if line.startswith(b"@PJL COMMENT"):
            stamps.append(line.rstrip(b"\r\n").rsplit(b"=", 1)[1].decode())
        if line.startswith(b"@PJL ENTER LANGUAGE=DOWNLOAD"):
            break
    header = b[pos:pos + 64]
    ident, build, version, _r1, _r2, length, dsum, _r3, encoding, hsum = struct.unpack(">16s16sIIIIIIII", header)
    if hsum != sum(struct.unpack(">15I", header[:60])) % 2**32:
        bad("header sum")
    data = b[pos + 64:pos + 64 + length]
    if dsum != sum(struct.unpack(f">{length // 4}I", data)) % 2**32:
        bad("data sum")
    if pos + 64 + length + 9 != len(b):
        bad("bytes between the data and the closing exit")
    print(f"identifier {ident.rstrip(bytes(1)).decode()} version 0x{version:08x} encoding {encoding}")
    print(f"stamps {' '.join(stamps)} build {build.rstrip(bytes(1)).decode()}")
    if encoding == 2:
        d = Cipher(algorithms.Blowfish(bytes.fromhex(keyhex)), modes.ECB()).decryptor()
        data = d.update(data) + d.finalize()
    dversion, offset, count, _ = struct.unpack(">IIII", data[:16])
    lengths = struct.unpack(f">{count}I", data[16:16 + 4 * count])
    print(f"data {length} version {dversion} offset {offset} lengths {','.join(map(str, lengths))}")
    at = offset
    for n in lengths:
        for r in records(data[at:at + n]):
            print(r)
        at += n
    padding = data[at:]
    print(f"padding {len(padding)} {'zero' if not any(padding) else 'not zero'}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
