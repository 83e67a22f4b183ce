#!/bin/sh
# Fuzzes the simulated device's side of the wire (a host's bytes cut as a socket may, and the
# stored book) for a bounded time, seeded with the command blocks the executor test sends
# (built and run in the ordinary build folder, or the one M714E_SEED_BUILD names) and the kept
# seeds and crashers. Usage: scripts/fuzz-device.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS=${M714E_SEED_BUILD:-$ROOT/build}
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
"$ROOT/scripts/build-seed-tools" "$TESTS" sti_executor_test
M714E_DEVICE_SEEDS_OUT="$SEEDS" "$TESTS/bin/sti_executor_test" >/dev/null
echo "seeds: $(ls "$SEEDS" | wc -l) command streams"
FUZZ_MORE_SEEDS="$SEEDS" "$ROOT/scripts/fuzz-run.sh" m714e_device_fuzz outside/device/tests/fuzz_corpus 262144 "$@"
