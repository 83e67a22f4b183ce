#!/bin/sh
# Fuzzes the USB status channel's packet reader (answers into a buffer and into a file) with
# arbitrary answer pipe bytes for a bounded time, seeded with
# installer/communications/tests/fuzz_usb_status_corpus (and the crashers kept).
# Usage: scripts/fuzz-usb-status.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netcomm_usb_status_fuzz installer/communications/tests/fuzz_usb_status_corpus 8192 "$@"
