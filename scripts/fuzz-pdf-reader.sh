#!/bin/sh
# Fuzzes the PDF readers (probe, every page to a canvas, the thumbnail) over whole files for a
# bounded time over the kept seeds and crashers. Usage: scripts/fuzz-pdf-reader.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_pdf_reader_fuzz raster/pdfmrc/tests/pdf_fuzz_corpus 262144 "$@"
