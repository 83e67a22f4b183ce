#!/bin/sh
# Fuzzes the IMS page-stream filter that feeds a Pagefolio page for a bounded time, seeded with
# the streams the filter's test builds (built and run in the ordinary build folder, or the one
# M714E_SEED_BUILD names) and the kept seeds and crashers.
# Usage: scripts/fuzz-pagefolio.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=${M714E_SEED_BUILD:-$ROOT/build}
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
"$ROOT/scripts/build-seed-tools" "$TESTS" raster_pfl_ims_test
(cd "$ROOT" && M714E_IMS_SEEDS_OUT="$SEEDS" "$TESTS/bin/raster_pfl_ims_test" >/dev/null)
echo "seeds: $(ls "$SEEDS" | wc -l) streams"
FUZZ_MORE_SEEDS="$SEEDS" "$ROOT/scripts/fuzz-run.sh" raster_pfl_ims_fuzz raster/pdfmrc/tests/ims_fuzz_corpus 1048576 "$@"
