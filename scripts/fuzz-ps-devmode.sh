#!/bin/sh
# Fuzzes the PostScript plug-ins' common library (ps_devmode_fuzz) over any bytes for a bounded time,
# from the kept seeds and crashers.
# Usage: scripts/fuzz-ps-devmode.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/fuzz-run.sh" ps_devmode_fuzz postscript/src/common/tests/fuzz_corpus 65536 "$@"
