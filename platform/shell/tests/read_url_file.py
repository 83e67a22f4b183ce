#!/usr/bin/python3
"""Reads a ".url" file as an INI file with Python's configparser and prints its address.

Usage: read_url_file.py FILE
"""
import configparser
import sys

parser = configparser.ConfigParser(interpolation=None)
with open(sys.argv[1], encoding="ascii") as f:
    parser.read_file(f)
print(parser["InternetShortcut"]["URL"])
