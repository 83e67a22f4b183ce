#!/bin/sh
# Fuzzes enrol's reading of a stored reminder date ("Date" values of any text) against any day,
# for a bounded time, seeded with installer/registration/tests/fuzz_date_corpus (and the crashers kept).
# Usage: scripts/fuzz-enrol.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" enrol_reminder_date_fuzz installer/registration/tests/fuzz_date_corpus 256 "$@"
