#!/bin/sh
# Fuzzes the PostScript driver's description reader over any bytes for a bounded time, from the
# kept seeds (the M714e's own description among them) and crashers.
# Usage: scripts/fuzz-ps-ppd.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/fuzz-run.sh" ppd_reader_fuzz platform/psdriver/tests/fuzz_corpus 262144 "$@"
