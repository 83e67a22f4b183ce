"""Writes the bitmap files of the loader's tests into a folder, with PIL's own reading of each
as RGB bytes beside it (<name>.rgb) and the bit count and header size the file has (<name>.txt).

Usage: bmp_cases.py FOLDER
"""
import struct
import subprocess
import sys
from pathlib import Path

from PIL import Image


def picture(width, height):
    im = Image.new("RGB", (width, height))
    for y in range(height):
        for x in range(width):
            im.putpixel((x, y), ((x * 53 + y * 7) % 256, (y * 41) % 256, (x * y * 13 + 90) % 256))
    return im


def bitfields(path, im, bits, masks, top_down):
    """A BI_BITFIELDS file with a 40-byte header, written here (PIL writes none)."""
    w, h = im.size
    stride = (w * bits + 31) // 32 * 4
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            r, g, b = im.getpixel((x, y))
            v = 0
            for channel, mask in zip((r, g, b), masks):
                shift = (mask & -mask).bit_length() - 1
                top = mask >> shift
                v |= (channel * top // 255) << shift
            row += struct.pack("<H" if bits == 16 else "<I", v)
        rows.append(bytes(row.ljust(stride, b"\0")))
    if not top_down:
        rows.reverse()
    data = b"".join(rows)
    off = 14 + 40 + 12
    header = struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, bits, 3, len(data), 3780, 3780, 0, 0)
    path.write_bytes(b"BM" + struct.pack("<IHHI", off + len(data), 0, 0, off) + header +
                     struct.pack("<III", *masks) + data)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    base = picture(7, 5)
    base.save(out / "base.png")
    files = {}
    # PIL's own BMP3 writer at 1, 8 and 24 bits.
    base.convert("1").save(out / "pil1.bmp")
    base.convert("P", palette=Image.ADAPTIVE, colors=200).save(out / "pil8.bmp")
    base.save(out / "pil24.bmp")
    # ImageMagick: the 12-byte header of BMP2, 4 bits, 32 bits.
    png = str(out / "base.png")
    subprocess.run(["convert", png, "bmp2:" + str(out / "im2.bmp")], check=True)
    subprocess.run(["convert", png, "-colors", "12", "-type", "Palette", "bmp3:" + str(out / "im4.bmp")], check=True)
    subprocess.run(["convert", png, "-alpha", "on", "bmp3:" + str(out / "im32.bmp")], check=True)
    # Bit fields of 5-5-5 and 8-8-8, one of them top-down.
    bitfields(out / "bf555.bmp", base, 16, (0x7C00, 0x03E0, 0x001F), False)
    bitfields(out / "bf32top.bmp", base, 32, (0xFF0000, 0x00FF00, 0x0000FF), True)
    for f in sorted(out.glob("*.bmp")):
        data = f.read_bytes()
        size = struct.unpack("<I", data[14:18])[0]
        bits = struct.unpack("<H", data[24:26] if size == 12 else data[28:30])[0]
        with Image.open(f) as im:
            f.with_suffix(".rgb").write_bytes(im.convert("RGB").tobytes())
        f.with_suffix(".txt").write_text(f"{bits} {size}\n")


if __name__ == "__main__":
    main()
