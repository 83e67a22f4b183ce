#!/usr/bin/python3
"""pages_model.py's description, not a colour device. Usage: pages_mono_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pages_model  # noqa: E402

pages_model.main(sys.argv[1], sys.argv[2], True)
