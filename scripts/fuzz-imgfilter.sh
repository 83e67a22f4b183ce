#!/bin/sh
# Fuzzes fgf_Run's band record (modes, depths, sizes, switches, levels, tables, null and apart
# buffers) for a bounded time. Usage: scripts/fuzz-imgfilter.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" imgfilter_run_fuzz - 4096 "$@"
