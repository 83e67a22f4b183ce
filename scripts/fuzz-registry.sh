#!/bin/sh
# Fuzzes the registry's reading side for a bounded time: keys and values of any type and bytes
# stored through the calls, and rows a damaged store would hold, read through every reading
# call. Seeded with the step lists platform/registry/tests/make_registry_seeds.py writes (kept
# in its fuzz_corpus with the crashers). Usage: scripts/fuzz-registry.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" registry_fuzz platform/registry/tests/fuzz_corpus 32768 "$@"
