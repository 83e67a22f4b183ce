#!/bin/sh
# Fuzzes scandock's language file for a bounded time: any bytes as LOCALE\scandock.enu, through
# the cabinet library's calls and as an INI, every text read into buffers that fit and that cut.
# Usage: scripts/fuzz-scandock.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" scandock_language_fuzz scan/button/tests/language_file_fuzz_corpus 65536 "$@"
