#!/bin/sh
# Fuzzes the install program's two cookie searches for a bounded time each: the browser's cookie
# store (arbitrary cookie files, left as the settings and the device cookie), seeded with
# installer/manager/tests/cookies_fuzz_corpus, and a Mozilla profile's "cookies.txt", seeded with
# installer/manager/tests/mozilla_cookies_fuzz_corpus (and the crashers kept).
# Usage: scripts/fuzz-setupmain-cookies.sh [seconds] [build dir]
set -e
"$(dirname "$0")/fuzz-run.sh" setupmain_cookies_fuzz installer/manager/tests/cookies_fuzz_corpus 4096 "$@"
exec "$(dirname "$0")/fuzz-run.sh" setupmain_mozilla_cookies_fuzz installer/manager/tests/mozilla_cookies_fuzz_corpus 4096 "$@"
