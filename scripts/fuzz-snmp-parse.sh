#!/bin/sh
# Fuzzes the SNMP request objects' ParseResponse over raw datagrams and GetResponses built from
# the input with each object's own request identifier, for a bounded time, seeded with
# installer/communications/tests/fuzz_parse_corpus (and the crashers kept).
# Usage: scripts/fuzz-snmp-parse.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netcomm_snmp_parse_fuzz installer/communications/tests/fuzz_parse_corpus 1472 "$@"
