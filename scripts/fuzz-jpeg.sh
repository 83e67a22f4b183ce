#!/bin/sh
# Fuzzes the JPEG decoder for a bounded time; seeds are cjpeg files of every sampling, gray,
# progressive and restart intervals. Usage: scripts/fuzz-jpeg.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_jpeg_decode_fuzz raster/jpegtiff/tests/jpeg_fuzz_corpus 65536 "$@"
