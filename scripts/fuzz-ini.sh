#!/bin/sh
# Fuzzes the INI reader (every profile call over a damaged file, then a write read back) for a
# bounded time, seeded with files the profile writers make (plat_ini_seeds of the ordinary build
# folder, or the one M714E_SEED_BUILD names) and the kept seeds and crashers.
# Usage: scripts/fuzz-ini.sh [seconds] [build dir]
# About 30 inputs a second, not 100: the body reads every section, key and value by its own call, and
# the platform's profile calls read and parse the whole file again at each (a slow path of the platform
# layer, reported).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=${M714E_SEED_BUILD:-$ROOT/build}
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
"$ROOT/scripts/build-seed-tools" "$TESTS" plat_ini_seeds
M714E_HOST_ROOT="$SEEDS/root" "$TESTS/bin/plat_ini_seeds" "$SEEDS/made"
FUZZ_MORE_SEEDS="$SEEDS/made" "$ROOT/scripts/fuzz-run.sh" plat_ini_fuzz platform/base/tests/ini_fuzz_corpus 65536 "$@"
