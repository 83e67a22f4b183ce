#!/bin/sh
# Fuzzes the UTF-8 profile files for a bounded time: any bytes as a profile file, read through
# every list and value in buffers of several sizes, each result checked to stay in its buffer.
# Usage: scripts/fuzz-utf8ini.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" setupcore_utf8ini_fuzz installer/core/tests/utf8ini_fuzz_corpus 4096 "$@"
