#!/usr/bin/python3
"""Compiles a driver description source (TOML) into the binary description file and its
secondary file, in the format the driver's description reader reads.

usage: dddc.py SOURCE.toml OUT_DIR [--textcode HEADER] [--model-facts HEADER] [--function-ids DEF]
             [--pages PAGE_ITEMS] [--format N] [--file NAME] [--secondary NAME]

--format, --file and --secondary override the source's header (for test fixtures); an empty
secondary name writes a description without a secondary file.

Texts are written in the ANSI code page 1252 and passed through the description format's byte
transform, whose two constants are read from the C++ header so that there is one definition.
An entry written "@kName" takes the text of kName from the model's identity header
(device_model.h), which devoptions and the simulated device share.

Before anything is written the source is checked against the function-ID tables (dma_runs.def)
and the driver's page tables (page_items.txt), as model_checks.py says; a source that fails is
refused with every problem named by its setting.
"""

import os
import re
import struct
import sys
import tomllib

import model_checks

KIND_ORDER = [3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23]
MAIN, SECONDARY = 2, 1
HEADER_SIZE = 224

# Entry directory: (count, element size); None means stored in the file.
ENTRY_SHAPES = {
    0: (1, 4), 1: (1, 2), 2: (1, 4), 3: (None, 2), 4: (1, 2), 5: (1, 1), 6: (1, 4), 7: (1, 1),
    8: (1, 4), 9: (1, 4), 10: (1, 2), 11: (1, 4), 12: (1, 4), 13: (1, None), 14: (None, 1),
    15: (1, 4), 16: (1, 2), 17: (1, None), 18: (1, None), 19: (1, None), 20: (1, None),
    21: (1, None), 22: (1, None), 23: (1, 1), 24: (1, 2), 25: (1, 2), 26: (1, 4),
    27: (None, 2), 28: (None, None), 29: (1, None), 30: (1, None), 31: (1, None),
    32: (1, None), 33: (1, None), 34: (None, 2), 35: (None, None), 36: (None, None),
    37: (1, None), 38: (1, None), 39: (None, 4), 40: (1, 2), 41: (1, 2),
}


class DddError(Exception):
    pass


def load_textcode(header_path):
    text = open(header_path, encoding="utf-8").read()
    xor = re.search(r"kDddTextXor\s*=\s*(0x[0-9A-Fa-f]+|\d+)", text)
    rot = re.search(r"kDddTextRotate\s*=\s*(\d+)", text)
    if not xor or not rot:
        raise DddError(f"{header_path}: text transform constants not found")
    return int(xor.group(1), 0), int(rot.group(1))


def load_model_facts(header_path):
    """The model's shared identity (device_model.h): an entry written "@kName" takes kName's text."""
    text = open(header_path, encoding="utf-8").read()
    return dict(re.findall(r'inline constexpr char (k\w+)\[\]\s*=\s*"([^"]*)"', text))


def resolve_facts(entries, facts):
    def one(v):
        if isinstance(v, str) and v.startswith("@"):
            if v[1:] not in facts:
                raise DddError(f"no model fact {v[1:]}")
            return facts[v[1:]]
        return v
    for k, v in entries.items():
        entries[k] = [one(x) for x in v] if isinstance(v, list) else one(v)


class Writer:
    def __init__(self, textcode, fmt):
        self.xor, self.rot = textcode
        self.format = fmt

    # --- primitive encodings -------------------------------------------------------------
    @staticmethod
    def u8(v):
        return struct.pack("<B", v)

    @staticmethod
    def u16(v):
        return struct.pack("<H", v & 0xFFFF)

    @staticmethod
    def u32(v):
        return struct.pack("<I", v & 0xFFFFFFFF)

    def scramble(self, data):
        out = bytearray()
        for b in data:
            r = ((b << self.rot) | (b >> (8 - self.rot))) & 0xFF
            out.append(r ^ self.xor)
        return bytes(out)

    def text_bytes(self, s):
        """The stored bytes of a plain text (no length)."""
        raw = s.encode("cp1252")
        stored = self.scramble(raw)
        n = len(stored)
        # A plain text must not look like a string reference to the reader.
        if n > 5 and stored[-1] == 0 and stored[n - 5:n - 3] != b"\0\0" and stored[n - 3:n - 1] != b"\0\0":
            raise DddError(f"text {s!r} would read as a string reference")
        if len(stored) > 0xFFFF:
            raise DddError(f"text {s[:20]!r}... is too long")
        return stored

    def text(self, s):
        """A text blob: u16 length and the bytes (0 = no text)."""
        if isinstance(s, dict) and "ref" in s:  # a string resource: fallback, selector, id, 0
            sel, sid = s["ref"]
            body = self.text_bytes(s.get("fallback", "?")) + self.u16(sel) + self.u16(sid) + b"\0"
            return self.u16(len(body)) + body
        if not s:
            return self.u16(0)
        b = self.text_bytes(s)
        return self.u16(len(b)) + b

    def typed(self, tv):
        if not tv:  # None, or {} in a source: no value
            return self.u8(0) + self.u16(0)
        kind, value = tv["kind"], tv["value"]
        if kind == 1:
            return self.u8(1) + self.u16(1) + self.u8(1 if value else 0)
        if kind == 6:
            b = self.text_bytes(value) if value else b""
            return self.u8(6) + self.u16(len(b)) + b
        if kind == 7:
            return self.u8(7) + self.u16(4) + struct.pack("<f", value)
        if kind == 10 or kind == 4:
            return self.u8(kind) + self.u16(4) + struct.pack("<i", value)
        if kind == 5:
            return self.u8(5) + self.u16(4) + self.u32(value)
        if kind == 2:
            return self.u8(2) + self.u16(2) + struct.pack("<h", value)
        if kind in (3, 128):
            return self.u8(kind) + self.u16(2) + self.u16(value)
        if kind == 8:
            return self.u8(8) + self.u16(1) + self.u8(value)
        raise DddError(f"unknown value kind {kind}")

    def list_of(self, elements):
        body = self.u16(len(elements)) + b"".join(elements)
        return self.u32(len(body)) + body

    def e517(self, item):
        tag, op, fid, tv = item[:4]
        return self.u16(tag) + self.u8(op) + self.u16(fid) + self.typed(tv)

    def e521(self, item):
        return self.e517(item) + self.u8(item[4])

    def list515(self, ids):
        return self.list_of([self.u16(i) for i in ids])


def bmp_file(width, height, color):
    """A 24-bit bottom-up BMP file of one colour with a diagonal, so that images differ."""
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in range(height):
        row = bytearray()
        for x in range(width):
            row += bytes(reversed(color)) if x != y else b"\xff\xff\xff"
        row += b"\0" * (stride - width * 3)
        rows += row
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    size = 14 + len(info) + len(rows)
    head = b"BM" + struct.pack("<IHHI", size, 0, 0, 14 + len(info))
    return head + info + bytes(rows)


def icon_image(width, height, color):
    """An icon image: the colour rows of bmp_file, then an all-clear (opaque) 1-bit mask, with
    the header's height counting both as icons store them."""
    dib = bytearray(bmp_file(width, height, color)[14:])
    mask = b"\0" * (((width + 31) // 32) * 4 * height)
    struct.pack_into("<i", dib, 8, 2 * height)
    struct.pack_into("<I", dib, 20, len(dib) - 40 + len(mask))
    return bytes(dib) + mask


FONT_HEAD = 6          # u16 version, u32 size
FONT_EXT_METRICS = 81  # the extended text metrics follow the header fields directly
PITCH_AND_FAMILY = {"fixed": 0x30, "times": 0x11, "sans": 0x21}


def font_widths(font):
    first, last = font["first"], font["last"]
    style = font["widths"]
    if isinstance(style, list):
        if len(style) != last - first + 1:
            raise DddError(f"font {font['id']}: {len(style)} widths for codes {first}..{last}")
        return list(style)
    widths = []
    for c in range(first, last + 1):
        if style == "fixed":
            widths.append(600)
        elif style == "times":
            widths.append(250 + (c * 37) % 500)
        else:
            widths.append(278 + (c * 53) % 500)
    return widths


def font_metrics(font):
    """The data of a device font record: a 6-byte head (u16 version, u32 size) and the metrics
    block after it. The block is a printer font metrics header without its notice text, every
    offset in it counted from the block's start. The renderer's width cursor reads the same block
    with 16-bit fields, which lie on the header's fields or on the low halves of its 32-bit
    offsets: its flag and value at 24 and 25 are the pitch and the average width, first and last
    code at 29 and 30, name at 39 (the face name, then the family name), its default at 53 the
    extended metrics' offset 81, widths at 57, the font id text at 73 and the double-byte section
    at 77 (the header's reserved word). Its "height" at 35 is the device name's offset, so that
    both readings hold."""
    first, last = font["first"], font["last"]
    widths = font_widths(font)
    style = font["widths"] if isinstance(font["widths"], str) else "sans"
    pitch = font.get("pitch_family", PITCH_AND_FAMILY.get(style, 0x21))
    fixed = (pitch & 0x0F) == 0
    pairs = font.get("kerning", [])
    b = bytearray(FONT_EXT_METRICS)
    struct.pack_into("<HHHHHHH", b, 0, 0x0081, 12, 600, 600, font.get("ascent", 800),
                     font.get("internal_leading", 200), font.get("external_leading", 250))
    b[14], b[15], b[16] = font.get("italic", 0), font.get("underline", 0), font.get("strikeout", 0)
    struct.pack_into("<H", b, 17, font.get("weight", 400))
    b[19] = font.get("charset", 0)
    struct.pack_into("<HH", b, 20, 0, 0)
    b[24] = pitch
    struct.pack_into("<HH", b, 25, font.get("average", 600 if fixed else 0), font.get("maximum", max(widths)))
    b[29], b[30] = first, last
    b[31] = max(0, min(last, ord("?")) - first)  # the default and break characters, from the first
    b[32] = max(0, ord(" ") - first) if first <= ord(" ") <= last else 0
    struct.pack_into("<H", b, 51, 30)  # the size fields: the extension's 30 bytes
    struct.pack_into("<I", b, 53, FONT_EXT_METRICS)
    pairs_count = len(pairs)
    ext = [52, 120, 0, 1000, 3, 1000, 1000, font.get("cap_height", 700), font.get("x_height", 500),
           font.get("lower_ascent", 750), 250, font.get("slant", 0), 500, 250, 500, 500,
           100, font.get("underline_width", 50), 0, 0, 0, 0, 300, font.get("strikeout_width", 50),
           pairs_count, 0]
    b += struct.pack("<26h", *ext)

    def at(offset_field, data):
        struct.pack_into("<I", b, offset_field, len(b))
        b.extend(data)

    family = font.get("family", font["face"])
    at(39, font["face"].encode("cp1252") + b"\0" + family.encode("cp1252") + b"\0")
    at(35, b"PCL XL\0")
    at(57, b"".join(struct.pack("<H", w) for w in widths))
    if pairs:
        at(65, struct.pack("<H", len(pairs)) + b"".join(struct.pack("<BBh", *p) for p in pairs))
    at(73, font.get("font_id", f"{font['id']:x}").encode("ascii") + b"\0")
    if "double" in font:
        d = font["double"]
        section = bytearray(18)
        base = len(b)
        struct.pack_into("<I", section, 0, d.get("value", 0))
        tables = bytearray()
        ranges = d.get("ranges", [])
        struct.pack_into("<I", section, 6, base + 18 + len(tables))
        tables += struct.pack("<H", len(ranges)) + b"".join(struct.pack("<HHH", *r) for r in ranges)
        struct.pack_into("<I", section, 10, base + 18 + len(tables))
        tables += struct.pack("<IH", 0, 0)
        dpairs = sorted(d.get("pairs", []))
        struct.pack_into("<I", section, 14, base + 18 + len(tables))
        tables += struct.pack("<H", len(dpairs)) + b"".join(struct.pack("<HH", *p) for p in dpairs)
        struct.pack_into("<I", b, 77, base)
        b += section + tables
    if len(b) > 0xFFFF:
        raise DddError(f"font {font['id']}: metrics block over 64 KiB")
    return struct.pack("<HI", 0x0100, FONT_HEAD + len(b)) + bytes(b)


class Model:
    def __init__(self, src, textcode):
        self.src = src
        self.w = Writer(textcode, src["header"]["format"])
        self.records = {k: [] for k in KIND_ORDER}  # kind -> [(id, file, bytes)]
        self.next_range = 1
        self.next_option = {13: 1, 14: 1}

    def add(self, kind, rid, body, file=MAIN):
        if any(r[0] == rid for r in self.records[kind]):
            raise DddError(f"record {rid} of kind {kind} defined twice")
        self.records[kind].append((rid, file, self.w.u32(6 + len(body)) + self.w.u16(rid) + body))

    def range17(self, a, b):
        """A size-range record with two value pairs; returns its ID."""
        rid = self.next_range
        self.next_range += 1
        w = self.w
        self.add(17, rid, w.u16(a[0]) + w.u16(a[1]) + w.u16(b[0]) + w.u16(b[1]))
        return rid

    def size_range(self, record):
        """The kind-17 record of operator 9 that a setting or option names: an identifier
        ("range") or limits ("size_range", [[min width, min height], [max width, max height]])
        made into a record of their own."""
        if "size_range" in record:
            low, high = record["size_range"]
            return self.range17(low, high)
        return record.get("range", 0)

    def build(self):
        w, fmt = self.w, self.w.format
        for p in self.src.get("paper", []):
            r1 = self.range17(p["size"], p["printable"])
            mm = p.get("minmax", [p["size"], p["size"]])
            r2 = self.range17(mm[0], mm[1])
            r3 = self.range17(p["offsets"][0], p["offsets"][1])
            body = w.text(p["name"]) + w.u8(p.get("form", 0)) + w.u16(r1) + w.u16(r2) + w.u16(r3)
            body += w.u16(p.get("a", 0)) + w.u16(p.get("b", 0))
            if fmt >= 512:
                body += w.u8(0) + w.u16(0)
            if fmt >= 1280:
                body += w.u16(p.get("attribute", 0))
            self.add(10, p["code"], body)
        for kind, key in ((5, "source"), (6, "bin")):
            for s in self.src.get(key, []):
                rid = self.range17(s["range"][0], s["range"][1])
                body = w.text(s["name"]) + w.u16(rid) + w.u16(s.get("flags", 0))
                body += w.list515(s["items"]) + w.list515(s["item_ids"])
                if fmt >= 512:
                    body += w.u8(s.get("flag", 0))
                if fmt >= 1024:
                    body += w.text(s.get("tip", ""))
                self.add(kind, s["id"], body)
        for s in self.src.get("setting", []):
            kind = 3 if (4097 <= s["id"] <= 4362 and s["id"] != 4129) else 4
            okind = 13 if kind == 3 else 14
            option_ids = []
            for o in s["options"]:
                # An option may name its record's identifier; the others are numbered in turn.
                oid = o.get("id")
                if oid is None:
                    while any(r[0] == self.next_option[okind] for r in self.records[okind]):
                        self.next_option[okind] += 1
                    oid = self.next_option[okind]
                    self.next_option[okind] += 1
                option_ids.append(oid)
                link = o.get("link", [0, 0])
                body = w.text(o["name"]) + w.u16(link[0]) + w.u16(link[1])
                body += w.u16(self.size_range(o)) + w.list515(o.get("rules7", [])) + w.list515(o.get("rules8", []))
                body += w.typed(o["value"]) + w.u16(o.get("icon", 0))
                self.add(okind, oid, body)
            if not 1 <= s["default"] <= len(option_ids):
                raise DddError(f"setting {s['id']}: default {s['default']} is not an option")
            body = w.text(s["name"]) + w.u8(s["control"]) + w.u16(s["default"]) + w.u16(s.get("icon", 0))
            body += w.list515(option_ids) + w.list515(s.get("rules7", [])) + w.list515(s.get("rules8", []))
            body += w.u16(self.size_range(s))
            if fmt >= 1024:
                body += w.text(s.get("tip", ""))
            self.add(kind, s["id"], body)
        for kind, key in ((7, "rule7"), (8, "rule8")):
            # A rule is found by its position when a setting's list is walked and by its
            # identifier when the fired rules are applied: the two must be one number.
            for position, r in enumerate(self.src.get(key, []), 1):
                rid = r.get("id", position)
                if rid != position:
                    raise DddError(f"{key} {rid} stands at position {position}; a rule's identifier is its position")
                body = w.e517(r["trigger"]) + w.u16(r["flags"]) + w.text(r["text"])
                body += w.list_of([w.e521(c) for c in r["conditions"]])
                body += w.list_of([w.e517(a) for a in r["actions"]])
                self.add(kind, rid, body)
        for p in self.src.get("panel", []):
            body = w.list_of([w.e521(c) for c in p["items"]])
            body += w.u16(p["numbers"][0]) + w.u16(p["numbers"][1]) + w.u16(p["picture"])
            self.add(9, p["id"], body)
        for f in self.src.get("font", []):
            body = w.text(f["name"]) + w.text(f["face"])
            for strings in (f["replaces"], f["styles"]):
                encoded = [w.text_bytes(x) for x in strings]
                body += w.u16(len(encoded)) + b"".join(w.u16(len(e)) for e in encoded) + b"".join(encoded)
            body += w.u16(0)
            data = font_metrics(f)
            body += w.u32(len(data)) + data + w.u16(f.get("attribute", 0))
            if fmt >= 1024:
                body += w.u16(len(f["values"])) + b"".join(w.typed(v) for v in f["values"])
            self.add(11, f["id"], body)
        for kind, key in ((12, "picture"), (18, "icon")):
            for p in self.src.get(key, []):
                bmp = bmp_file(p["width"], p["height"], p["color"])
                if kind == 12:
                    body = w.u8(1) + w.u16(p["width"]) + w.u16(p["height"]) + w.u16(0)
                    body += w.u32(len(bmp)) + bmp
                else:
                    dib = icon_image(p["width"], p["height"], p["color"])
                    body = w.u16(len(dib)) + dib
                self.add(kind, p["id"], body, SECONDARY if self.src["header"]["secondary"] else MAIN)
        for c in self.src.get("command", []):
            body = w.u16(c["item"]) + w.list_of([w.e521(x) for x in c["conditions"]])
            body += w.text(c["command"]) + w.text(c["fixed"])
            if fmt >= 1280:
                body += w.u16(c["flags"])
            self.add(15, c["id"], body)
        for d in self.src.get("langdata", []):
            body = w.list_of([w.e521(x) for x in d["conditions"]]) + w.u8(d["bytes"][0]) + w.u8(d["bytes"][1])
            body += w.u16(len(d["data"])) + bytes(d["data"])
            self.add(16, d["id"], body)
        for f in self.src.get("flagged", []):
            if fmt < 512:
                raise DddError("flagged records need format 512")
            body = w.text(f["name"]) + w.u8(f["flag"])
            if fmt >= 1024:
                body += w.text(f.get("tip", ""))
            self.add(19, f["id"], body)
        for a in self.src.get("array", []):
            data = b"".join(v.to_bytes(a["width"], "little") for v in a["elements"])
            body = w.u16(a["id"]) + w.u8(a["kind"]) + w.u16(a["width"]) + w.u32(0)
            body += w.u16(len(a["elements"])) + data
            self.add(20, a["id"], body)
        for p in self.src.get("preset", []):
            body = w.text(p["name"]) + w.u32(0) + w.u16(len(p["items"]))
            body += b"".join(w.u16(fid) + w.typed(tv) for fid, tv in p["items"])
            self.add(21, p["id"], body)
        for s in self.src.get("stringlist", []):
            width = 4 if s["element_kind"] == 1 else s["width"]
            body = w.u16(s["numbers"][0]) + w.u16(s["numbers"][1]) + w.u8(s["element_kind"]) + w.u16(width)
            body += w.u8(s["flag"]) + w.u16(s["attribute"]) + w.u16(s["more"])
            body += w.list_of([w.text(x) for x in s["strings"]]) + w.list_of([w.typed(v) for v in s["values"]])
            self.add(22, s["id"], body)
        for t in self.src.get("table23", []):
            body = w.list_of([w.e521(x) for x in t["conditions"]])
            body += w.list_of([w.u16(a) + w.u16(b) + w.u16(c) for a, b, c in t["triples"]])
            self.add(23, t["id"], body)

    # --- files -------------------------------------------------------------------------------
    def header(self, secondary_name):
        h = self.src["header"]

        def ansi(s, n):
            b = s.encode("cp1252")
            if len(b) >= n:
                raise DddError(f"header text {s!r} does not fit {n} bytes")
            return b + b"\0" * (n - len(b))

        out = ansi(h["first_name"], 64) + ansi(h["version"], 24) + b"\0" * 4
        out += struct.pack(">I", h["format"]) + ansi(h["model"], 64) + ansi(secondary_name, 64)
        assert len(out) == HEADER_SIZE
        return out

    def entries(self):
        w = self.w
        src = {int(k): v for k, v in self.src["entries"].items()}
        out = b""
        for eid in range(1, 42):
            count, size = ENTRY_SHAPES[eid]
            value = src.get(eid)
            if value is None:
                raise DddError(f"entry {eid} is missing")
            values = value if isinstance(value, list) else [value]
            if count == 1 and len(values) != 1:
                raise DddError(f"entry {eid} holds one element")
            if count is None:
                out += w.u16(len(values))
            for v in values:
                if size is None:
                    out += w.text(v)
                else:
                    out += int(v).to_bytes(size, "little")
        return w.u32(len(out)) + out

    def image(self, file, entry_area):
        """One file: header, entry area, directory, kind tables and the records that it holds."""
        w = self.w
        head = self.header(self.src["header"]["secondary"] if file == MAIN else "")
        prefix = head + entry_area
        directory_size = 6 + 7 * len(KIND_ORDER)
        pos = len(prefix) + directory_size
        tables, table_offsets = [], []
        rows_by_kind = {}
        for kind in KIND_ORDER:
            rows = self.records[kind] if file == MAIN else []
            table_offsets.append(pos)
            size = 6 + 7 * len(rows)
            tables.append(size)
            rows_by_kind[kind] = rows
            pos += size
        return prefix, pos, table_offsets, rows_by_kind

    def files(self):
        w = self.w
        entry_area = self.entries()
        # Records go to the file they are marked for; the secondary file is laid out first so
        # that the main file's tables can give their offsets there.
        sec_head = self.header("") + w.u32(0)
        sec_records = b""
        sec_base = len(sec_head) + 6 + 7 * len(KIND_ORDER) + 6 * len(KIND_ORDER)
        sec_offsets = {}
        for kind in KIND_ORDER:
            for rid, file, body in self.records[kind]:
                if file == SECONDARY:
                    sec_offsets[(kind, rid)] = sec_base + len(sec_records)
                    sec_records += body
        sec_dir = w.u32(0) + w.u16(0)
        table_pos = len(sec_head) + 6 + 7 * len(KIND_ORDER)
        sec_tables = b""
        for i, kind in enumerate(KIND_ORDER):
            sec_dir += b"\0\0\0" + w.u32(table_pos + 6 * i)
            sec_tables += w.u32(0) + w.u16(0)
        secondary = sec_head + sec_dir + sec_tables + sec_records
        assert len(sec_head + sec_dir + sec_tables) == sec_base

        prefix, pos, table_offsets, rows_by_kind = self.image(MAIN, entry_area)
        main_records = b""
        main_offsets = {}
        for kind in KIND_ORDER:
            for rid, file, body in self.records[kind]:
                if file == MAIN:
                    main_offsets[(kind, rid)] = pos + len(main_records)
                    main_records += body
        directory = w.u32(0) + w.u16(0)
        for off in table_offsets:
            directory += b"\0\0\0" + w.u32(off)
        tables = b""
        for kind in KIND_ORDER:
            rows = rows_by_kind[kind]
            tables += w.u32(0) + w.u16(len(rows))
            for rid, file, _ in rows:
                off = main_offsets[(kind, rid)] if file == MAIN else sec_offsets[(kind, rid)]
                tables += w.u8(file) + w.u16(rid) + w.u32(off)
        main = prefix + directory + tables + main_records
        assert len(prefix + directory + tables) == pos
        return main, secondary


def refer_to_names(src):
    """Settings', options', sources' and bins' names that the model's [[text]] table lists become references to
    its strings in the description's string module, whose language is the user's; the English
    name stays as the text a reader without the module shows. An option linked to a paper
    keeps its own name: the paper's name is its form's."""
    texts = {}
    for t in src.get("text", []):
        if t["en"] in texts:
            raise DddError(f"text {t['en']!r} is listed twice")
        texts[t["en"]] = t["id"]
    if not texts:
        return
    def ref(name):
        return {"ref": [1, texts[name]], "fallback": name} if isinstance(name, str) and name in texts else name
    for key in ("source", "bin"):
        for r in src.get(key, []):
            r["name"] = ref(r["name"])
    for s in src.get("setting", []):
        s["name"] = ref(s["name"])
        for o in s.get("options", []):
            if o.get("link", [0])[0] != 10:
                o["name"] = ref(o["name"])


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, out_dir = argv[1], argv[2]
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common", "include", "ddd_textcode.h")
    if "--textcode" in argv:
        header = argv[argv.index("--textcode") + 1]
    here = os.path.dirname(os.path.abspath(__file__))
    facts_header = os.path.join(here, "..", "devconfig", "include", "device_model.h")
    if "--model-facts" in argv:
        facts_header = argv[argv.index("--model-facts") + 1]
    function_ids = os.path.join(here, "..", "data", "include", "dma_runs.def")
    if "--function-ids" in argv:
        function_ids = argv[argv.index("--function-ids") + 1]
    pages = os.path.join(here, "..", "ui", "pages", "page_items.txt")
    if "--pages" in argv:
        pages = argv[argv.index("--pages") + 1]
    try:
        with open(source, "rb") as f:
            src = tomllib.load(f)
        if "--format" in argv:
            src["header"]["format"] = int(argv[argv.index("--format") + 1], 0)
        if "--file" in argv:
            src["header"]["file"] = argv[argv.index("--file") + 1]
        if "--secondary" in argv:
            src["header"]["secondary"] = argv[argv.index("--secondary") + 1]
        resolve_facts(src["entries"], load_model_facts(facts_header))
        problems = model_checks.check(src, model_checks.load_function_kinds(function_ids),
                                      model_checks.load_pages(pages))
        if problems:
            raise DddError("the model is refused:\n  " + "\n  ".join(problems))
        refer_to_names(src)
        model = Model(src, load_textcode(header))
        model.build()
        main_file, secondary = model.files()
        main_name = src["header"].get("file", os.path.splitext(os.path.basename(source))[0].upper() + ".DDD")
        os.makedirs(out_dir, exist_ok=True)
        # Written whole or not at all: a temporary name, then a rename.
        outputs = [(main_name, main_file)]
        if src["header"]["secondary"]:
            outputs.append((src["header"]["secondary"], secondary))
        for name, data in outputs:
            path = os.path.join(out_dir, name)
            with open(path + ".tmp", "wb") as f:
                f.write(data)
            os.replace(path + ".tmp", path)
    except (DddError, model_checks.ModelError, KeyError, tomllib.TOMLDecodeError, UnicodeEncodeError) as e:
        print(f"dddc: {source}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
