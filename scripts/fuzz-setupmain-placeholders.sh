#!/bin/sh
# Fuzzes the install program's placeholder substitution (arbitrary texts and table values, into
# every output size its callers use) for a bounded time, seeded with
# installer/manager/tests/placeholders_fuzz_corpus (and the crashers kept).
# Usage: scripts/fuzz-setupmain-placeholders.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" setupmain_placeholders_fuzz installer/manager/tests/placeholders_fuzz_corpus 4096 "$@"
