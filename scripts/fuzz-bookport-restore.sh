#!/bin/sh
# Fuzzes the address book backup's restore (any file as a backup) for a bounded time.
# Usage: scripts/fuzz-bookport-restore.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" bookport_restore_fuzz addressbook/port/tests/restore_fuzz_corpus 100000 "$@"
