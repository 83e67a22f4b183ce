#!/bin/sh
# Builds the format probe's fuzz target with clang (libFuzzer, ASan + UBSan) in its own build
# folder and runs it for a bounded time. Usage: scripts/fuzz-raster-probe.sh [seconds] [build dir]
set -eu
SECONDS_TO_RUN=${1:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${2:-$ROOT/build-fuzz-probe}
# clang links its static sanitizer runtime into programs only, and the platform's shared
# libraries are linked with --no-undefined: every module takes the shared runtime instead.
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DM714E_SANITIZE=ON -DM714E_FUZZ=ON -DM714E_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link "-DCMAKE_SHARED_LINKER_FLAGS=-shared-libsan" "-DCMAKE_EXE_LINKER_FLAGS=-shared-libsan" >/dev/null
LD_LIBRARY_PATH=$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export LD_LIBRARY_PATH
ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export ASAN_OPTIONS
ninja -C "$BUILD" raster_probe_fuzz
CORPUS="$BUILD/probe_corpus"
mkdir -p "$CORPUS"
# Seeds of every format (raster/core/tests/make_probe_seeds.sh); crashers found are kept
# there too, where raster_probe_fuzz_regression_test runs them on every test run.
FIXTURES="$ROOT/raster/core/tests/probe_fuzz_corpus"
M714E_HOST_ROOT=$(mktemp -d)
export M714E_HOST_ROOT
trap 'rm -rf "$M714E_HOST_ROOT"' EXIT
"$BUILD/bin/raster_probe_fuzz" -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix="$BUILD/" "$CORPUS" "$FIXTURES"
