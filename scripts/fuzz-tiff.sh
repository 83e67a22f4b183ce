#!/bin/sh
# Fuzzes the TIFF reader (page headers and every line of every page) for a bounded time; seeds
# are small tiffcp files of every strip coding. Usage: scripts/fuzz-tiff.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_tiff_read_fuzz raster/jpegtiff/tests/tiff_fuzz_corpus 65536 "$@"
