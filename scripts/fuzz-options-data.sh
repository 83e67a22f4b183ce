#!/bin/sh
# Fuzzes the "CV_" values another component keeps in a local printer's data (the tray block and
# the option values) through drvui's installable-options query, for a bounded time over the
# kept seeds and crashers.
# Usage: scripts/fuzz-options-data.sh [seconds] [build dir]
# About 40 inputs a second, not 100: each option of an input is looked up in the printer's data, and
# the spooler opens the printer's registry keys in the registry's store (SQLite) at each look-up (a
# slow path of the platform layer, reported).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
"$ROOT/scripts/fuzz-run.sh" drvui_options_data_fuzz driver/ui/tests/options_data_fuzz_corpus 4096 "$@"
