#!/usr/bin/python3
"""Writes the launcher's artwork: the background (200 x 102), the two picture buttons in their
idle, normal and pressed looks (70 x 48 each, 24-bit bitmaps), the program's icon (32 x 32) and
the About box's logo (118 x 33), 32-bit icons with their masks.

Usage: make_artwork.py FOLDER. The files are checked in beside this script; run it again only to
change a picture.
"""
import os
import struct
import sys

from PIL import Image, ImageDraw

INK = (30, 30, 40)
WHITE = (255, 255, 255)


def write_bitmap(img, path):
    img = img.convert("RGB")
    w, h = img.size
    pixels = img.load()
    stride = (w * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in reversed(range(h)):
        row = bytearray()
        for x in range(w):
            r, g, b = pixels[x, y]
            row += bytes((b, g, r))
        rows += row + b"\0" * (stride - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 14 + len(header)))
        f.write(header + rows)


def icon_image(img):
    w, h = img.size
    pixels = img.load()
    colour = bytearray()
    mask_row = (w + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(h)):
        bits = bytearray(mask_row)
        for x in range(w):
            r, g, b, a = pixels[x, y]
            colour += bytes((b, g, r, 255) if a else (0, 0, 0, 0))
            if not a:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def write_icon(img, path):
    image = icon_image(img)
    w, h = img.size
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1))
        f.write(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(image), 22))
        f.write(image)


def background():
    img = Image.new("RGB", (200, 102))
    d = ImageDraw.Draw(img)
    for y in range(102):
        # A dark blue ground, lighter to the bottom, on which the white labels read.
        d.line([0, y, 199, y], fill=(20, 40 + y // 3, 90 + y // 2))
    d.line([100, 8, 100, 94], fill=(70, 100, 160))
    return img


def book(d, dx, dy):
    d.rectangle([dx + 22, dy + 8, dx + 48, dy + 40], fill=(200, 60, 50), outline=INK)
    d.rectangle([dx + 25, dy + 11, dx + 45, dy + 37], fill=(240, 235, 220), outline=INK)
    for y in (17, 23, 29):
        d.line([dx + 28, dy + y, dx + 42, dy + y], fill=INK)


def scanner(d, dx, dy):
    d.rectangle([dx + 12, dy + 20, dx + 58, dy + 38], fill=(190, 195, 205), outline=INK)
    d.polygon([(dx + 12, dy + 20), (dx + 20, dy + 10), (dx + 50, dy + 10), (dx + 58, dy + 20)],
              fill=(120, 170, 220), outline=INK)
    d.rectangle([dx + 46, dy + 28, dx + 52, dy + 32], fill=(60, 200, 80))


def button(draw_picture, look):
    grounds = {"idle": (40, 70, 120), "normal": (80, 120, 190), "pressed": (30, 50, 90)}
    img = Image.new("RGB", (70, 48), grounds[look])
    d = ImageDraw.Draw(img)
    shift = 1 if look == "pressed" else 0
    draw_picture(d, shift, shift)
    if look != "idle":
        light, dark = ((20, 30, 60), (200, 220, 255)) if look == "pressed" else ((200, 220, 255), (20, 30, 60))
        d.line([0, 0, 69, 0], fill=light)
        d.line([0, 0, 0, 47], fill=light)
        d.line([0, 47, 69, 47], fill=dark)
        d.line([69, 0, 69, 47], fill=dark)
    return img


def program_icon():
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, 30, 30], 5, fill=(40, 70, 120, 255), outline=INK + (255,))
    d.polygon([(9, 8), (25, 16), (9, 24)], fill=WHITE + (255,))
    return img


def logo():
    img = Image.new("RGBA", (118, 33), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 4, 24, 28], fill=(40, 70, 120, 255))
    d.polygon([(5, 9), (20, 16), (5, 23)], fill=WHITE + (255,))
    for i, x in enumerate(range(30, 114, 12)):
        d.rectangle([x, 10, x + 8, 22], fill=(40 + 20 * i, 70, 120, 255))
    return img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_bitmap(background(), os.path.join(out, "background.bmp"))
    for name, picture in (("book", book), ("scan", scanner)):
        for look in ("idle", "normal", "pressed"):
            write_bitmap(button(picture, look), os.path.join(out, f"{name}_{look}.bmp"))
    write_icon(program_icon(), os.path.join(out, "launcher.ico"))
    write_icon(logo(), os.path.join(out, "logo.ico"))


if __name__ == "__main__":
    main()
