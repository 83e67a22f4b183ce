#!/bin/sh
# Fuzzes the address book program's record-to-object loads (any bytes as bookport records of
# each category, into the model holder) for a bounded time.
# Usage: scripts/fuzz-contactbook-records.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" contactbook_records_fuzz addressbook/editor/tests/records_fuzz_corpus 8192 "$@"
