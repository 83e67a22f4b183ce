#!/bin/sh
# Fuzzes scandock for a bounded time each: its language file (any bytes as LOCALE\scandock.enu,
# through the cabinet library's FDI calls and as an INI, every text read into buffers that fit
# and that cut) and a native-transfer page (any bytes as the DIB's block, its header fields,
# sizes and palette, read by the page loader to its last line).
# Usage: scripts/fuzz-scandock.sh [seconds] [build dir]
set -eu
HERE=$(dirname "$0")
"$HERE/fuzz-run.sh" scandock_language_fuzz scan/button/tests/language_file_fuzz_corpus 65536 "$@"
"$HERE/fuzz-run.sh" scandock_dib_fuzz scan/button/tests/dib_fuzz_corpus 65536 "$@"
