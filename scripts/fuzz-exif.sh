#!/bin/sh
# Fuzzes the Exif probe in both forms for a bounded time; seeds are exiftool's Exif in cjpeg and
# libtiff files (raster/jpegtiff/tests/make_exif_seeds.sh). Usage: scripts/fuzz-exif.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_exif_probe_fuzz raster/jpegtiff/tests/exif_fuzz_corpus 65536 "$@"
