#!/bin/sh
# Fuzzes the USB search's walk (root hub and hub names, node and connection information, string
# descriptors) with arbitrary control-code answers for a bounded time, seeded with
# installer/communications/tests/fuzz_usb_walk_corpus (and the crashers kept).
# Usage: scripts/fuzz-usb-walk.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netcomm_usb_walk_fuzz installer/communications/tests/fuzz_usb_walk_corpus 4096 "$@"
