#!/bin/sh
# Builds the CCITT decoder fuzz target with clang (libFuzzer, ASan + UBSan) in its own build
# folder and runs it for a bounded time. Usage: scripts/fuzz-bilevel.sh [seconds] [build dir]
set -eu
SECONDS_TO_RUN=${1:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${2:-$ROOT/build-fuzz-bilevel}
# clang links its static sanitizer runtime into programs only, and the platform's shared
# libraries are linked with --no-undefined: every module takes the shared runtime instead.
# The coders themselves carry the coverage instrumentation that guides the fuzzer.
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DM714E_SANITIZE=ON -DM714E_FUZZ=ON -DM714E_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link "-DCMAKE_SHARED_LINKER_FLAGS=-shared-libsan" "-DCMAKE_EXE_LINKER_FLAGS=-shared-libsan" >/dev/null
LD_LIBRARY_PATH=$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export LD_LIBRARY_PATH
# The runtime comes in as a shared library beside the others, not first of all.
ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export ASAN_OPTIONS
ninja -C "$BUILD" raster_bilevel_ccitt_fuzz
CORPUS="$BUILD/ccitt_corpus"
mkdir -p "$CORPUS"
# Valid streams of each coder as seeds; crashers found are kept there as regression inputs.
FIXTURES="$ROOT/raster/bilevel/tests/fuzz_corpus"
set --
[ -d "$FIXTURES" ] && set -- "$FIXTURES"
M714E_HOST_ROOT=$(mktemp -d)
export M714E_HOST_ROOT
trap 'rm -rf "$M714E_HOST_ROOT"' EXIT
"$BUILD/bin/raster_bilevel_ccitt_fuzz" -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=2048 \
  -max_len=20000 "$CORPUS" "$@"
