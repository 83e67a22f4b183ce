#!/bin/sh
# Fuzzes the reading of a tag-message answer (the five known tags into their records) over
# arbitrary datagrams for a bounded time, seeded with installer/communications/tests/fuzz_tag_corpus
# (and the crashers kept).
# Usage: scripts/fuzz-tag-messages.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netcomm_tag_message_fuzz installer/communications/tests/fuzz_tag_corpus 1472 "$@"
