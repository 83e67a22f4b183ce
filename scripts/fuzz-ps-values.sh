#!/bin/sh
# Fuzzes the PostScript plug-ins' common library's installed-option walk ("FeatureKeyword") and job account
# record reader ("OEMJobAccountInfo") (ps_values_fuzz) over any bytes for a bounded time,
# from the kept seeds and crashers.
# Usage: scripts/fuzz-ps-values.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/fuzz-run.sh" ps_values_fuzz postscript/src/common/tests/fuzz_values_corpus 65536 "$@"
