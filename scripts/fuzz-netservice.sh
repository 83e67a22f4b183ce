#!/bin/sh
# Fuzzes netservice's walk-up channel: which datagrams a channel takes and the reader of the
# installation channel's messages, over arbitrary bytes from an arbitrary sender, for a bounded
# time, seeded with installer/netservice/tests/fuzz_channel_corpus (and the crashers kept).
# Usage: scripts/fuzz-netservice.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netservice_channel_fuzz installer/netservice/tests/fuzz_channel_corpus 1476 "$@"
