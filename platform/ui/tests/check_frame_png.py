"""Checks the frame and caption of a top-level window's picture with PIL.

The manifest (JSON) gives the pictures ("images", all of one window), its size, the client's
rectangle there (where ClientToScreen of (0, 0) puts it), the parts WM_NCHITTEST answers for
("caption", "close", "help": the bounding box of the points answered so), and the system colours
the frame is drawn in ("colours": [r, g, b] by name). Prints "ok" when every check holds, else one
line a failure, and exits 1.
"""
import json
import sys

from PIL import Image


def main(path):
    m = json.load(open(path))
    problems = []
    c = {k: tuple(v) for k, v in m["colours"].items()}
    width, height = m["size"]
    cl, ct, cr, cb = m["client"]
    for image in m["images"]:
        im = Image.open(image).convert("RGB")
        if im.size != (width, height):
            problems.append(f"{image}: {im.size[0]} x {im.size[1]}, not {width} x {height}")
            continue
        px = im.load()
        say = lambda text: problems.append(f"{image}: {text}")
        # The frame's outermost edge along all four sides: light above and left, dark below and right.
        for name, points, colour in (
            ("top", [(x, 0) for x in range(1, width - 1)], c["light"]),
            ("left", [(0, y) for y in range(1, height - 1)], c["light"]),
            ("bottom", [(x, height - 1) for x in range(1, width)], c["dark"]),
            ("right", [(width - 1, y) for y in range(1, height)], c["dark"]),
        ):
            wrong = sum(1 for p in points if px[p] != colour)
            if wrong:
                say(f"the frame's {name} side has {wrong} of {len(points)} pixels not {colour}")
        # The client is inside the frame and below the caption.
        if not (0 < cl < cr < width and 0 < ct < cb < height):
            say(f"the client {m['client']} is not inside the window")
        # The caption band: its colour, with the title's ink in it left of the boxes.
        left, top, right, bottom = m["caption"]
        if not (bottom <= ct and top >= 0 and left >= 0 and right <= width):
            say(f"the caption {m['caption']} is not above the client")
        band = [px[x, y] for y in range(top, bottom) for x in range(left, right)]
        share = sum(1 for p in band if p == c["caption"]) / max(1, len(band))
        if share < 0.6:
            say(f"only {share:.0%} of the caption is its colour")
        boxes = [m[k] for k in ("close", "help") if m.get(k)]
        title_end = min([b[0] for b in boxes] + [right])
        ink = [(x, y) for y in range(top, bottom) for x in range(left, right) if px[x, y] == c["title"]]
        if len(ink) < 20:
            say(f"the caption holds {len(ink)} pixels of the title's ink")
        if any(x >= title_end for x, y in ink if not any(b[0] <= x < b[2] and b[1] <= y < b[3] for b in boxes)):
            say("the title's ink runs past the boxes")
        if ink and min(x for x, _ in ink) >= title_end:
            say("the title is not left of the boxes")
        # Each box: a raised face with its glyph's ink, inside the caption.
        for key in ("close", "help"):
            box = m.get(key)
            if not box:
                continue
            bl, bt, br, bb = box
            if not (left <= bl < br <= right and top <= bt < bb <= bottom):
                say(f"the {key} box {box} is not in the caption")
                continue
            face = sum(1 for y in range(bt, bb) for x in range(bl, br) if px[x, y] == c["face"])
            glyph = sum(1 for y in range(bt + 2, bb - 2) for x in range(bl + 2, br - 2) if px[x, y] == c["glyph"])
            if face < (br - bl) * (bb - bt) // 3:
                say(f"the {key} box is not a button face")
            if glyph < 6:
                say(f"the {key} box has no glyph ({glyph} pixels)")
        # The client begins where the manifest says: the control at its origin starts there.
        if m.get("marker"):
            if px[cl, ct] == c["face"] or px[cl - 1, ct] != c["face"] or px[cl, ct - 1] != c["face"]:
                say(f"the control at the client's origin does not begin at ({cl}, {ct})")
    if problems:
        print("\n".join(problems))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
