"""Reads page_items.txt, the item tables of the driver's pages: its shortened choice lists, the
extra columns of rows and the tables with their rows. Shared by the writer of drvui's C++ tables
(gen_page_items.py) and the description compiler, which checks a model against the pages that
show its settings.

A shortened list "first..last:count" names its members, and they must be that many, from first
to last: a list whose middle is left out would give a page only its two ends.
"""
import re


class PageTableError(Exception):
    pass


def expand(members):
    ids = []
    for piece in members.split():
        if "-" in piece:
            low, high = (int(v) for v in piece.split("-"))
            ids.extend(range(low, high + 1))
        else:
            ids.append(int(piece))
    return ids


def check_list(name, members):
    """The members of a shortened list against its name; the reason it is wrong, or None."""
    m = re.match(r"(-?\d+)\.\.(-?\d+):(\d+)$", name)
    if not m:
        return f"list {name} is not named first..last:count"
    first, last, count = (int(v) for v in m.groups())
    if len(members) != count:
        return f"list {name} expands to {len(members)} IDs, not {count}"
    if members[0] != first or members[-1] != last:
        return f"list {name} runs from {members[0]} to {members[-1]}"
    if len(set(members)) != len(members):
        return f"list {name} names an ID twice"
    return None


def parse(text):
    lists, extras, tables = {}, {}, []
    current = None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("list "):
            name, members = (part.strip() for part in line[5:].split("=", 1))
            try:
                ids = expand(members)
            except ValueError:
                raise PageTableError(f"line {number}: list {name} has members that are no IDs: {members!r}")
            problem = check_list(name, ids)
            if problem:
                raise PageTableError(f"line {number}: {problem}")
            lists[name] = ids
            continue
        if line.startswith("extra "):
            fields = line.split()
            columns = dict(f.split("=", 1) for f in fields[3:])
            # "kind=<n>" picks one of the rows a control has, by its kind.
            kind = columns.pop("kind", None)
            # "dialog=<id>" picks the row of one of the page's tables.
            dialog = columns.pop("dialog", None)
            key = (int(fields[1]), int(fields[2])) + ((int(kind),) if kind is not None else ())
            key += (("dialog", int(dialog)),) if dialog is not None else ()
            extras[key] = columns
            continue
        m = re.match(r"page (\d+) dialog (-|\d+) help (\d+) items (\d+):$", line)
        if m:
            page, dialog, help_context, count = m.groups()
            current = {"page": int(page), "dialog": -1 if dialog == "-" else int(dialog), "help": int(help_context),
                       "count": int(count), "rows": []}
            tables.append(current)
            continue
        if current is None:
            raise PageTableError(f"line {number}: a row before any table")
        current["rows"].extend(line.split())
    return lists, extras, tables


def choices_of(token, lists):
    """A row's control id, item kind and the function IDs of its choices."""
    m = re.match(r"(-?\d+)/(\d+)(?:\((.*)\))?$", token)
    if not m:
        raise PageTableError(f"row {token!r}")
    control, kind, listed = int(m.group(1)), int(m.group(2)), m.group(3)
    ids = []
    if listed:
        if ".." in listed:
            span, count = listed.split(":")
            first, last = (int(v) for v in span.split(".."))
            if listed in lists:
                ids = lists[listed]
            elif last - first + 1 == int(count):
                ids = list(range(first, last + 1))
            else:
                raise PageTableError(f"row {token}: no list {listed}")
        else:
            ids = [int(v) for v in listed.split(",")]
    return control, kind, ids


def load(path):
    with open(path, encoding="utf-8") as f:
        return parse(f.read())
