#!/bin/sh
# Fuzzes the driver description reader (a main and a secondary file, split by the input's first
# two bytes) for a bounded time. Usage: scripts/fuzz-ddd-reader.sh [seconds] [build dir]
# About 10-30 inputs a second, not 100: each input is read as the driver reads a description,
# every record of 21 kinds in a full and a partial read and each setting's record once more for
# each of its options, and the reader keeps no decoded record: every read decodes the record's
# texts anew through MultiByteToWideChar (a fifth of an input's time, the rest the coverage
# counters of those loops), over inputs that grow to the 30 KB of a real description.
exec "$(dirname "$0")/fuzz-run.sh" ddd_reader_fuzz driver/common/tests/fuzz_corpus 65536 "$@"
