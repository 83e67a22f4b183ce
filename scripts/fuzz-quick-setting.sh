#!/bin/sh
# Fuzzes the address book program's quick-setting file reader ("Data.dat": any bytes, and the same
# after a well-formed header block) for a bounded time.
# Usage: scripts/fuzz-quick-setting.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" contactbook_quick_file_fuzz addressbook/editor/tests/quick_file_fuzz_corpus 4096 "$@"
