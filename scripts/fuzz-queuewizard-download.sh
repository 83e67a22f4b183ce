#!/bin/sh
# Fuzzes the file name a file group's download takes from its address (any text, any buffer
# size) for a bounded time, seeded with installer/manager/tests/download_name_fuzz_corpus (and
# the crashers kept).
# Usage: scripts/fuzz-queuewizard-download.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" queuewizard_download_fuzz installer/manager/tests/download_name_fuzz_corpus 4096 "$@"
