#!/bin/sh
# Fuzzes the resource compiler (preprocessor, lexer, parser and directory) over one script at a
# time for a bounded time, seeded with the tree's resource scripts, their headers in place
# (platform/rc/tests/make_rc_seeds.py), and the kept seeds and crashers.
# Usage: scripts/fuzz-rc.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
/usr/bin/python3 "$ROOT/platform/rc/tests/make_rc_seeds.py" "$SEEDS"
FUZZ_MORE_SEEDS="$SEEDS" "$ROOT/scripts/fuzz-run.sh" rc_fuzz platform/rc/tests/rc_fuzz_corpus 65536 "$@"
