#!/bin/sh
# Fuzzes bookport's contact readers over simulated address books for a bounded time.
# Usage: scripts/fuzz-bookport-mapi.sh [seconds] [build dir]
# About 30-50 inputs a second, not 100: each input opens the contact stores as bookport does, loading the
# address book and messaging modules by name, and the platform's LoadLibraryW searches its folders on
# every load (a slow path of the platform layer, reported).
exec "$(dirname "$0")/fuzz-run.sh" bookport_mapi_fuzz addressbook/port/tests/mapi_fuzz_corpus 20000 "$@"
