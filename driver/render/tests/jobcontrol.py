#!/usr/bin/env python3
"""The job-control reader both job readers share: the PJL lines and the bare dialect's items
("@KEY=value", "@EOJO", "@PL>language") of a job's header and trailer, strictly, each line
checked before it is listed.

As a program it reads a PostScript job: the universal exit, the header up to the line that
enters PostScript ("@PJL ENTER LANGUAGE=POSTSCRIPT", or "@PL>PostScript"), the document (which
must begin with "%!PS-Adobe-3.0" and end with "%%EOF" and a line end), then each trailer after a
universal exit, and nothing after them. It prints the header's and the trailer's lines, one a
line; at the first fault it prints what it read, a message on standard error and exits 1.

    jobcontrol.py --postscript <file>"""

import re
import sys

UEL = b"\x1b%-12345X"
ZJCL_LINE = re.compile(rb"^(@[A-Z0-9]{2,8}(=[\x20-\x21\x23-\x3f\x41-\x7e\x80-\xff]*)?)+$")
BARE_ENTER = re.compile(rb"^@PL>[A-Za-z]+$")


class JobControlError(Exception):
    pass


def _fail(message):
    raise JobControlError(message)


def pjl_lines(data, at, lines, where, fail=_fail):
    """Reads job-control lines from `at` until a line that enters a language (returns the offset
    after its line), the PCL XL stream header, a UEL or the end (returns the offset there)."""
    while at < len(data):
        if data.startswith(UEL, at):
            return at
        if where == "header" and data.startswith(b") HP-PCL XL", at):
            return at  # where a reader that detects the language leaves job control
        cut = data.find(b"\n", at)
        if cut < 0:
            fail("PJL %s: a line without its line end at %d" % (where, at))
        line = data[at:cut]
        if line.endswith(b"\r"):
            line = line[:-1]
        if not line:
            fail("PJL %s: an empty line at %d ends job control" % (where, at))
        pjl = line == b"@PJL" or line.startswith(b"@PJL ") or line.startswith(b"@PJL\t")
        bare_enter = BARE_ENTER.match(line) is not None
        # The bare job-control dialect: one or more items "@KEY=value" (or "@EOJO") on a line,
        # keys in capitals and digits, values without quotes; "@PL>language" enters a language.
        if not pjl and not bare_enter and not ZJCL_LINE.match(line):
            fail("PJL %s: line %r at %d is no PJL or ZJCL command" % (where, line[:40], at))
        if any(b < 0x20 and b != 0x09 for b in line) or line.count(b'"') % 2:
            fail("PJL %s: line %r at %d is malformed" % (where, line[:40], at))
        text = line.decode("utf-8", "replace")
        lines.append(text)
        at = cut + 1
        if bare_enter:
            return at
        words = text.upper().split()
        if words[1:3] in (["ENTER", "LANGUAGE=PCLXL"], ["ENTER", "LANGUAGE=POSTSCRIPT"]) or \
                words[1:4] == ["ENTER", "LANGUAGE", "="]:
            return at
    return at


def read_postscript_job(data, lines):
    if not data.startswith(UEL):
        _fail("the job does not begin with the universal exit")
    at = pjl_lines(data, len(UEL), lines, "header")
    if not lines or lines[-1] not in ("@PJL ENTER LANGUAGE=POSTSCRIPT", "@PL>PostScript"):
        _fail("the header does not enter PostScript")
    if not data.startswith(b"%!PS-Adobe-3.0", at):
        _fail("the document does not begin with %!PS-Adobe-3.0")
    end = data.find(UEL, at)
    if end < 0:
        _fail("the job ends without the universal exit of its trailer")
    document = data[at:end]
    if not (document.endswith(b"%%EOF\r\n") or document.endswith(b"%%EOF\n")):
        _fail("the document does not end with %%EOF")
    at = end
    trailer = 0
    while at < len(data) and data.startswith(UEL, at):
        before = len(lines)
        at = pjl_lines(data, at + len(UEL), lines, "trailer")
        trailer += len(lines) - before
    if at != len(data):
        _fail("bytes after the job's trailer")
    if not trailer or lines[-1] not in ("@PJL EOJ", "@EOJO"):
        _fail("the trailer does not end the job")
    return lines


def main(argv):
    if len(argv) != 3 or argv[1] != "--postscript":
        sys.stderr.write("usage: jobcontrol.py --postscript <file>\n")
        return 2
    try:
        with open(argv[2], "rb") as f:
            data = f.read()
    except OSError as e:
        sys.stderr.write("jobcontrol: %s\n" % e)
        return 1
    lines = []
    try:
        read_postscript_job(data, lines)
    except JobControlError as e:
        sys.stdout.write("".join(line + "\n" for line in lines))
        sys.stderr.write("jobcontrol: %s\n" % e)
        return 1
    sys.stdout.write("".join(line + "\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
