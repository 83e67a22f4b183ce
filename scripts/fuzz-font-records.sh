#!/bin/sh
# Fuzzes the device-font records (the width cursor and the device-font table's record) for a
# bounded time. Usage: scripts/fuzz-font-records.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" font_metrics_fuzz driver/render/tests/font_fuzz_corpus 65536 "$@"
