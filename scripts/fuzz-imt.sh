#!/bin/sh
# Fuzzes the IMT readers (the stream and its data storage, split by the input's first byte) for a
# bounded time over the kept seeds and crashers. Usage: scripts/fuzz-imt.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_imt_reader_fuzz raster/pdfmrc/tests/imt_fuzz_corpus 65536 "$@"
