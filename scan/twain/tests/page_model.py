# The test's model of a transferred page, written from the rules and sharing nothing with the
# source: pixel (i, j) of a frame from the chart's corner at r dpi is the 600 dpi chart at
# (i * 600 // r, j * 600 // r), white past its edge; matched when asked by pil's ImageCms between
# the scanner's profile and sRGB (perceptual); each sample through the image filter's scan
# highlight table (0 to 195 kept, then the table's steps, white from 235); the negative
# 255 - v; then rotation 1 (90 degrees clockwise), the mirror and the flip.
#   /usr/bin/python3 page_model.py CHART SCANNER.icm SRGB.icm [BMP R W H MATCH ROT INV FLIP NEG]...
# Prints, per page, the largest difference from the bitmap pil reads, or why none can be taken.
# CHART is a PNG, or FILE.rgb:W:H for W x H tight red-first pixels; CHART@X lays the sheet X
# columns (600 dpi) from the frame's left edge, white before it, as the feeder centres a sheet.
#   /usr/bin/python3 page_model.py sample CHART R W H OUT.rgb
# writes the frame as sampled, before any processing, as tight red-first pixels.
#   /usr/bin/python3 page_model.py paper OUT.png
# writes a person's paper: A4 at 600 dpi of blocks 16 pixels square in colours whose channels
# are at most 190 or white (which the highlight table leaves), so any resizing of it by a whole
# factor up to 16 is its sampling.
import sys

import numpy
from PIL import Image, ImageCms

TOP = [197, 198, 199, 200, 201, 203, 204, 205, 206, 208, 209, 210, 212, 213, 215, 216, 217, 219, 220, 222, 223,
       225, 226, 228, 229, 231, 232, 234, 236, 237, 239, 241, 242, 244, 246, 248, 250, 251, 253]


def load(name):
    left = 0
    if '@' in name:
        name, left = name.rsplit('@', 1)
        left = int(left)
    if '.rgb:' in name:
        path, w, h = name.rsplit(':', 2)
        sheet = numpy.fromfile(path, numpy.uint8).reshape(int(h), int(w), 3)
    else:
        sheet = numpy.asarray(Image.open(name).convert('RGB'))
    if left:
        white = numpy.full((sheet.shape[0], left, 3), 255, numpy.uint8)
        sheet = numpy.concatenate([white, sheet], axis=1)
    return sheet


def sample(chart, r, w, h):
    xs = numpy.arange(w) * 600 // r
    ys = numpy.arange(h) * 600 // r
    pad = numpy.full((max(ys.max() + 1, chart.shape[0]), max(xs.max() + 1, chart.shape[1]), 3), 255, numpy.uint8)
    pad[:chart.shape[0], :chart.shape[1]] = chart
    return pad[ys][:, xs]


def paper(out):
    rng = numpy.random.default_rng(127)
    levels = numpy.array([0, 40, 90, 140, 190, 255], numpy.uint8)
    blocks = levels[rng.integers(0, len(levels), (7016 // 16 + 1, 4960 // 16, 3))]
    Image.fromarray(numpy.repeat(numpy.repeat(blocks, 16, axis=0), 16, axis=1)[:7016]).save(out)


def main(argv):
    if argv[1] == 'paper':
        paper(argv[2])
        return
    if argv[1] == 'sample':
        sample(load(argv[2]), *map(int, argv[3:6])).tofile(argv[6])
        return
    highlight = numpy.arange(256)
    highlight[196:196 + len(TOP)] = TOP
    highlight[196 + len(TOP):] = 255
    chart = load(argv[1])
    for k in range(4, len(argv), 9):
        bmp, r, w, h, match, rot, inv, flip, neg = argv[k], *map(int, argv[k + 1:k + 9])
        s = sample(chart, r, w, h)
        if match:
            s = numpy.asarray(ImageCms.profileToProfile(Image.fromarray(s), argv[2], argv[3], renderingIntent=0))
        s = highlight[s]
        if neg:
            s = 255 - s
        if rot:
            s = numpy.rot90(s, -1)
        if inv:
            s = s[:, ::-1]
        if flip:
            s = s[::-1]
        got = numpy.asarray(Image.open(bmp).convert('RGB')).astype(int)
        print('size %s %s' % (got.shape, s.shape) if got.shape != s.shape else int(abs(got - s).max()))


main(sys.argv)
