#!/bin/sh
# Fuzzes the PostScript plug-ins' option preset load (ps_presets_fuzz) over any section text for a
# bounded time, from the kept seeds and crashers.
# Usage: scripts/fuzz-ps-presets.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/fuzz-run.sh" ps_presets_fuzz postscript/src/common/tests/fuzz_presets_corpus 65536 "$@"
