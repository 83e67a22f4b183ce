#!/bin/sh
# Fuzzes the renderer's ICC profile reader (any bytes as a monitor or scanner profile, loaded and
# run over a cube of colours) for a bounded time, seeded with the profiles lcms2 writes for the
# colour engine's test (in the ordinary build folder, or the one M714E_SEED_BUILD names) and the
# kept seeds and crashers.
# Usage: scripts/fuzz-icc.sh [seconds] [build dir]
# An input's time goes mostly to the product's own fixed cost of a table profile: one whose
# colours go through a lut8 or lut16 table is resampled, at its load, into the 17 x 17 x 17 grid
# the transform runs on (4,913 tetrahedral interpolations in doubles, each point through the
# connection space to sRGB), once a profile, not once a pixel. About 200 inputs a second on one
# core since the fuzz build is optimised as the sanitizer build is (70-85 unoptimised).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=${M714E_SEED_BUILD:-$ROOT/build}
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
"$ROOT/scripts/build-seed-tools" "$TESTS" drvrender_icc_test
mkdir -p "$SEEDS/made"
(cd "$ROOT" && M714E_HOST_ROOT="$SEEDS/root" M714E_ICC_SEEDS_OUT="$SEEDS/made" "$TESTS/bin/drvrender_icc_test" >/dev/null)
echo "seeds: $(ls "$SEEDS/made" | wc -l) profiles"
FUZZ_MORE_SEEDS="$SEEDS/made" "$ROOT/scripts/fuzz-run.sh" drvrender_icc_fuzz driver/render/tests/icc_fuzz_corpus 131072 "$@"
