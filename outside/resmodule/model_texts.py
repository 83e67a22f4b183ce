#!/usr/bin/python3
"""Writes the string tables of the model's names (the [[text]] table of a model's description
source) in English and German, for the resource module the description's references name.

usage: model_texts.py <model.toml> <out.rc>"""
import os
import sys
import tomllib


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '""').replace("\r", "\\r").replace("\n", "\\n") + '"'


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        texts = tomllib.load(f).get("text", [])
    lines = ["// Written by model_texts.py from the model's names: edit the model, not this file."]
    for language, key in (("LANG_ENGLISH, SUBLANG_ENGLISH_US", "en"), ("LANG_GERMAN, SUBLANG_GERMAN", "de")):
        lines += [f"LANGUAGE {language}", "STRINGTABLE", "BEGIN"]
        lines += [f"    {t['id']}, {quoted(t[key])}" for t in texts]
        lines += ["END", ""]
    # Written whole or not at all.
    with open(argv[2] + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(argv[2] + ".tmp", argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
