#!/bin/sh
# Fuzzes the product-data mapping files for a bounded time: any bytes as a mapping file of a
# queue, read into the queue's per-model mappings, each mapping checked to be a run of
# "key=value;" items. Usage: scripts/fuzz-mapfile.sh [seconds] [build dir]
# About 27 inputs a second, not 100: each input unpacks the product data cabinet and asks the spooler
# for the driver's files, each answer read from the registry's store (SQLite) again (slow paths of the
# product, reported).
exec "$(dirname "$0")/fuzz-run.sh" setupcore_mapfile_fuzz installer/core/tests/mapfile_fuzz_corpus 8192 "$@"
