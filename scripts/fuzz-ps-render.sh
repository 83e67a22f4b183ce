#!/bin/sh
# Fuzzes psrender's readers of outside input (psrender_fuzz): the job information escape's data
# and the property lines, over any bytes for a bounded time, from the kept seeds and crashers.
# Usage: scripts/fuzz-ps-render.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/fuzz-run.sh" psrender_fuzz postscript/src/renderer/tests/fuzz_corpus 65536 "$@"
