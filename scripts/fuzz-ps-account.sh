#!/bin/sh
# Fuzzes the PostScript user-interface plug-in's reader of the account tool's answer text (pairs
# of a key, an equals sign and a value; psdialogs_account_fuzz) over any bytes for a bounded
# time, from the kept seeds and crashers.
# Usage: scripts/fuzz-ps-account.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/fuzz-run.sh" psdialogs_account_fuzz postscript/src/ui/tests/fuzz_account_corpus 4096 "$@"
