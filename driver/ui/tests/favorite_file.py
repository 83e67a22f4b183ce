"""A favourites file read and changed as any tool of the profile form would: Python's
configparser without interpolation, keys kept as written, in the ANSI code page.

favorite_file.py dump FILE                       every section and its keys, in file order
favorite_file.py set FILE SECTION KEY VALUE      one key set (the section made when missing)
"""
import configparser
import sys


def load(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False, delimiters=("=",))
    parser.optionxform = str
    with open(path, encoding="cp1252") as f:
        parser.read_file(f)
    return parser


def main():
    command, path = sys.argv[1], sys.argv[2]
    parser = load(path)
    if command == "dump":
        for section in parser.sections():
            print("[" + section + "]")
            for key, value in parser.items(section):
                print(key + "=" + value)
        return 0
    if command == "set":
        section, key, value = sys.argv[3:6]
        if not parser.has_section(section):
            parser.add_section(section)
        parser.set(section, key, value)
        with open(path, "w", encoding="cp1252", newline="\r\n") as f:
            parser.write(f, space_around_delimiters=False)
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
