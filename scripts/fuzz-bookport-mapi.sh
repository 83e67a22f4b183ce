#!/bin/sh
# Fuzzes bookport's contact readers over simulated address books for a bounded time.
# Usage: scripts/fuzz-bookport-mapi.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" bookport_mapi_fuzz addressbook/port/tests/mapi_fuzz_corpus 20000 "$@"
