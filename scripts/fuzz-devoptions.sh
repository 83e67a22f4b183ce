#!/bin/sh
# Fuzzes devoptions' reading of device answers (a scripted device-probe library answering from
# the input) for a bounded time over the kept seeds and crashers.
# Usage: scripts/fuzz-devoptions.sh [seconds] [build dir]
# About 20-40 inputs a second, not 100: each input is a whole device answer that the option reader walks
# table by table through devprobe, which parses every object identifier of every request again.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/fuzz-run.sh" devoptions_fuzz driver/devconfig/tests/fuzz_corpus 65536 "$@"
