#!/bin/sh
# Fuzzes scandock for a bounded time each: its language file (any bytes as LOCALE\scandock.enu,
# through the cabinet library's FDI calls and as an INI, every text read into buffers that fit
# and that cut) and a native-transfer page (any bytes as the DIB's block, its header fields,
# sizes and palette, read by the page loader to its last line).
# Usage: scripts/fuzz-scandock.sh [seconds] [build dir]
# The language target runs about 12 inputs a second, not 100: scandock reads each of its texts by
# its own GetPrivateProfileStringA call, and the platform's profile calls read and parse the whole file
# again at each (a slow path of the platform layer, reported). The page target is fast.
set -eu
HERE=$(dirname "$0")
"$HERE/fuzz-run.sh" scandock_language_fuzz scan/button/tests/language_file_fuzz_corpus 65536 "$@"
"$HERE/fuzz-run.sh" scandock_dib_fuzz scan/button/tests/dib_fuzz_corpus 65536 "$@"
