#!/usr/bin/python3
"""Reads, with PIL, where the second column of a list box row begins in a window's picture and
where a heading control's text begins, and says "ok" when the two lie within two pixels.
The row is the band [top, bottom) of the picture inside the list's place of the manifest; a
column is a run of dark pixels, and columns are apart by at least 8 light columns.
Usage: check_tab_column.py <manifest.json> <list id> <heading id> <top> <bottom>"""
import json
import sys

from PIL import Image


def dark_columns(image, left, right, top, bottom):
    pixels = image.load()
    return [x for x in range(left, right)
            if any(sum(pixels[x, y][:3]) < 384 for y in range(top, bottom))]


def runs(columns):
    starts = []
    last = None
    for x in columns:
        if last is None or x - last > 8:
            starts.append(x)
        last = x
    return starts


def main(manifest_path, list_id, heading_id, top, bottom):
    manifest = json.load(open(manifest_path, encoding="utf-8"))
    image = Image.open(manifest["image"]).convert("RGB")
    places = {c["id"]: c["rect"] for c in manifest["controls"]}
    lst, heading = places[int(list_id)], places[int(heading_id)]
    row = runs(dark_columns(image, lst[0] + 2, lst[2] - 2, int(top), int(bottom)))
    head = runs(dark_columns(image, heading[0], heading[2], heading[1], heading[3]))
    if len(row) < 2 or not head:
        print("columns: row %s, heading %s" % (row, head))
        return 1
    if abs(row[1] - head[0]) > 2:
        print("second column at %d, heading at %d" % (row[1], head[0]))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:6]))
