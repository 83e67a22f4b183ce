#!/usr/bin/python3
"""Writes the address book program's 32 x 32 artwork: the tree's node icons (32-bit icons with
their masks; the fax, e-mail and PC-fax icons keep the 16 x 16 images the lists show) and the
toolbar's button images (24-bit bitmaps on the mask colour magenta).

Usage: make_artwork.py FOLDER. The files are checked in beside this script; run it again only
to change a picture.
"""
import struct
import sys

from PIL import Image, ImageDraw

SIZE = 32
MASK = (255, 0, 255)
INK = (40, 40, 40)
WHITE = (255, 255, 255)
PAPER = (250, 250, 240)


def canvas():
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def printer(d, body=(90, 110, 160), paper=WHITE):
    d.rectangle([8, 3, 23, 12], fill=paper, outline=INK)
    d.rectangle([2, 11, 29, 23], fill=body, outline=INK)
    d.rectangle([7, 19, 24, 29], fill=paper, outline=INK)
    d.line([10, 23, 21, 23], fill=INK)
    d.line([10, 26, 18, 26], fill=INK)
    d.rectangle([24, 14, 26, 16], fill=(60, 200, 60))


def fax(d, body=(200, 120, 40)):
    d.rectangle([2, 12, 29, 28], fill=body, outline=INK)
    d.rectangle([5, 4, 13, 22], fill=(70, 70, 70), outline=INK)  # the handset
    d.rectangle([16, 3, 27, 12], fill=WHITE, outline=INK)
    for y in (16, 20, 24):
        for x in (17, 21, 25):
            d.rectangle([x, y, x + 2, y + 1], fill=WHITE)


def mail(d, body=(240, 220, 120)):
    d.rectangle([2, 7, 29, 25], fill=body, outline=INK)
    d.line([2, 7, 15, 18, 16, 18, 29, 7], fill=INK, width=2)


def server(d, body=(120, 150, 120)):
    d.rectangle([8, 2, 23, 29], fill=body, outline=INK)
    for y in (6, 11, 16):
        d.rectangle([11, y, 20, y + 2], fill=(40, 60, 40))
    d.rectangle([18, 23, 20, 25], fill=(60, 220, 60))


def computer(d, screen=(70, 140, 220)):
    d.rectangle([3, 3, 28, 21], fill=(200, 200, 200), outline=INK)
    d.rectangle([6, 6, 25, 18], fill=screen, outline=INK)
    d.rectangle([12, 22, 19, 25], fill=(160, 160, 160), outline=INK)
    d.rectangle([6, 26, 25, 29], fill=(200, 200, 200), outline=INK)


def books(d):
    d.rectangle([4, 4, 14, 28], fill=(180, 40, 40), outline=INK)
    d.rectangle([17, 4, 27, 28], fill=(40, 80, 180), outline=INK)
    d.line([6, 8, 12, 8], fill=WHITE)
    d.line([19, 8, 25, 8], fill=WHITE)


def greyed(img):
    """The picture of a node whose book is off: its colours faded to grey."""
    out = img.copy()
    px = out.load()
    for y in range(SIZE):
        for x in range(SIZE):
            r, g, b, a = px[x, y]
            v = (r * 30 + g * 59 + b * 11) // 100
            v = 128 + (v - 128) // 2 + 40
            px[x, y] = (min(v, 255), min(v, 255), min(v, 255), a)
    return out


def star(d):
    """The mark of a "new" command: a yellow star in the upper right corner."""
    pts = [(25, 0), (27, 5), (31, 5), (28, 8), (29, 13), (25, 10), (21, 13), (22, 8), (19, 5), (23, 5)]
    d.polygon(pts, fill=(255, 210, 0), outline=INK)


def drawn(*painters):
    img, d = canvas()
    for p in painters:
        p(d)
    return img


def icon_image(img):
    """One image of an icon file: its header, colours with alpha, and mask."""
    pixels = img.load()
    colour = bytearray()
    mask_row = (SIZE + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = bytearray(mask_row)
        for x in range(SIZE):
            r, g, b, a = pixels[x, y]
            a = 255 if a else 0
            colour += bytes((b, g, r, a) if a else (0, 0, 0, 0))
            if not a:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def small_images(path):
    """The images other than 32 x 32 of an icon file already there (the 16 x 16 of the lists)."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return []
    out = []
    for i in range(struct.unpack_from("<H", data, 4)[0]):
        w, h, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        if (w, h) != (SIZE, SIZE):
            out.append(((w, h, colours, planes, bits), data[offset:offset + size]))
    return out


def write_icon(img, path):
    images = small_images(path) + [((SIZE, SIZE, 0, 1, 32), icon_image(img))]
    offset = 6 + 16 * len(images)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)))
        for (w, h, colours, planes, bits), image in images:
            f.write(struct.pack("<BBBBHHII", w, h, colours, 0, planes, bits, len(image), offset))
            offset += len(image)
        for _, image in images:
            f.write(image)


def write_bitmap(img, path):
    pixels = img.load()
    stride = (SIZE * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in reversed(range(SIZE)):
        row = bytearray()
        for x in range(SIZE):
            r, g, b, a = pixels[x, y]
            r, g, b = (r, g, b) if a else MASK
            row += bytes((b, g, r))
        rows += row + b"\0" * (stride - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 14 + len(header)))
        f.write(header + rows)


def pencil(d):
    d.polygon([(6, 26), (8, 20), (22, 6), (26, 10), (12, 24)], fill=(240, 190, 60), outline=INK)
    d.polygon([(6, 26), (8, 20), (12, 24)], fill=(250, 220, 170), outline=INK)
    d.line([20, 8, 24, 12], fill=INK)


def floppy(d):
    d.rectangle([3, 3, 28, 28], fill=(40, 70, 150), outline=INK)
    d.rectangle([8, 3, 23, 12], fill=WHITE, outline=INK)
    d.rectangle([18, 5, 21, 10], fill=(40, 70, 150))
    d.rectangle([7, 17, 24, 28], fill=(220, 220, 220), outline=INK)


def pages(d):
    d.rectangle([3, 3, 18, 22], fill=PAPER, outline=INK)
    d.rectangle([12, 9, 28, 29], fill=PAPER, outline=INK)
    for y in (14, 18, 22):
        d.line([15, y, 25, y], fill=(90, 90, 90))


def clipboard(d):
    d.rectangle([4, 5, 22, 28], fill=(170, 120, 60), outline=INK)
    d.rectangle([9, 2, 17, 7], fill=(150, 150, 150), outline=INK)
    d.rectangle([13, 11, 28, 29], fill=PAPER, outline=INK)
    for y in (16, 20, 24):
        d.line([16, y, 25, y], fill=(90, 90, 90))


def cross(d):
    d.line([6, 6, 25, 25], fill=(200, 20, 20), width=5)
    d.line([25, 6, 6, 25], fill=(200, 20, 20), width=5)


def arrow(d, back):
    if back:
        d.arc([6, 8, 28, 28], 180, 360, fill=(30, 100, 200), width=4)
        d.polygon([(1, 17), (13, 17), (7, 24)], fill=(30, 100, 200))
    else:
        d.arc([3, 8, 25, 28], 180, 360, fill=(30, 100, 200), width=4)
        d.polygon([(18, 17), (30, 17), (24, 24)], fill=(30, 100, 200))


def magnifier(d):
    d.ellipse([3, 3, 21, 21], fill=(200, 230, 250), outline=INK, width=3)
    d.line([18, 18, 28, 28], fill=INK, width=5)


ICONS = {
    "cbk_books.ico": drawn(books),
    "cbk_printer.ico": drawn(printer),
    "entry_fax.ico": drawn(fax),
    "entry_email.ico": drawn(mail),
    "cbk_server.ico": drawn(server),
    "entry_pcfax.ico": drawn(computer),
}
ICONS.update({
    "cbk_printer_off.ico": greyed(ICONS["cbk_printer.ico"]),
    "cbk_fax_off.ico": greyed(ICONS["entry_fax.ico"]),
    "cbk_email_off.ico": greyed(ICONS["entry_email.ico"]),
    "cbk_server_off.ico": greyed(ICONS["cbk_server.ico"]),
})
BITMAPS = {
    "tb_new_printer.bmp": drawn(printer, star),
    "tb_new_pcfax.bmp": drawn(computer, star),
    "tb_edit.bmp": drawn(pencil),
    "tb_save_all.bmp": drawn(floppy),
    "tb_copy.bmp": drawn(pages),
    "tb_paste.bmp": drawn(clipboard),
    "tb_delete.bmp": drawn(cross),
    "tb_undo.bmp": drawn(lambda d: arrow(d, True)),
    "tb_redo.bmp": drawn(lambda d: arrow(d, False)),
    "tb_search.bmp": drawn(magnifier),
}


def main():
    folder = sys.argv[1]
    for name, img in ICONS.items():
        write_icon(img, f"{folder}/{name}")
    for name, img in BITMAPS.items():
        write_bitmap(img, f"{folder}/{name}")


if __name__ == "__main__":
    main()
