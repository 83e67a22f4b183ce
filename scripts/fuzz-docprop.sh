#!/bin/sh
# Fuzzes the document-property file reader and the settings blob's structure check for a
# bounded time, seeded with the files the docprop test writes and judges and the settings blobs
# the store's test fetches (built and run in the ordinary build folder, or the one
# M714E_SEED_BUILD names) and the kept seeds and crashers.
# Usage: scripts/fuzz-docprop.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=${M714E_SEED_BUILD:-$ROOT/build}
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
"$ROOT/scripts/build-seed-tools" "$TESTS" modeaccess_docprop_test ddmstore_test
M714E_DOCPROP_SEEDS_OUT="$SEEDS" "$TESTS/bin/modeaccess_docprop_test" >/dev/null
(cd "$ROOT" && M714E_DOCPROP_SEEDS_OUT="$SEEDS" "$TESTS/bin/ddmstore_test" --gtest_filter='*BlobSizeAndFetch*' >/dev/null)
echo "seeds: $(ls "$SEEDS" | wc -l) document-property files and settings blobs"
FUZZ_MORE_SEEDS="$SEEDS" "$ROOT/scripts/fuzz-run.sh" docprop_fuzz driver/data/tests/docprop_fuzz_corpus 65536 "$@"
