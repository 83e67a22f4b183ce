#!/bin/sh
# Fuzzes the installer library's stored settings for a bounded time: any bytes built into a
# persistent store (both ways of taking it) and restored as a compressed buffer state, so that
# cabinet images from arbitrary bytes reach the cabinet module through the memory files.
# Usage: scripts/fuzz-settings-store.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" setupcore_persistentattributes_fuzz installer/core/tests/persistentattributes_fuzz_corpus 65536 "$@"
