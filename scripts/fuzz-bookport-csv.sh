#!/bin/sh
# Fuzzes bookport's CSV reader (the column titles and every row into records) for a bounded time.
# Usage: scripts/fuzz-bookport-csv.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" bookport_csv_fuzz addressbook/port/tests/csv_fuzz_corpus 70000 "$@"
