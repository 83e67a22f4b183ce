#!/bin/sh
# Fuzzes drvui's readers of outside files, the bitmap-file loader (headers, colour tables, bit
# fields and the gray walk over what was read) and the stored-job locator, for a bounded time
# over their kept seeds and crashers.
# Usage: scripts/fuzz-dib.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
"$ROOT/scripts/fuzz-run.sh" drvui_dib_fuzz driver/ui/tests/dib_fuzz_corpus 65536 "$@"
