# python3's csv module reading the benchmark's CSV files to their last field, and struct reading
# its PC-fax book file (.qad) into records, served round by round (peer_server.py) to
# bookport_files_bench, which starts it once:
#   /usr/bin/python3 book_peers.py <rows.csv> <lines.csv> <book.qad>
import csv
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "raster"))
from peer_server import serve  # noqa: E402

rows_path, lines_path, qad_path = sys.argv[1:4]
csv.field_size_limit(1 << 30)
FIELD, RECORD = 3, 4


def read_csv(path):
    with open(path, newline="", encoding="cp1252") as f:
        return len(list(csv.reader(f)))


def read_qad(path):
    """The records of a .qad file: entries (type 1) and groups (type 2), each a list of fields."""
    with open(path, "rb") as f:
        data = f.read()
    words = struct.unpack(f"<{len(data) // 2}H", data)
    at = words.index(RECORD) + 1
    records = []
    while at < len(words) and words[at] != 0:
        kind, fields, field = words[at], [], []
        at += 1
        while words[at] != RECORD:
            if words[at] == FIELD:
                fields.append(field)
                field = []
            else:
                field.append(words[at])
            at += 1
        at += 1
        records.append((kind, [struct.pack(f"<{len(x)}H", *x).decode("utf-16-le", "replace") for x in fields]))
    return len(records)


serve({"rows": lambda: read_csv(rows_path), "lines": lambda: read_csv(lines_path), "qad": lambda: read_qad(qad_path)},
      {"rows": read_csv(rows_path), "lines": read_csv(lines_path), "qad": read_qad(qad_path)})
