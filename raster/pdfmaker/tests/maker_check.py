#!/usr/bin/python3
"""Source images for the PDF maker's tests and an outside reading of the files it writes.

maker_check.py sources DIR
    Writes into DIR: gray.raw/gray.jpg (8-bit gray), rgb.raw/ycc.jpg (YCbCr JPEG), bw.raw (1 bit
    a row padded to bytes, 1 = black) with mh.bin (CCITT one-dimensional, rows begin with EOL) and
    mmr.bin (CCITT two-dimensional), each 400 x 300 pixels, coded by python3-pil.

maker_check.py check PDF JSON
    JSON lists the pages: {"images": [{"coded": path, "w": ., "h": ., "enc": "jpeg"|"ccitt",
    "ppi": ., and for a lossless image "raw": path, "kind": "bw"|"gray" to decode it to exactly}], "render": {"raw": path, "w", "h", "kind", "res",
    "psnr": bound or 0 for exact, "place": [x, y, page w, page h] when the image does not fill the page, or in place of "raw"
    "composite": {"bg": path, "bgKind": "gray"|"rgb"|"ycc", "masks": [{"raw", "x", "y", "w", "h", "color"}]}}}. Checks qpdf --check, pdfimages -list (encoding, size, ppi),
    pdfimages -all (the coded data byte for byte) and a pdftoppm render at the page resolution
    against the raw source (poppler smooths the edges of 1-bit images, so a bi-level page too is held
    to a PSNR bound, its decoded image to its source exactly). Prints one line per finding, then "ALL OK" when there is none.
"""
import io, json, os, subprocess, sys, tempfile
import numpy as np
from PIL import Image, ImageDraw

W, H = 400, 300


def make_sources(d):
    y, x = np.mgrid[0:H, 0:W]
    gray = (128 + 100 * np.sin(x / 37.0) * np.cos(y / 23.0)).astype(np.uint8)
    rgb = np.stack([gray, (x * 255 // W).astype(np.uint8), (y * 255 // H).astype(np.uint8)], axis=2)
    open(os.path.join(d, "gray.raw"), "wb").write(gray.tobytes())
    open(os.path.join(d, "rgb.raw"), "wb").write(rgb.tobytes())
    Image.fromarray(gray, "L").save(os.path.join(d, "gray.jpg"), quality=90)
    Image.fromarray(rgb, "RGB").save(os.path.join(d, "ycc.jpg"), quality=90)
    bw = Image.new("1", (W, H), 1)
    draw = ImageDraw.Draw(bw)
    for i in range(8):
        draw.rectangle((10 + 45 * i, 20 + 20 * i, 40 + 45 * i, 60 + 25 * i), fill=0)
    draw.text((20, 250), "PDF maker", fill=0)
    black = 1 - (np.array(bw, dtype=np.uint8))
    open(os.path.join(d, "bw.raw"), "wb").write(np.packbits(black, axis=1).tobytes())
    # libtiff codes a set bit as a black run; the page's black pixels are set bits here.
    coded = Image.fromarray(black * 255, "L").convert("1")
    for name, comp in (("mh.bin", "group3"), ("mmr.bin", "group4")):
        b = io.BytesIO()
        coded.save(b, "TIFF", compression=comp)
        t = Image.open(io.BytesIO(b.getvalue()))
        offsets, counts = t.tag_v2[273], t.tag_v2[279]
        assert len(offsets) == 1
        open(os.path.join(d, name), "wb").write(b.getvalue()[offsets[0]:offsets[0] + counts[0]])


def run(*args):
    r = subprocess.run(args, capture_output=True)
    return r.returncode, (r.stdout + r.stderr).decode(errors="replace")


def source_pixels(p):
    data = open(p["raw"], "rb").read()
    w, h = p["w"], p["h"]
    if p["kind"] == "bw":
        bits = np.unpackbits(np.frombuffer(data, np.uint8).reshape(h, (w + 7) // 8), axis=1)[:, :w]
        return ((1 - bits) * 255).astype(np.uint8)
    a = np.frombuffer(data, np.uint8)
    return a.reshape(h, w, 3) if p["kind"] == "rgb" else a.reshape(h, w)


def composite(c, w, h):
    """A page of a background (gray or YCbCr samples) with colours painted through masks (1 bit
    a row, 1 = paint), as RGB."""
    bg = np.frombuffer(open(c["bg"], "rb").read(), np.uint8)
    if c["bgKind"] == "gray":
        page = np.repeat(bg.reshape(h, w, 1), 3, axis=2)
    elif c["bgKind"] == "rgb":
        page = bg.reshape(h, w, 3)
    else:
        page = np.array(Image.fromarray(bg.reshape(h, w, 3), "YCbCr").convert("RGB"))
    page = page.copy()
    for m in c["masks"]:
        mw, mh = m["w"], m["h"]
        bits = np.unpackbits(np.frombuffer(open(m["raw"], "rb").read(), np.uint8).reshape(mh, (mw + 7) // 8), axis=1)[:, :mw]
        region = page[m["y"]:m["y"] + mh, m["x"]:m["x"] + mw]
        region[bits == 1] = m["color"]
    return page


def psnr(a, b):
    mse = np.mean((a.astype(float) - b.astype(float)) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def check(pdf, expected):
    bad = []
    work = tempfile.mkdtemp(dir=os.path.dirname(pdf))
    code, text = run("qpdf", "--check", pdf)
    if code != 0 or "WARNING" in text.upper() or "No syntax or stream encoding errors found" not in text:
        bad.append("qpdf: " + text.strip().replace("\n", " | "))
    # Pages without an "images" entry are only rendered.
    listed = all("images" in page for page in expected)
    images = [i for page in expected for i in page["images"]] if listed else []
    code, text = run("pdfimages", "-list", pdf)
    rows = [l.split() for l in text.splitlines()[2:] if l.strip()]
    if listed and len(rows) != len(images):
        bad.append("pdfimages -list: %d images, %d expected" % (len(rows), len(images)))
    for n, (i, r) in enumerate(zip(images, rows)):
        if int(r[3]) != i["w"] or int(r[4]) != i["h"] or r[8] != i["enc"]:
            bad.append("image %d listed as %s" % (n, " ".join(r)))
        if "ppi" in i and (int(r[12]) != i["ppi"] or int(r[13]) != i["ppi"]):
            bad.append("image %d at %s x %s ppi" % (n, r[12], r[13]))
    code, text = run("pdfimages", "-all", pdf, os.path.join(work, "im"))
    out = sorted(f for f in os.listdir(work) if f.startswith("im") and not f.endswith(".params"))
    for n, i in enumerate(images):
        if "coded" not in i:
            continue
        if n >= len(out):
            bad.append("image %d not extracted" % n)
            continue
        if open(os.path.join(work, out[n]), "rb").read() != open(i["coded"], "rb").read():
            bad.append("image %d (%s) differs from its coded input" % (n, out[n]))
    # A losslessly coded image decodes to its source exactly.
    run("pdfimages", "-png", pdf, os.path.join(work, "px"))
    for n, i in enumerate(images):
        if "raw" not in i:
            continue
        try:
            got = np.array(Image.open(os.path.join(work, "px-%03d.png" % n)).convert("L"))
        except OSError:
            bad.append("image %d not decoded" % n)
            continue
        if not np.array_equal(got, source_pixels(i)):
            bad.append("image %d decodes to %d samples other than its source" % (n, int((got != source_pixels(i)).sum())))
    for pn, page in enumerate(expected, 1):
        r = page.get("render")
        if not r:
            continue
        prefix = os.path.join(work, "page%d" % pn)
        gray = r["kind"] != "rgb"
        args = ["pdftoppm", "-r", str(r["res"]), "-f", str(pn), "-l", str(pn), "-singlefile", "-aa", "no", "-aaVector", "no"]
        if gray:
            args.append("-gray")
        code, text = run(*args, pdf, prefix)
        try:
            got = np.array(Image.open(prefix + (".pgm" if gray else ".ppm")))
        except OSError:
            bad.append("page %d not rendered: %s" % (pn, text.strip()))
            continue
        want = composite(r["composite"], r["w"], r["h"]) if "composite" in r else source_pixels(r)
        if "place" in r:
            x, y, w, h = r["place"]
            canvas = np.full((h, w) + want.shape[2:], 255, np.uint8)
            canvas[y:y + want.shape[0], x:x + want.shape[1]] = want
            want = canvas
        if got.shape != want.shape:
            bad.append("page %d rendered %s, source %s" % (pn, got.shape, want.shape))
            continue
        value = psnr(got, want)
        if (r["psnr"] == 0 and value != 99.0) or value < r["psnr"]:
            diff = np.argwhere(got != want)
            bad.append("page %d PSNR %.2f against %s; %d samples differ in rows %d-%d, columns %d-%d" %
                       (pn, value, r["psnr"] or "exact", len(diff), diff[:, 0].min(), diff[:, 0].max(),
                        diff[:, 1].min(), diff[:, 1].max()))
    return bad


if __name__ == "__main__":
    if sys.argv[1] == "sources":
        make_sources(sys.argv[2])
        print("ALL OK")
    else:
        findings = check(sys.argv[2], json.load(open(sys.argv[3])))
        for f in findings:
            print(f)
        if not findings:
            print("ALL OK")
