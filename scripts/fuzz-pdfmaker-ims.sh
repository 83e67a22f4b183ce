#!/bin/sh
# Fuzzes the PDF maker's page input for a bounded time: IMS streams and one-image pages in
# chunks of any size through the task's public calls, seeded with
# raster/pdfmaker/tests/pdfmaker_ims_fuzz_corpus.
# Usage: scripts/fuzz-pdfmaker-ims.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" pdfmaker_ims_fuzz raster/pdfmaker/tests/pdfmaker_ims_fuzz_corpus 65536 "$@"
