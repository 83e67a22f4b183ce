#!/usr/bin/python3
"""tree_model.py's description of job language kind 2. Usage: tree_kind2_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tree_model  # noqa: E402

tree_model.main(sys.argv[1], sys.argv[2], True)
