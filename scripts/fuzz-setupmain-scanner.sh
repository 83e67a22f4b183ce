#!/bin/sh
# Fuzzes the scanner road's outside inputs (device id lists of any registry type and length, and
# the hand-over key's values) for a bounded time, seeded with
# installer/manager/tests/scanner_fuzz_corpus (and the crashers kept).
# Usage: scripts/fuzz-setupmain-scanner.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" setupmain_scanner_fuzz installer/manager/tests/scanner_fuzz_corpus 20000 "$@"
