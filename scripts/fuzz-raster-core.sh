#!/bin/sh
# Fuzzes the raster core's line decoders for a bounded time.
# Usage: scripts/fuzz-raster-core.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_line_decode_fuzz - 4096 "$@"
