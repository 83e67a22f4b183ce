#!/bin/sh
# Fuzzes SetupAPI's INF half for a bounded time, half the time each: any bytes as an INF read
# through the line and field calls, and an INF with a cabinet whose section is installed into a
# test folder, nothing written outside its directory ids' folders.
# Usage: scripts/fuzz-setupapi-inf.sh [seconds] [build dir]
seconds=${1:-60}
half=$(( (seconds + 1) / 2 ))
[ $# -gt 0 ] && shift
"$(dirname "$0")/fuzz-run.sh" setupapi_inf_read_fuzz platform/setupapi/tests/inf_read_fuzz_corpus 65536 "$half" "$@" &&
  exec "$(dirname "$0")/fuzz-run.sh" setupapi_inf_install_fuzz platform/setupapi/tests/inf_install_fuzz_corpus 65536 "$half" "$@"
