#!/bin/sh
# Fuzzes the WIA driver's escape (a caller's block and buffer sizes), its interrupt packets, the
# device's replies to its command exchange and to a whole acquisition, for a bounded time.
# Usage: scripts/fuzz-wiascan.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" wiascan_fuzz scan/wia/tests/fuzz_corpus 4096 "$@"
