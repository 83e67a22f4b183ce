#!/usr/bin/python3
"""Outside checks of Pagefolio data, sharing no code with the writer.

  pfl_check.py lzh DIR NAME...   each NAME.raw / NAME.lh4 pair in DIR: wraps the stream as a
                                 level-0 LZH member (-lh4-, sizes, CRC-16 of the input), lets
                                 lhasa's `lha` test and extract it, compares the bytes and the
                                 check word NAME.chk (hex) with the XOR of the stream's words.
  pfl_check.py doc DIR NAME      reads DIR/NAME.pfl element by element as the file format lays it
                                 out (header, image and thumbnail objects, the structure block
                                 decoded by lhasa, the directory) and compares it with what
                                 DIR/NAME.json says was written; page images are decoded by djpeg
                                 (JPEG) or tiffcp (MH / MMR wrapped in a minimal TIFF), thumbnail
                                 bitmaps by PIL, each against the source pixels.
Prints "ok" on success, else one line per fault.
"""
import json
import math
import os
import struct
import subprocess
import sys


def crc16(data):
    # The archiver's CRC-16: polynomial 0x8005 reflected (0xA001), initial value 0.
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
        table.append(c)
    crc = 0
    for b in data:
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc


def lzh_member(name, original, packed, method=b"-lh4-"):
    fname = name.encode()
    body = method + struct.pack("<IIIBBB", len(packed), len(original), 0x00210000, 0x20, 0, len(fname))
    body += fname + struct.pack("<H", crc16(original))
    return bytes([len(body), sum(body) & 0xFF]) + body + packed


def check_word(stream):
    x = 0
    for i in range(0, len(stream) - len(stream) % 4, 4):
        x ^= struct.unpack_from("<I", stream, i)[0]
    return x


def lha_roundtrip(work, name, original, packed):
    """Faults found by lhasa for one stream (empty list when it decodes to original)."""
    faults = []
    archive = os.path.join(work, name + ".lzh")
    with open(archive, "wb") as f:
        f.write(lzh_member(name + ".bin", original, packed) + b"\0")
    t = subprocess.run(["lha", "t", archive], capture_output=True, text=True)
    if t.returncode != 0 or "Failed" in t.stdout + t.stderr or "CRC" in t.stderr:
        faults.append("%s: lha t: %s %s" % (name, t.stdout.strip(), t.stderr.strip()))
    out = os.path.join(work, name + ".x")
    os.makedirs(out, exist_ok=True)
    x = subprocess.run(["lha", "xfqw=" + out, archive], capture_output=True, text=True)
    path = os.path.join(out, name + ".bin")
    if x.returncode != 0 or not os.path.exists(path):
        faults.append("%s: lha x failed: %s %s" % (name, x.stdout.strip(), x.stderr.strip()))
    else:
        with open(path, "rb") as f:
            got = f.read()
        if got != original:
            at = next((i for i in range(min(len(got), len(original))) if got[i] != original[i]), min(len(got), len(original)))
            faults.append("%s: extracted %d bytes, want %d, first difference at %d" % (name, len(got), len(original), at))
    return faults


def cmd_lzh(work, names):
    faults = []
    for name in names:
        with open(os.path.join(work, name + ".raw"), "rb") as f:
            original = f.read()
        with open(os.path.join(work, name + ".lh4"), "rb") as f:
            packed = f.read()
        faults += lha_roundtrip(work, name, original, packed)
        chk = os.path.join(work, name + ".chk")
        if os.path.exists(chk):
            with open(chk) as f:
                want = int(f.read().strip(), 16)
            if want != check_word(packed):
                faults.append("%s: check word %08x, stream's words give %08x" % (name, want, check_word(packed)))
    return faults


class Fault(Exception):
    pass


class Reader:
    """Big-endian elements of the document, from a position."""

    def __init__(self, data, at=0):
        self.d = data
        self.at = at

    def byte(self):
        if self.at >= len(self.d):
            raise Fault("read past the end at %d" % self.at)
        b = self.d[self.at]
        self.at += 1
        return b

    def take(self, n):
        if self.at + n > len(self.d):
            raise Fault("%d bytes wanted at %d, file ends at %d" % (n, self.at, len(self.d)))
        b = self.d[self.at:self.at + n]
        self.at += n
        return b

    def length(self):
        b = self.byte()
        if b < 0x80:
            return b
        n = b - 0x80
        if not 1 <= n <= 4:
            raise Fault("bad length byte %02x at %d" % (b, self.at - 1))
        v = int.from_bytes(self.take(n), "big")
        # The shortest form is the only one written.
        lower = {1: 0x80, 2: 0xFF, 3: 0xFFFF, 4: 0xFFFFFF}[n]
        if v < lower:
            raise Fault("length %d in a %d-byte form at %d" % (v, n, self.at))
        return v

    def integer(self):
        n = self.byte()
        if not 1 <= n <= 4:
            raise Fault("bad integer count %d at %d" % (n, self.at - 1))
        v = int.from_bytes(self.take(n), "big", signed=True)
        m = abs(v)
        want = 1 if m < 0x80 else 2 if m < 0x8000 else 3 if m < 0x800000 else 4
        if want != n:
            raise Fault("integer %d in %d bytes at %d" % (v, n, self.at))
        return v

    def tag(self):
        """(class bits, number) of an identifier."""
        b = self.byte()
        cls = b & 0xC0
        if b & 0x1F != 0x1F:
            return cls, b & 0x1F
        v = 0
        while True:
            g = self.byte()
            v = (v << 7) | (g & 0x7F)
            if not g & 0x80:
                return cls, v

    def expect(self, b, what):
        got = self.byte()
        if got != b:
            raise Fault("%s: byte %02x at %d, want %02x" % (what, got, self.at - 1, b))

    def plain(self, b, what):
        self.expect(b, what)
        return self.integer()


def trunc_hmm(pixels, scale, res):
    return int(math.trunc(pixels * scale * 25.4 / res))


def dpm(res):
    return int(math.trunc(res * 39.37007874015748))


def parse_attributes(r, end):
    """Context integers up to the data element (tag 6); [(tag, value)], data length."""
    attrs = []
    while True:
        cls, tag = r.tag()
        if cls != 0x80:
            raise Fault("attribute of class %02x at %d" % (cls, r.at))
        if tag == 6:
            return attrs, r.length()
        attrs.append((tag, r.integer()))
        if r.at > end:
            raise Fault("attributes run past the object")


def read_object(d, at):
    r = Reader(d, at)
    r.expect(0x64, "object")
    total = r.length()
    start = r.at
    if r.plain(0x81, "object kind") != 0:
        raise Fault("object kind not 0 at %d" % at)
    r.expect(0x82, "object content")
    a = r.length()
    body = r.at
    attrs, size = parse_attributes(r, body + a)
    data = r.take(size)
    if r.at - body != a:
        raise Fault("object at %d: content length %d, elements take %d" % (at, a, r.at - body))
    if r.at - start != total:
        raise Fault("object at %d: length %d, elements take %d" % (at, total, r.at - start))
    return {"at": at, "A": a, "attrs": attrs, "data": data, "end": r.at}


def parse_content(r, end):
    """Elements of a structure record: [(kind, tag, value)]."""
    out = []
    while r.at < end:
        cls, tag = r.tag()
        n = r.length()
        stop = r.at + n
        if cls == 0xC0:
            a = r.plain(0x81, "private pair")
            b = r.plain(0x82, "private pair")
            out.append(("pair", tag, (a, b)))
        elif tag == 51:
            decls = []
            while r.at < stop:
                ident, typ, minus, ln = r.integer(), r.integer(), r.integer(), r.integer()
                if minus != -1:
                    raise Fault("declaration third value %d" % minus)
                if r.length() != ln:
                    raise Fault("declaration name lengths differ")
                name = r.take(ln)
                if name[-1:] != b"\0":
                    raise Fault("declaration name without its zero")
                decls.append((ident, typ, name[:-1].decode()))
            out.append(("decls", 51, decls))
        elif tag in (2005, 2006):
            text = r.take(n)
            if text[-1:] != b"\0":
                raise Fault("string %d without its zero" % tag)
            out.append(("string", tag, text[:-1].decode("latin-1")))
        else:
            vals = []
            while r.at < stop:
                vals.append(r.integer())
            out.append(("value", tag, tuple(vals)))
        if r.at != stop:
            raise Fault("element %d: length %d, content takes %d" % (tag, n, r.at - stop + n))
    return out


def parse_structure(s):
    r = Reader(s)
    records = []
    while r.at < len(s):
        r.expect(0x62, "record")
        n = r.length()
        stop = r.at + n
        cls = r.plain(0x80, "record class")
        typ = r.plain(0x62, "record type")
        records.append((cls, typ, parse_content(r, stop)))
        if r.at != stop:
            raise Fault("record (%d, %d) length %d, takes more" % (cls, typ, n))
    return records


def lha_decode(work, name, packed, size):
    """What lhasa makes of a -lh4- stream of size bytes (CRC learnt, then tested)."""
    archive = os.path.join(work, name + ".probe.lzh")
    with open(archive, "wb") as f:
        member = bytearray(lzh_member(name + ".bin", b"", packed))
        # Original size as the directory states it; the CRC is checked once the bytes are known.
        struct.pack_into("<I", member, 2 + 5 + 4, size)
        member[1] = sum(member[2:2 + member[0]]) & 0xFF
        f.write(bytes(member) + b"\0")
    p = subprocess.run(["lha", "pq", archive], capture_output=True)
    out = p.stdout
    if len(out) != size:
        raise Fault("%s: lhasa gave %d bytes, want %d" % (name, len(out), size))
    faults = lha_roundtrip(work, name, out, packed)
    if faults:
        raise Fault("; ".join(faults))
    return out


def pnm_pixels(data):
    """(maxval-8 bytes, width, height, samples) of a binary PGM / PPM."""
    parts = []
    at = 0
    while len(parts) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            while data[at:at + 1] != b"\n":
                at += 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        parts.append(data[start:at])
    at += 1
    samples = 1 if parts[0] == b"P5" else 3
    return data[at:], int(parts[1]), int(parts[2]), samples


def tiff_ccitt(work, name, data, w, h, compression):
    """Rows (packed, 1 = black) that tiffcp decodes from the coded page in a minimal TIFF."""
    entries = [(256, 4, w), (257, 4, h), (258, 3, 1), (259, 3, compression), (262, 3, 0), (266, 3, 1),
               (273, 4, 0), (277, 3, 1), (278, 4, h), (279, 4, len(data))]
    if compression == 3:
        entries.append((292, 4, 0))
    entries.sort()
    ifd_at = 8
    data_at = ifd_at + 2 + 12 * len(entries) + 4
    out = bytearray(b"II*\0" + struct.pack("<I", ifd_at) + struct.pack("<H", len(entries)))
    for tag, typ, val in entries:
        if tag == 273:
            val = data_at
        if typ == 3:
            out += struct.pack("<HHIHH", tag, typ, 1, val, 0)
        else:
            out += struct.pack("<HHII", tag, typ, 1, val)
    out += b"\0\0\0\0" + data
    src = os.path.join(work, name + ".ccitt.tif")
    dst = os.path.join(work, name + ".plain.tif")
    with open(src, "wb") as f:
        f.write(out)
    info = subprocess.run(["tiffinfo", "-D", src], capture_output=True, text=True)
    if info.returncode != 0 or "rror" in info.stderr:
        raise Fault("%s: tiffinfo -D: %s" % (name, info.stderr.strip()[:300]))
    cp = subprocess.run(["tiffcp", "-c", "none", "-r", str(h), src, dst], capture_output=True, text=True)
    if cp.returncode != 0 or "rror" in cp.stderr:
        raise Fault("%s: tiffcp: %s" % (name, cp.stderr.strip()[:300]))
    with open(dst, "rb") as f:
        t = f.read()
    (ifd,) = struct.unpack_from("<I", t, 4)
    (n,) = struct.unpack_from("<H", t, ifd)
    tags = {}
    for i in range(n):
        tag, typ, cnt, val = struct.unpack_from("<HHII", t, ifd + 2 + 12 * i)
        if typ == 3:
            val &= 0xFFFF
        tags[tag] = val
    if tags.get(262, 0) != 0:
        raise Fault("%s: tiffcp changed the photometric interpretation" % name)
    return t[tags[273]:tags[273] + tags[279]]


# Pages of the same coded bytes are decoded once.
DECODED = {}


def check_image(work, name, obj, page, faults):
    want = [(0, page["kind"]),
            (4, trunc_hmm(page["w"], page["sx"], page["rx"])),
            (5, trunc_hmm(page["h"], page["sy"], page["ry"])),
            (7, page["w"]), (8, page["h"]), (11, dpm(page["rx"])), (12, dpm(page["ry"]))]
    if page["kind"] == 5:
        want.append((13, 5))
    want.append((9, len(obj["data"])))
    if obj["attrs"] != want:
        faults.append("%s: image attributes %s, want %s" % (name, obj["attrs"], want))
    with open(page["raw"], "rb") as f:
        source = f.read()
    if page["data"]:
        with open(page["data"], "rb") as f:
            if f.read() != obj["data"]:
                faults.append("%s: the page data are not stored byte for byte" % name)
    if page["kind"] == 5:
        p = subprocess.run(["djpeg", "-pnm"], input=obj["data"], capture_output=True)
        if p.returncode != 0 or p.stderr:
            faults.append("%s: djpeg: %s" % (name, p.stderr.decode(errors="replace").strip()))
            return
        px, w, h, samples = pnm_pixels(p.stdout)
        if (w, h, samples) != (page["w"], page["h"], page["samples"]):
            faults.append("%s: djpeg gives %dx%d x%d" % (name, w, h, samples))
            return
        diff = sum(abs(a - b) for a, b in zip(px, source)) / max(1, len(source))
        if len(px) != len(source) or diff > 3.0:
            faults.append("%s: JPEG pixels differ from the source by %.2f on average" % (name, diff))
    else:
        key = (obj["data"], page["w"], page["h"], page["kind"])
        if key not in DECODED:
            DECODED[key] = tiff_ccitt(work, name, obj["data"], page["w"], page["h"], 3 if page["kind"] == 8 else 4)
        rows = DECODED[key]
        if rows != source:
            faults.append("%s: decoded bilevel rows differ from the source" % name)


def check_thumb(work, name, obj, page, faults):
    t = page["thumb"]
    r_size = [v for k, v in obj["attrs"] if k == 1]
    z_size = [v for k, v in obj["attrs"] if k == 9]
    if not r_size or not z_size:
        faults.append("%s: thumbnail attributes %s" % (name, obj["attrs"]))
        return
    R, Z = r_size[0], z_size[0]
    want = [(0, 2), (4, trunc_hmm(t["w"], 100, 12.5)), (5, trunc_hmm(t["h"], 100, 12.5)), (1, R), (9, Z)]
    if obj["attrs"] != want:
        faults.append("%s: thumbnail attributes %s, want %s" % (name, obj["attrs"], want))
    if Z:
        if len(obj["data"]) != Z or Z >= R:
            faults.append("%s: compressed thumbnail of %d bytes stored as %d (bitmap %d)" % (name, Z, len(obj["data"]), R))
        bitmap = lha_decode(work, name + ".thumb", obj["data"], R)
    else:
        bitmap = obj["data"]
    if len(bitmap) != R:
        faults.append("%s: bitmap of %d bytes, want %d" % (name, len(bitmap), R))
        return
    depth = t["depth"]
    stride = ((t["w"] * depth + 7) // 8 + 3) // 4 * 4
    header = 54 if depth == 24 else 54 + 4 * (1 << depth)
    fields = struct.unpack_from("<2sIHHIIiiHHIIiiII", bitmap, 0)
    want_fields = (b"BM", header + stride * t["h"], 0, 0, header, 40, t["w"], t["h"], 1, depth, 0, stride * t["h"],
                   0, 0, 0 if depth == 24 else 1 << depth, 0 if depth == 24 else 1 << depth)
    if fields != want_fields:
        faults.append("%s: bitmap header %s, want %s" % (name, fields, want_fields))
    if depth == 8:
        for i in range(256):
            if struct.unpack_from("<I", bitmap, 54 + 4 * i)[0] != i * 0x010101:
                faults.append("%s: palette entry %d" % (name, i))
                break
    path = os.path.join(work, name + ".thumb.bmp")
    with open(path, "wb") as f:
        f.write(bitmap)
    from PIL import Image
    im = Image.open(path)
    im.load()
    if depth == 24:
        im = im.convert("RGB")
    else:
        im = im.convert("L")
    with open(t["raw"], "rb") as f:
        source = f.read()
    if im.size != (t["w"], t["h"]) or im.tobytes() != source:
        faults.append("%s: PIL's thumbnail pixels differ from the source" % name)


def cmd_doc(work, name):
    faults = []
    with open(os.path.join(work, name + ".json")) as f:
        want = json.load(f)
    with open(os.path.join(work, name + ".pfl"), "rb") as f:
        d = f.read()
    head = bytes([0x60, 0x0E, 0x82, 0x01, want["version"], 0x80, 0x03, 0x00, 0xC0, 0x13,
                  0x83, 0x04, 0x01, 0x0D, 0x0A, 0x01, 0x61, 0x01])
    if d[:18] != head:
        return ["header %s" % d[:18].hex(" ")]

    # The directory, found from the last word.
    (q,) = struct.unpack_from("<I", d, len(d) - 4)
    dir_at = None
    for lsize in range(1, 6):
        at = len(d) - q - lsize - 1
        if at >= 0 and d[at] == 0x65:
            r = Reader(d, at + 1)
            try:
                if r.length() == q and r.at == len(d) - q:
                    dir_at = at
                    break
            except Fault:
                pass
    if dir_at is None:
        return ["no directory of %d bytes before the last word" % q]
    r = Reader(d, dir_at + 1)
    r.length()
    count = r.plain(0x80, "object count")
    offsets = []
    if count > 0:
        r.expect(0x81, "offset table")
        if r.length() != 4 * count:
            faults.append("offset table length")
        offsets = list(struct.unpack_from("<%dI" % count, r.take(4 * count)))
    if r.plain(0x82, "directory") != 0:
        faults.append("directory 0x82 not 0")
    size = r.plain(0x83, "structure size")
    stored = r.plain(0x84, "stored structure size")
    check = r.plain(0x85, "check word") & 0xFFFFFFFF
    r.expect(0x86, "directory end")
    if r.length() != 4 or struct.unpack("<I", r.take(4))[0] != q or r.at != len(d):
        faults.append("directory end")

    # Objects, front to back, each where the directory says.
    objects = []
    at = 18
    for k in range(count):
        if offsets[k] != at:
            faults.append("object %d at %d, directory says %d" % (k, at, offsets[k]))
        obj = read_object(d, at)
        objects.append(obj)
        at = obj["end"]
    if want.get("raw_structure"):
        r = Reader(d, at)
        r.expect(0x62, "uncompressed structure")
        if r.length() != size or size != stored:
            faults.append("uncompressed structure sizes")
        stream = r.take(size)
    else:
        r = Reader(d, at)
        r.expect(0x63, "structure block")
        n = r.length()
        if n != stored:
            faults.append("structure block of %d bytes, directory says %d" % (n, stored))
        packed = r.take(n)
        if check_word(packed) != check:
            faults.append("check word %08x, stream gives %08x" % (check, check_word(packed)))
        stream = lha_decode(work, name + ".structure", packed, size)
    if r.at != dir_at:
        faults.append("directory at %d, structure ends at %d" % (dir_at, r.at))

    records = parse_structure(stream)
    pages = want["pages"]
    if records[0] != (0, 49171, []):
        faults.append("document start %s" % (records[0],))
    lastmid = ("decls", 51, [(2001, 2, "lastmid")])
    if records[1] != (1, 4867, [("value", 2001, (len(pages),)), lastmid]):
        faults.append("document record %s" % (records[1],))
    if records[-3:] != [(1, 4868, []), (1, 4870, []), (1, 4869, [])]:
        faults.append("closing records %s" % (records[-3:],))
    if len(records) != 5 + 3 * len(pages):
        return faults + ["%d records for %d pages" % (len(records), len(pages))]
    order = list(range(len(pages)))
    if want["reverse"]:
        order.reverse()
    obj_no = 0
    numbers = []
    for p in pages:
        numbers.append(obj_no)
        obj_no += 2 if p["thumb"] else 1
    if obj_no != count:
        faults.append("%d objects, pages make %d" % (count, obj_no))
    for slot, i in enumerate(order):
        p = pages[i]
        label = "%s page %d" % (name, i + 1)
        page_rec, place, image = records[2 + 3 * slot:5 + 3 * slot]
        turned = (p["rotation"] // 90) % 2 == 1
        W, H = p["W"], p["H"]
        want_page = (2, 4865, [("value", 5, (H, W) if turned else (W, H)), ("value", 3, (i + 1,)),
                               ("value", 2001, (1,)), lastmid])
        if page_rec != want_page:
            faults.append("%s: page record %s, want %s" % (label, page_rec, want_page))
        iw = trunc_hmm(p["w"], p["sx"], p["rx"])
        ih = trunc_hmm(p["h"], p["sy"], p["ry"])
        ox, oy = p["ox"], p["oy"]
        X, Y, w, h = {0: (ox, oy, iw, ih), 90: (H - oy - ih, ox, ih, iw), 180: (W - ox - iw, H - oy - ih, iw, ih),
                      270: (oy, W - ox - iw, ih, iw)}[p["rotation"]]
        want_place = (3, 4866, [("value", 52, (X, Y)), ("value", 2001, (w, h)),
                                ("decls", 51, [(2001, 107, "childdim")])])
        if place != want_place:
            faults.append("%s: placement %s, want %s" % (label, place, want_place))
        obj = objects[numbers[i]] if numbers[i] < len(objects) else None
        elems = [("pair", 7, (numbers[i], obj["A"] if obj else -1))]
        if p["thumb"]:
            tobj = objects[numbers[i] + 1] if numbers[i] + 1 < len(objects) else None
            elems.append(("pair", 58, (numbers[i] + 1, tobj["A"] if tobj else -1)))
        dpi = max(math.floor(p["rx"] * 100 / p["sx"] + 0.5), math.floor(p["ry"] * 100 / p["sy"] + 0.5))
        jpeg = p["kind"] == 5
        elems += [("value", 3, (1,)), ("value", 5, (w, h)), ("value", 14, (p["colour"],)), ("value", 57, (1,)),
                  ("value", 61, (p["rotation"],)), ("value", 2001, (dpi,)), ("value", 2002, (22 if jpeg else 21,)),
                  ("value", 2003, (5 if jpeg else 1,)), ("value", 2004, (p["samples"] * p["bits"],)),
                  ("string", 2005, "Other"), ("string", 2006, want["name"]),
                  ("decls", 51, [(2001, 2, "dpi"), (2002, 2, "org"), (2003, 2, "cmp"), (2004, 2, "dpt"),
                                 (2005, 4, "pf"), (2006, 4, "pv")])]
        if image != (4, 32784, elems):
            faults.append("%s: image record %s, want %s" % (label, image, (4, 32784, elems)))
        if obj:
            check_image(work, label.replace(" ", "_"), obj, p, faults)
        if p["thumb"] and numbers[i] + 1 < len(objects):
            check_thumb(work, label.replace(" ", "_"), objects[numbers[i] + 1], p, faults)
    return faults


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    if sys.argv[1] == "lzh":
        faults = cmd_lzh(sys.argv[2], sys.argv[3:])
    elif sys.argv[1] == "doc":
        try:
            faults = cmd_doc(sys.argv[2], sys.argv[3])
        except Fault as e:
            faults = [str(e)]
    else:
        print("unknown command " + sys.argv[1])
        return 2
    print("\n".join(faults) if faults else "ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
