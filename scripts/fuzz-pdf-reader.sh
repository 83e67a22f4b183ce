#!/bin/sh
# Fuzzes the PDF readers (probe, every page to a canvas, the thumbnail) over whole files for a
# bounded time over the kept seeds and crashers. Usage: scripts/fuzz-pdf-reader.sh [seconds] [build dir]
# About 38 inputs a second, not 100: most of an input's time goes to clearing the canvas and layer
# buffers the reader sets aside for the page sizes a document declares (a slow path of the reader,
# reported).
exec "$(dirname "$0")/fuzz-run.sh" raster_pdf_reader_fuzz raster/pdfmrc/tests/pdf_fuzz_corpus 262144 "$@"
