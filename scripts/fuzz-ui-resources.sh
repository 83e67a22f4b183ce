#!/bin/sh
# Fuzzes the resource reader and what reads through it (strings, dialog templates made into
# dialogs, menus, bitmaps, icons) for a bounded time, seeded with the resource directories rcc
# compiles from the tree's scripts (rcc of the ordinary build folder, or the one
# M714E_SEED_BUILD names) and the kept seeds and crashers.
# Usage: scripts/fuzz-ui-resources.sh [seconds] [build dir]
# About 30-60 inputs a second, not 100: a resource file reaches a great many features (every
# reader it passes through), and libFuzzer's own bookkeeping of their frequencies for its
# entropic schedule (InputCorpus::UpdateFeatureFrequency) takes three quarters of the time, not
# the target; with -entropic=0 the same inputs run nearly three times as fast.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=${M714E_SEED_BUILD:-$ROOT/build}
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
"$ROOT/scripts/build-seed-tools" "$TESTS" rcc
"$ROOT/platform/ui/tests/make_resource_seeds.sh" "$TESTS/bin/rcc" "$SEEDS"
FUZZ_MORE_SEEDS="$SEEDS" "$ROOT/scripts/fuzz-run.sh" plat_ui_resource_fuzz platform/ui/tests/resource_fuzz_corpus 262144 "$@"
