#!/bin/sh
# Fuzzes the device reply parsers and the block executor's reply reading for a bounded time.
# Usage: scripts/fuzz-bookport.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" bookport_reply_fuzz addressbook/port/tests/fuzz_corpus 70000 "$@"
