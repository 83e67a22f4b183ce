#!/bin/sh
# Fuzzes the network search's reading of a discovery reply or beacon (length-prefixed texts into
# the printer record's fields) over arbitrary datagrams for a bounded time, seeded with
# installer/communications/tests/fuzz_discovery_corpus (and the crashers kept).
# Usage: scripts/fuzz-discovery.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netcomm_discovery_fuzz installer/communications/tests/fuzz_discovery_corpus 1472 "$@"
