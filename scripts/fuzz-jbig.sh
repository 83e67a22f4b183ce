#!/bin/sh
# Fuzzes the T.85 and T.43 readers for a bounded time; seeds (jbigkit and our own streams) from
# raster/bilevel/tests/make_jbig_seeds.sh. Usage: scripts/fuzz-jbig.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_bilevel_jbig_fuzz raster/bilevel/tests/jbig_fuzz_corpus 16384 "$@"
