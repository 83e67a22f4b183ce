#!/bin/sh
# Fuzzes the PostScript core's interface for its plug-ins' sheets for a bounded time: any bytes
# read as a description, every feature's options, current option and constraints asked of it.
# Usage: scripts/fuzz-ps-core-ui.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" ps_core_ui_fuzz platform/psdriver/tests/fuzz_corpus 65536 "$@"
