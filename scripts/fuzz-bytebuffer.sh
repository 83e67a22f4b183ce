#!/bin/sh
# Fuzzes the installer library's ByteBuffer walkers for a bounded time: any bytes walked as a
# stream of values, counted strings, counted bytes and persisted buffers, each failure checked to
# leave the walk where it was. Usage: scripts/fuzz-bytebuffer.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" setupcore_bytebuffer_fuzz installer/core/tests/bytebuffer_fuzz_corpus 4096 "$@"
