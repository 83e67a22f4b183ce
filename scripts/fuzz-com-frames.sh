#!/bin/sh
# Fuzzes the COM channel's frame reader (what a peer process sends) for a bounded time.
# Usage: scripts/fuzz-com-frames.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" plat_rpc_frame_fuzz platform/com/tests/rpc_frame_fuzz_corpus 4096 "$@"
