#!/bin/sh
# Fuzzes the address setting's reading of an unconfigured printer's BOOTP request (the fixed
# part, the option walk and the vendor sub-option walk) for a bounded time, seeded with
# installer/communications/tests/fuzz_bootp_corpus (and the crashers kept).
# Usage: scripts/fuzz-bootp.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netcomm_bootp_fuzz installer/communications/tests/fuzz_bootp_corpus 1472 "$@"
