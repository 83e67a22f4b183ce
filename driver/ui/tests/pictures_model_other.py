#!/usr/bin/python3
"""The pictures' test model (pictures_model.py) as a printer of another job language (kind 2)
whose capability bit 20 has the device picture pass over its conditions on 4114 and whose
entries 1 and 40 name no picture.
Usage: pictures_model_other.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures_model  # noqa: E402

if __name__ == "__main__":
    pictures_model.main(sys.argv[1], sys.argv[2], other=True)
