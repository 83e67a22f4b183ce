#!/bin/sh
# Fuzzes the resource reader and what reads through it (strings, dialog templates made into
# dialogs, menus, bitmaps, icons) for a bounded time, seeded with the resource directories rcc
# compiles from the tree's scripts (rcc of the ordinary build folder, or the one
# M714E_SEED_BUILD names) and the kept seeds and crashers.
# Usage: scripts/fuzz-ui-resources.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=${M714E_SEED_BUILD:-$ROOT/build}
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
"$ROOT/scripts/build-seed-tools" "$TESTS" rcc
"$ROOT/platform/ui/tests/make_resource_seeds.sh" "$TESTS/bin/rcc" "$SEEDS"
FUZZ_MORE_SEEDS="$SEEDS" "$ROOT/scripts/fuzz-run.sh" plat_ui_resource_fuzz platform/ui/tests/resource_fuzz_corpus 262144 "$@"
