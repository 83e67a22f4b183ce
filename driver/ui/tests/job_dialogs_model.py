#!/usr/bin/python3
"""The M714e description with the job types 0-5 whose entries carry a description after a carriage
return, and the settings of the job-settings dialogs: the user ID, the job text with its kind, the
box number (its entry naming the highest box 300) with its passcode in both forms, the hour and
minute, and the scrambled password, which a secure sheet requires (its first number 1). All else
as it is. Usage: job_dialogs_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import keep_own  # noqa: E402

JOB_TYPES = [
    ("Normal Print", 0),
    ("Secure Print\rThe job prints once its user and password are given.", 1),
    ("Proof and Hold\rThe job waits on the device for its user.", 2),
    ("Store in Box\rThe job goes into a box of the device.", 3),
    ("Print Later\rThe job prints at the time given.", 4),
    ("Fax", 5),
]


def text_setting(sid, name, option=None):
    option = option or name
    return ('[[setting]]\nid = %d\nname = "%s"\ncontrol = 6\ndefault = 1\n'
            'options = [{name = "%s", value = {kind = 6, value = ""}}]\n' % (sid, name, option))


def range_setting(sid, name, low, high):
    return ('[[setting]]\nid = %d\nname = "%s"\ncontrol = 4\ndefault = 1\noptions = [\n'
            '  {name = "Lowest", value = {kind = 8, value = %d}},\n'
            '  {name = "Highest", value = {kind = 8, value = %d}},\n]\n' % (sid, name, low, high))


def main(source, target):
    text = open(source, encoding="utf-8").read()
    start = text.find("\nid = 334\n")
    end = text.find("\n[[setting]]", start)
    if start < 0 or end < 0:
        sys.exit("job_dialogs_model.py: no job type in " + source)
    options = "".join('  {name = "%s", value = {kind = 3, value = %d}},\n' % (n.replace("\r", "\\r"), v)
                      for n, v in JOB_TYPES)
    job = '\nid = 334\nname = "Job Type"\ncontrol = 2\ndefault = 1\noptions = [\n%s]\n' % options
    # The text after the job types' list (a comment of the next setting) stays.
    tail = text[start:end]
    comment = tail[tail.find("]\n") + 2:] if "]\n#" in tail else ""
    text = text[:start] + job + comment + text[end:]
    added = [
        text_setting(5129, "User ID"),
        text_setting(1831, "Job Text"),
        ('[[setting]]\nid = 335\nname = "Text Kind"\ncontrol = 2\ndefault = 1\noptions = [\n'
         '  {name = "Comment", value = {kind = 3, value = 0}},\n'
         '  {name = "Document Name", value = {kind = 3, value = 1}},\n]\n'),
        text_setting(435, "Box Number", "Box Number\\r300"),
        text_setting(436, "Passcode"),
        text_setting(1858, "Passcode"),
        range_setting(451, "Hour", 0, 23),
        range_setting(452, "Minute", 0, 59),
        # A number where the text is: the option record's first number says the text is required.
        ('[[setting]]\nid = 5159\nname = "Password"\ncontrol = 6\ndefault = 1\n'
         'fault = "its option\'s first number marks the password required"\n'
         'options = [{name = "Password", value = {kind = 1, value = 1}}]\n'),
    ]
    open(target, "w", encoding="utf-8").write(keep_own(before_job_owner(text, added, source), open(source, encoding="utf-8").read()))


def before_job_owner(text, added, source):
    """The settings added ahead of the job owner's (5130)."""
    marker = "\n[[setting]]\nid = 5130\n"
    at = text.find(marker)
    if at < 0:
        sys.exit("no job owner in " + source)
    return text[:at + 1] + "".join(added) + text[at + 1:]


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
