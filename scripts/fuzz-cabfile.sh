#!/bin/sh
# Fuzzes the installer library's unpacking of cabinet files on disk for a bounded time: any bytes
# as a cabinet, unpacked whole and one file by name, nothing written outside the destination
# folder. Usage: scripts/fuzz-cabfile.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" setupcore_cabfile_fuzz installer/core/tests/cabfile_fuzz_corpus 65536 "$@"
