#!/bin/sh
# Fuzzes the form-file scanner (every length checked against the file, origins and scales
# rescaled) for a bounded time, seeded with the form files the tests make: the scanner's own
# cases and a form a form-creation job wrote through the module (built and run in the ordinary
# build folder, or the one M714E_SEED_BUILD names), and the kept crashers.
# Usage: scripts/fuzz-form-files.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=${M714E_SEED_BUILD:-$ROOT/build}
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
"$ROOT/scripts/build-seed-tools" "$TESTS" drvrender_forms_test drvrender_form_job_test
M714E_FORM_SEEDS_OUT="$SEEDS" "$TESTS/bin/drvrender_forms_test" >/dev/null
M714E_FORM_SEEDS_OUT="$SEEDS" "$TESTS/bin/drvrender_form_job_test" --gtest_filter='*Created*' >/dev/null
echo "seeds: $(ls "$SEEDS" | wc -l) form files"
FUZZ_MORE_SEEDS="$SEEDS" "$ROOT/scripts/fuzz-run.sh" form_scan_fuzz driver/render/tests/forms/crashers 65536 "$@"
