#!/bin/sh
# Fuzzes the install program's search of the browser's cookie store (arbitrary cookie files, left
# as the settings and the device cookie) for a bounded time, seeded with
# installer/manager/tests/cookies_fuzz_corpus (and the crashers kept).
# Usage: scripts/fuzz-setupmain-cookies.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" setupmain_cookies_fuzz installer/manager/tests/cookies_fuzz_corpus 4096 "$@"
