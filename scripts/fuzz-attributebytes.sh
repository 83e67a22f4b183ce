#!/bin/sh
# Fuzzes the installer library's attribute-bytes import for a bounded time: any bytes imported as
# an indexed-list state, walked, nested lists taken out, re-serialised and imported again.
# Usage: scripts/fuzz-attributebytes.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" setupcore_attributelist_fuzz installer/core/tests/attributelist_fuzz_corpus 4096 "$@"
