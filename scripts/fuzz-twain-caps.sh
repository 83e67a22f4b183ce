#!/bin/sh
# Fuzzes the TWAIN source's capability negotiation (MSG_SET containers: container and item
# types, counts, indices, handle sizes, over settings in every unit and pixel type) for a
# bounded time. Usage: scripts/fuzz-twain-caps.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" twain_caps_fuzz scan/twain/tests/caps_fuzz_corpus 1100 "$@"
