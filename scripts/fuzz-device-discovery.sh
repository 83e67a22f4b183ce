#!/bin/sh
# Fuzzes the simulated device's discovery face (any datagram a PC sends to UDP 1200: the
# request's header and its list of addresses that answered already) for a bounded time, seeded
# with outside/device/tests/discovery_fuzz_corpus (and the crashers kept).
# Usage: scripts/fuzz-device-discovery.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" m714e_device_discovery_fuzz outside/device/tests/discovery_fuzz_corpus 1472 "$@"
