#!/bin/sh
# Fuzzes the format probe and the JPEG reading front for a bounded time; seeds are cjpeg files
# and our encoder's JFIF and JPEG-fax files. Usage: scripts/fuzz-jpeg-reader.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_jpeg_reader_fuzz raster/jpegtiff/tests/jpeg_reader_fuzz_corpus 65536 "$@"
