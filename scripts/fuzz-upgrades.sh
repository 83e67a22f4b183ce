#!/bin/sh
# Fuzzes the upgrades of device modes and printer data blocks of other releases for a bounded
# time, against an M714e printer of the simulated spooler, seeded with the records the upgrade
# test hands them (built and run in the ordinary build folder, or the one M714E_SEED_BUILD
# names) and the kept seeds and crashers. Run from the source root, as the tests are: the
# target finds the description it installs in its build folder by a path relative to it.
# Usage: scripts/fuzz-upgrades.sh [seconds] [build dir]
# About 32 inputs a second, not 100: a device mode or block the upgrade replaces gets the description's
# defaults, which are built from the description file with every setting's record read again (a slow
# path of the common library, reported).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=${M714E_SEED_BUILD:-$ROOT/build}
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
"$ROOT/scripts/build-seed-tools" "$TESTS" drvcommon_devmode_upgrade_test
(cd "$ROOT" && M714E_HOST_ROOT="$SEEDS/root" M714E_UPGRADE_SEEDS_OUT="$SEEDS" \
  "$TESTS/bin/drvcommon_devmode_upgrade_test" >/dev/null)
rm -rf "$SEEDS/root"
cd "$ROOT"
FUZZ_MORE_SEEDS="$SEEDS" "$ROOT/scripts/fuzz-run.sh" drvcommon_upgrade_fuzz driver/common/tests/upgrade_fuzz_corpus 16384 "$@"
