#!/bin/sh
# Fuzzes the format probe and the header readers for a bounded time; seeds from
# raster/core/tests/make_probe_seeds.sh. Usage: scripts/fuzz-raster-probe.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" raster_probe_fuzz raster/core/tests/probe_fuzz_corpus 8192 "$@"
