#!/bin/sh
# Fuzzes the parallel-port search's reading of IEEE 1284 device identifiers with arbitrary
# identifiers for a bounded time, seeded with installer/communications/tests/fuzz_parallel_id_corpus
# (and the crashers kept).
# Usage: scripts/fuzz-parallel-id.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netcomm_parallel_id_fuzz installer/communications/tests/fuzz_parallel_id_corpus 4096 "$@"
