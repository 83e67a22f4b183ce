#!/bin/sh
# Fuzzes bookport's PC-fax book reader (any bytes as a .qad file, into a container with small
# PC-fax limits) for a bounded time.
# Usage: scripts/fuzz-bookport-gad.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" bookport_gad_fuzz addressbook/port/tests/gad_fuzz_corpus 65536 "$@"
