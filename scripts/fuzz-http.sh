#!/bin/sh
# Fuzzes the download road (the Internet client library and XHttp) with arbitrary server replies
# on a loopback socket for a bounded time, seeded with installer/communications/tests/fuzz_http_corpus
# (and the crashers kept).
# Usage: scripts/fuzz-http.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" netcomm_http_fuzz installer/communications/tests/fuzz_http_corpus 8192 "$@"
