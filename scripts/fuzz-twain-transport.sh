#!/bin/sh
# Fuzzes the TWAIN source's scan transport over the device's replies (status, flags, sense, reply
# lengths, short and surplus image data) for a bounded time.
# Usage: scripts/fuzz-twain-transport.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" twain_transport_fuzz scan/twain/tests/transport_fuzz_corpus 16384 "$@"
