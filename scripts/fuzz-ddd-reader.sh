#!/bin/sh
# Fuzzes the driver description reader (a main and a secondary file, split by the input's first
# two bytes) for a bounded time. Usage: scripts/fuzz-ddd-reader.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" ddd_reader_fuzz driver/common/tests/fuzz_corpus 65536 "$@"
