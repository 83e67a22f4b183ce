"""Decodes the scan road's BMP files with a reader of its own (the struct module: file and
info headers, colour table, bottom-up padded rows) and compares every pixel with the colours
the page must show, which the dump program wrote as binary PPM files. Also checks 300 dpi as
11811 pixels per metre, zero row padding and the table polarity of gray and reversed gray."""
import os
import struct
import subprocess
import sys
import tempfile


def read_ppm(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    w, h = map(int, parts[1].split())
    return w, h, parts[3]


def decode_bmp(path):
    data = open(path, "rb").read()
    assert data[:2] == b"BM", "signature"
    size, reserved, offset = struct.unpack_from("<III", data, 2)
    assert size == len(data), f"file size {size} != {len(data)}"
    assert reserved == 0
    (hsize, w, h, planes, bpp, comp, isize, xppm, yppm, used, important) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    assert hsize == 40 and planes == 1 and comp == 0 and important == 0
    assert h > 0, "bottom-up"
    assert xppm == 11811 and yppm == 11811, f"resolution {xppm} x {yppm}"
    row = ((bpp * w + 31) // 32) * 4
    assert isize == row * h and offset == 54 + 4 * used and offset + isize == size
    table = [struct.unpack_from("<BBBB", data, 54 + 4 * i) for i in range(used)]
    assert all(e[3] == 0 for e in table)
    pixels = bytearray()
    used_bits = (bpp * w + 7) // 8
    for y in range(h):
        start = offset + (h - 1 - y) * row
        line = data[start:start + row]
        assert all(b == 0 for b in line[used_bits:]), f"padding of row {y}"
        for x in range(w):
            if bpp == 24:
                b, g, r = line[3 * x:3 * x + 3]
                pixels += bytes((r, g, b))
                continue
            if bpp == 8:
                index = line[x]
            elif bpp == 4:
                index = (line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15
            else:
                index = (line[x // 8] >> (7 - x % 8)) & 1
            b, g, r, _ = table[index]
            pixels += bytes((r, g, b))
    return w, h, bpp, table, bytes(pixels)


def main():
    folder = tempfile.mkdtemp(prefix="scanroad")
    out = subprocess.run([sys.argv[1], folder], capture_output=True, text=True)
    print(out.stdout, out.stderr)
    if out.returncode != 0:
        sys.exit(1)
    expected_tables = {"bw_reversed": [(255, 255, 255, 0), (0, 0, 0, 0)], "bw_to_gray": [(0, 0, 0, 0), (255, 255, 255, 0)],
                       "gray8_reversed": [(255 - i,) * 3 + (0,) for i in range(256)],
                       "gray8": [(i,) * 3 + (0,) for i in range(256)]}
    bad = 0
    for name in sorted(n[:-4] for n in os.listdir(folder) if n.endswith(".bmp")):
        w, h, bpp, table, pixels = decode_bmp(os.path.join(folder, name + ".bmp"))
        ew, eh, want = read_ppm(os.path.join(folder, name + ".ppm"))
        ok = (w, h) == (ew, eh) and pixels == want
        if name in expected_tables:
            ok = ok and table == expected_tables[name]
        # file(1) is a second, outside reader of the headers.
        if os.path.exists("/usr/bin/file"):
            desc = subprocess.run(["/usr/bin/file", "-b", os.path.join(folder, name + ".bmp")],
                                  capture_output=True, text=True).stdout
            ok = ok and f"PC bitmap, Windows 3.x format, {w} x {h} x {bpp}" in desc and "11811 x 11811 px/m" in desc
        print(f"{name}: {w}x{h} {bpp} bpp {'identical' if ok else 'DIFFERENT'}")
        bad += not ok
        os.remove(os.path.join(folder, name + ".bmp"))
        os.remove(os.path.join(folder, name + ".ppm"))
    os.rmdir(folder)
    sys.exit(1 if bad else 0)


main()
