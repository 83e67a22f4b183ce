#!/usr/bin/python3
"""Checks a stamp preview with PIL, a reader that shares nothing with the painter.

    check_stamp_preview.py BLANK STAMPED SIZE LEFT TOP RIGHT BOTTOM

BLANK and STAMPED are SIZE x SIZE pictures as 24-bit rows (top first, padded to 4 bytes) of the
preview without and with the stamp; the page is LEFT, TOP, RIGHT, BOTTOM (right and bottom
outside). The stamp must change pixels inside the page and none outside it, and its ink must
lie along the rotated direction (its columns and rows both spread). Prints "ok" or what failed.
"""
import sys

from PIL import Image, ImageChops


def load(path, size):
    stride = (size * 3 + 3) // 4 * 4
    with open(path, 'rb') as f:
        data = f.read()
    rows = b''.join(data[y * stride:y * stride + size * 3] for y in range(size))
    return Image.frombytes('RGB', (size, size), rows, 'raw', 'BGR')


def main(blank, stamped, size, left, top, right, bottom):
    size, left, top, right, bottom = map(int, (size, left, top, right, bottom))
    a, b = load(blank, size), load(stamped, size)
    diff = ImageChops.difference(a, b).convert('L').point(lambda v: 255 if v else 0)
    problems = []
    box = diff.getbbox()
    if box is None:
        problems.append('no stamp pixel')
    else:
        if box[0] < left or box[1] < top or box[2] > right or box[3] > bottom:
            problems.append(f'stamp pixels at {box}, outside the page {(left, top, right, bottom)}')
        inside = diff.crop((left, top, right, bottom))
        # Rotated copies: every band of rows and every band of columns of the page holds ink.
        bands = 4
        for n in range(bands):
            w, h = right - left, bottom - top
            if inside.crop((n * w // bands, 0, (n + 1) * w // bands, h)).getbbox() is None:
                problems.append(f'no ink in column band {n}')
            if inside.crop((0, n * h // bands, w, (n + 1) * h // bands)).getbbox() is None:
                problems.append(f'no ink in row band {n}')
    print('\n'.join(problems) if problems else 'ok')
    return 1 if problems else 0


if __name__ == '__main__':
    if len(sys.argv) != 8:
        sys.exit('usage: check_stamp_preview.py BLANK STAMPED SIZE LEFT TOP RIGHT BOTTOM')
    sys.exit(main(*sys.argv[1:]))
