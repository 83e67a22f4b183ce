#!/usr/bin/python3
"""Reads a PDF written by the tests with poppler-utils, qpdf and djpeg and compares it with the
source pages. argv: the PDF, then a JSON file listing the pages:
{"raw": path, "w": ., "h": ., "bits": 1|8, "samples": 1|3, "kind": "gray"|"rev"|"rgb"|"palette",
 "palette": path (768 bytes), "res": dpi, "rotation": deg, "lossy": bool, "enc": "ccitt"|"image"|"jpeg",
 "thumb": bool}
Prints one line per finding and "ALL OK" when there is none."""
import json, os, re, subprocess, sys, tempfile
import numpy as np
from PIL import Image

pdf, expected = sys.argv[1], json.load(open(sys.argv[2]))
bad = []
work = tempfile.mkdtemp(dir=os.path.dirname(pdf))


def run(*args):
    r = subprocess.run(args, capture_output=True)
    return r.returncode, r.stdout, r.stderr


def source_pixels(p):
    """The page as the reader should see it: gray (0 = black) or RGB, 8 bits per sample."""
    data = open(p["raw"], "rb").read()
    w, h = p["w"], p["h"]
    if p["bits"] == 1:
        stride = (w + 7) // 8
        bits = np.unpackbits(np.frombuffer(data, np.uint8).reshape(h, stride), axis=1)[:, :w]
        if p["kind"] == "rev":
            bits = 1 - bits
        return (bits * 255).astype(np.uint8)
    a = np.frombuffer(data, np.uint8)
    if p["kind"] == "palette":
        pal = np.frombuffer(open(p["palette"], "rb").read(), np.uint8).reshape(256, 3)
        return pal[a.reshape(h, w)]
    a = a.reshape(h, w, p["samples"]) if p["samples"] > 1 else a.reshape(h, w)
    return 255 - a if p["kind"] == "rev" else a


def psnr(a, b):
    mse = np.mean((a.astype(float) - b.astype(float)) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


code, out, err = run("qpdf", "--check", pdf)
text = (out + err).decode()
if code != 0 or "WARNING" in text.upper() or "No syntax or stream encoding errors found" not in text:
    bad.append("qpdf: " + text.strip().replace("\n", " | "))

code, out, err = run("pdfimages", "-list", pdf)
rows = [l.split() for l in out.decode().splitlines()[2:] if l.strip()]
if len(rows) != len(expected):
    bad.append("pdfimages -list: %d images for %d pages" % (len(rows), len(expected)))
for n, (p, r) in enumerate(zip(expected, rows), 1):
    if int(r[0]) != n or int(r[3]) != p["w"] or int(r[4]) != p["h"] or r[8] != p["enc"]:
        bad.append("page %d listed as %s" % (n, " ".join(r)))
    if int(r[12]) != p["res"] or int(r[13]) != p["res"]:
        bad.append("page %d resolution %s x %s" % (n, r[12], r[13]))

for n, p in enumerate(expected, 1):
    want = source_pixels(p)
    prefix = os.path.join(work, "img%d" % n)
    run("pdfimages", "-png", "-f", str(n), "-l", str(n), pdf, prefix)
    got = np.array(Image.open(prefix + "-000.png").convert("RGB" if want.ndim == 3 else "L"))
    if got.shape != want.shape:
        bad.append("page %d extracted %s, source %s" % (n, got.shape, want.shape))
    elif not p["lossy"] and not np.array_equal(got, want):
        bad.append("page %d extracted pixels differ" % n)
    elif p["lossy"] and psnr(got, want) < 30:
        bad.append("page %d extracted PSNR %.1f" % (n, psnr(got, want)))

    prefix = os.path.join(work, "page%d" % n)
    mode = ["-gray"] if want.ndim == 2 else []
    # At exactly the page's resolution poppler (22.12) renders an image that fills the page
    # one column off and blended with its neighbouring rows, however the anti-aliasing is set;
    # a hair under that resolution the page keeps its pixel count and every rendered pixel is
    # its source pixel.
    dpi = "%.4f" % (p["res"] * 0.9999)
    run("pdftoppm", "-r", dpi, "-aa", "no", "-aaVector", "no", *mode, "-f", str(n), "-l", str(n),
        "-singlefile", pdf, prefix)
    got = np.array(Image.open(prefix + (".pgm" if mode else ".ppm")))
    turned = np.rot90(want, -(p["rotation"] // 90))
    if got.shape != turned.shape:
        bad.append("page %d rendered %s, source %s" % (n, got.shape, turned.shape))
    elif p["lossy"] and psnr(got, turned) < 30:
        bad.append("page %d rendered PSNR %.1f" % (n, psnr(got, turned)))
    elif not p["lossy"] and not np.array_equal(got, turned):
        bad.append("page %d rendered pixels differ in %d places" % (n, int(np.sum(np.any(
            (got != turned).reshape(got.shape[0], got.shape[1], -1), axis=2)))))

# Thumbnails: the stream of each page's /Thumb decodes in djpeg at the size its dictionary says.
code, out, err = run("qpdf", "--show-pages", pdf)
page_objects = dict((int(a), int(b)) for a, b in re.findall(r"page (\d+): (\d+) 0 R", out.decode()))
for n, p in enumerate(expected, 1):
    page_obj = page_objects[n]
    code, out, err = run("qpdf", "--show-object=%d" % page_obj, pdf)
    m = re.search(r"/Thumb (\d+) 0 R", out.decode())
    if bool(m) != p["thumb"]:
        bad.append("page %d thumbnail %s" % (n, "present" if m else "missing"))
        continue
    if not m:
        continue
    code, out, err = run("qpdf", "--show-object=" + m.group(1), pdf)
    d = out.decode()
    tw, th = int(re.search(r"/Width (\d+)", d).group(1)), int(re.search(r"/Height (\d+)", d).group(1))
    code, raw, err = run("qpdf", "--show-object=" + m.group(1), "--raw-stream-data", pdf)
    jpg = os.path.join(work, "thumb%d.jpg" % n)
    open(jpg, "wb").write(raw)
    code, ppm, err = run("djpeg", "-pnm", jpg)
    size = ppm.split(b"\n")[1].split() if code == 0 else []
    if code != 0 or err or [int(x) for x in size] != [tw, th] or max(tw, th) != 105:
        bad.append("page %d thumbnail %dx%d decodes as %s %s" % (n, tw, th, size, err.decode().strip()))

print("\n".join(bad) if bad else "ALL OK")
