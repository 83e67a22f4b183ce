#!/usr/bin/python3
"""The M714e description with the job owner's settings, each printer-wide and per user: the owner
mode, the identification, the owner name's source (login name 0, host name 4, department 6,
fixed name 7), the owner name and PIN in plain and scrambled form, the
department, the user ID with its password and the three texts the job carries; the owner
identification's switch and the account's. All else as it is.
Usage: owner_pages_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from job_dialogs_model import before_job_owner  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import keep_own  # noqa: E402


def choice(sid, name, options, kind=8):
    """A list of values of the kind the device mode keeps the setting in (the owner name's source
    in 16 bits, the mode bytes in 8)."""
    rows = "".join('  {name = "%s", value = {kind = %d, value = %d}},\n' % (n, kind, v) for n, v in options)
    return '[[setting]]\nid = %d\nname = "%s"\ncontrol = 2\ndefault = 1\noptions = [\n%s]\n' % (sid, name, rows)


def switch(sid, name):
    # A check box ticks the first option: on first, off by default.
    return ('[[setting]]\nid = %d\nname = "%s"\ncontrol = 1\ndefault = 2\noptions = [\n'
            '  {name = "On", value = {kind = 1, value = 1}},\n  {name = "Off", value = {kind = 1, value = 0}},\n]\n'
            % (sid, name))


def text(sid, name):
    return ('[[setting]]\nid = %d\nname = "%s"\ncontrol = 6\ndefault = 1\n'
            'options = [{name = "%s", value = {kind = 6, value = ""}}]\n' % (sid, name, name))


SOURCES = [("Login Name", 0), ("Host Name", 4), ("Department Name", 6), ("Fixed Name", 7)]


def main(source, target):
    text_in = open(source, encoding="utf-8").read()
    added = [choice(5163, "Owner Mode", [("Printer", 0), ("User", 1)])]
    for sid in (5164, 5165):
        added.append(choice(sid, "Identification", [("Owner Name", 0), ("User ID", 1)]))
    for sid in (5127, 5178):
        added.append(choice(sid, "Owner Name Source", SOURCES, kind=3))
    for sid, name in ((5121, "Owner Name"), (5150, "Owner Name"), (5152, "PIN"), (5148, "PIN"), (5160, "PIN"),
                      (5161, "PIN"), (5166, "Department"), (5167, "Department"), (5179, "User ID"),
                      (5180, "User ID"), (5181, "Password"), (5182, "Password")):
        added.append(text(sid, name))
    for sid in (5168, 5169, 5170, 5171, 5172, 5173, 5203, 5186, 5201):
        added.append(switch(sid, "Switch %d" % sid))
    open(target, "w", encoding="utf-8").write(keep_own(before_job_owner(text_in, added, source), text_in))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
