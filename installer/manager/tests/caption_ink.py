"""Reads a screen's picture with owner-drawn buttons: the caption's ink box in each button
(pixels well darker than the button face inside the frame's inner rectangle), how far the
pressed one's lies from the plain one's, and each caption's colour by its darkest pixel.
Arguments: the picture, then left,top,right,bottom of the plain, pressed and disabled buttons."""
import sys

from PIL import Image


def ink(image, place):
    left, top, right, bottom = (int(v) for v in place.split(","))
    box, darkest = None, 255
    for y in range(top + 6, bottom - 6):
        for x in range(left + 6, right - 6):
            level = max(image.getpixel((x, y)))
            if level < 176:
                darkest = min(darkest, level)
                box = (x - left, y - top) if box is None else (min(box[0], x - left), min(box[1], y - top))
    if box is None:
        sys.exit("no caption in the button at " + place)
    return box, "black" if darkest < 64 else "grey" if darkest < 150 else "faint"


image = Image.open(sys.argv[1]).convert("RGB")
plain, pressed, disabled = (ink(image, p) for p in sys.argv[2:5])
print("offset %d %d" % (pressed[0][0] - plain[0][0], pressed[0][1] - plain[0][1]))
for name, found in zip(("plain", "pressed", "disabled"), (plain, pressed, disabled)):
    print(name, found[1])
