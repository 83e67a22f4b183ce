#!/bin/sh
# Fuzzes the raster core's line decoders for a bounded time, seeded with Sun raster coded images
# of each geometry (tests/make_line_decode_seeds.py) and the kept crashers.
# Usage: scripts/fuzz-raster-core.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_line_decode_fuzz raster/core/tests/line_decode_fuzz_corpus 4096 "$@"
