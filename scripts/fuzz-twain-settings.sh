#!/bin/sh
# Fuzzes the TWAIN source's stored settings (DefaultScanMode, UserSet%02d, GammaDataAmount%02d,
# GammaPoints%02d as another program may leave them) through the loads' decoding and the range
# check for a bounded time.
# Usage: scripts/fuzz-twain-settings.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" twain_settings_fuzz scan/twain/tests/settings_fuzz_corpus 8192 "$@"
