#!/bin/sh
# Fuzzes netcomm's SNMPv1 codec readers of a reply (ResponseType and ResponseData at every
# index and destination size, the whole-message and engine decoders) over arbitrary datagrams
# for a bounded time, seeded with installer/communications/tests/fuzz_response_corpus (replies
# and the crashers kept). Usage: scripts/fuzz-snmp-response.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netcomm_snmp_response_fuzz installer/communications/tests/fuzz_response_corpus 1472 "$@"
