"""What a driver description source must hold for the sheets to work with it, checked before it is
compiled: each value it gives a setting has the kind the function-ID tables hand that setting out
with (the sheets compare a chosen value with the stored one kind for kind, and a value of another
kind is never equal, so the choice snaps back); a setting a page shows in a check box has two
options with the ticked one first (the box ticks option 0); a number a page lets a person type,
spin or slide has a range to check it against (its first and second option; any further option,
such as its default, lies within it); the copies' range
ends at the description's maximum copies; and the pages' shortened ID lists expand to their
counts (page_tables.py refuses those).

A setting that a test model keeps wrong on purpose says why in its "fault" field and is let
through.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ui", "pages"))
import page_tables  # noqa: E402

# Item kinds of the page tables.
CHECK_BOX = 7
TYPED = {4: "edit", 8: "scroll bar", 9: "up-down", 12: "slider"}
# Value kinds: texts and fonts are typed as they stand, with no range.
TEXT_KINDS = (6, 9)
SIGNED_KINDS = (2, 4, 10)
RANGE_CONTROL = 4
COPIES, MAX_COPIES_ENTRY = 12, "4"
ARRAY_REFERENCE = 128
# Rule operators that compare a stored value with the item's own (the others name records).
COMPARING_OPERATORS = range(0, 7)


class ModelError(Exception):
    pass


def load_function_kinds(path):
    """The value kind each function ID is handed out with: its run's output kind, else its kind."""
    kinds = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\s*DMA_RUN\(\s*(\w+),\s*(\w+),\s*(\d+),\s*(\d+),\s*(\d+),", line)
            if m:
                first, last = int(m.group(1), 0), int(m.group(2), 0)
                kind, out_kind = int(m.group(4)), int(m.group(5))
                for fid in range(first, last + 1):
                    kinds[fid] = out_kind or kind
    if not kinds:
        raise ModelError(f"{path}: no function-ID runs")
    return kinds


def load_pages(path):
    """The page tables: (page, control id, item kind, choice IDs) for every row."""
    try:
        lists, _, tables = page_tables.load(path)
        rows = []
        for t in tables:
            for token in t["rows"]:
                control, kind, ids = page_tables.choices_of(token, lists)
                rows.append((t["page"], control, kind, ids))
        return rows
    except page_tables.PageTableError as e:
        raise ModelError(f"{path}: {e}")


def signed(kind, value):
    return value if kind in SIGNED_KINDS else value & 0xFFFFFFFF


def check(src, function_kinds, page_rows):
    """Every problem of the source, one text each, naming the setting (empty when there is none)."""
    problems = []
    settings = {s["id"]: s for s in src.get("setting", [])}

    def title(s):
        return f"setting {s['id']} ({s['name'].split(chr(13))[0]})"

    def kind_of(tv):
        return tv.get("kind") if tv else None

    # Option values against the tables.
    for s in settings.values():
        wanted = function_kinds.get(s["id"])
        if wanted is None or "fault" in s:
            continue
        for o in s["options"]:
            k = kind_of(o["value"])
            if k not in (None, ARRAY_REFERENCE) and k != wanted:
                problems.append(f"{title(s)}: option {o['name'].split(chr(13))[0]!r} has value kind {k}, but the "
                                f"function-ID table hands the setting out as kind {wanted}")

    # The values rules, commands and presets compare with or write into a setting.
    def item_kind(where, fid, op, tv):
        wanted = function_kinds.get(fid)
        k = kind_of(tv)
        if wanted is None or k in (None, ARRAY_REFERENCE) or op not in COMPARING_OPERATORS or k == wanted:
            return
        if "fault" in settings.get(fid, {}):
            return
        name = settings[fid]["name"] if fid in settings else "not in the model"
        problems.append(f"{where}: setting {fid} ({name}) is given value kind {k}, but the function-ID table hands "
                        f"it out as kind {wanted}")

    for key in ("rule7", "rule8"):
        for position, r in enumerate(src.get(key, []), 1):
            where = f"{key} {r.get('id', position)}"
            for item in [r["trigger"]] + r["conditions"] + r["actions"]:
                item_kind(where, item[2], item[1], item[3])
    for p in src.get("preset", []):
        for fid, tv in p["items"]:
            item_kind(f"preset {p['id']}", fid, 0, tv)
    for c in src.get("command", []):
        for item in c["conditions"]:
            item_kind(f"command {c['id']}", item[2], item[1], item[3])

    # What the pages show of the settings.
    seen = set()
    for page, control, kind, ids in page_rows:
        for fid in ids:
            s = settings.get(fid)
            if s is None or "fault" in s or (fid, kind) in seen:
                continue
            seen.add((fid, kind))
            where = f"page {page} control {control}"
            values = [o["value"].get("value") if o["value"] else None for o in s["options"]]
            if kind == CHECK_BOX:
                if len(values) != 2 or not values[0] or values[1]:
                    shown = ", ".join(f"{o['name']!r} = {v}" for o, v in zip(s["options"], values))
                    problems.append(f"{title(s)}: {where} is a check box, which ticks option 0: its options must be "
                                    f"the ticked (non-zero) one and then the clear (zero) one, not {shown}")
            elif kind in TYPED and function_kinds.get(fid) not in TEXT_KINDS:
                table_kind = function_kinds.get(fid, kind_of(s["options"][0]["value"]))
                if s["control"] != RANGE_CONTROL or len(values) < 2 or None in values:
                    problems.append(f"{title(s)}: {where} ({TYPED[kind]}) takes a number a person types, but the "
                                    f"setting has no range (control 4 with its lowest and highest option)")
                else:
                    low, high = (signed(table_kind, v) for v in values[:2])
                    if low > high:
                        problems.append(f"{title(s)}: its range runs from {values[0]} down to {values[1]}")
                    # Options after the two limits are values within them (the default, for one).
                    outside = [v for v in values[2:] if not low <= signed(table_kind, v) <= high]
                    if outside:
                        problems.append(f"{title(s)}: {outside} lie outside its range {values[0]} to {values[1]}")

    copies = settings.get(COPIES)
    most = src.get("entries", {}).get(MAX_COPIES_ENTRY)
    if copies and "fault" not in copies and most is not None:
        values = [o["value"].get("value") for o in copies["options"] if o["value"]]
        if copies["control"] != RANGE_CONTROL or len(values) != 2 or values[0] != 1 or values[1] != most:
            problems.append(f"{title(copies)}: the copies range from 1 to the description's maximum copies "
                            f"(entry 4, {most}), not {values}")
    return problems
