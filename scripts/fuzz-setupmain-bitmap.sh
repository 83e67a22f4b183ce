#!/bin/sh
# Fuzzes the install program's banner reader (arbitrary bytes of a medium's bitmap file) for a
# bounded time, seeded with installer/manager/tests/bitmap_fuzz_corpus (and the crashers kept).
# Usage: scripts/fuzz-setupmain-bitmap.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" setupmain_bitmap_fuzz installer/manager/tests/bitmap_fuzz_corpus 8192 "$@"
