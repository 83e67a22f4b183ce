#!/bin/sh
# Fuzzes the PDF maker's readers of callers' parameter records for a bounded time: security
# records through the encryption layer, signature records and signing times through the
# signature builder, and the string escaping, seeded with raster/pdfmaker/tests/pdfmaker_fuzz_corpus.
# Usage: scripts/fuzz-pdfmaker.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" pdfmaker_fuzz raster/pdfmaker/tests/pdfmaker_fuzz_corpus 4096 "$@"
