#!/bin/sh
# Fuzzes the stored-text decoders (Base64 given exactly its length, and the stored form restored
# to text) for a bounded time over the kept seeds and crashers.
# Usage: scripts/fuzz-textcodec.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
"$ROOT/scripts/fuzz-run.sh" drvcommon_textcodec_fuzz driver/common/tests/textcodec_fuzz_corpus 4096 "$@"
