#!/bin/sh
# Fuzzes the CCITT decoders for a bounded time. Usage: scripts/fuzz-bilevel.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_bilevel_ccitt_fuzz raster/bilevel/tests/fuzz_corpus 20000 "$@"
