#!/bin/sh
# Fuzzes the SNMPv3 client's conversion of net-snmp variable lists (any type, name and value
# length, built from the input) into records for a bounded time, seeded with
# installer/communications/tests/fuzz_v3vars_corpus (and the crashers kept).
# Usage: scripts/fuzz-snmpv3-vars.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netcomm_snmpv3_vars_fuzz installer/communications/tests/fuzz_v3vars_corpus 4096 "$@"
