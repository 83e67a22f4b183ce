#!/bin/sh
# Fuzzes the simulated device's reading of a BOOTP reply while it has no address (any datagram
# reaching 0.0.0.0:68: the fixed part, the options, its transaction and hardware address) for a
# bounded time, seeded with outside/device/tests/bootp_fuzz_corpus (and the crashers kept).
# Usage: scripts/fuzz-device-bootp.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" m714e_device_bootp_fuzz outside/device/tests/bootp_fuzz_corpus 1472 "$@"
