"""Reads enrol's browser command line from a file as the registration server would: the address
after the program name, its query's fields, and the pass-on field's own pairs. Prints one
"name=value" line per field and then per pass-on pair (prefixed "PassOn."), values as Python's
urllib.parse decodes them.

  registration_query.py FILE
"""
import sys
import urllib.parse


def main(path):
    with open(path, encoding="utf-8") as f:
        line = f.read()
    program, _, address = line.partition(" ")
    print("program=" + program)
    parts = urllib.parse.urlsplit(address)
    print("address=" + parts.scheme + "://" + parts.netloc + parts.path)
    fields = urllib.parse.parse_qsl(parts.query, keep_blank_values=True)
    for name, value in fields:
        print(name + "=" + value)
        if name == "PassOn":
            for key, inner in urllib.parse.parse_qsl(value, keep_blank_values=True):
                print("PassOn." + key + "=" + inner)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
