#!/bin/sh
# Builds one libFuzzer target with clang (ASan + UBSan) in the fuzz build folder and runs it for
# a bounded time over its seeds. The fuzz-*.sh scripts name the target and its seeds.
# Usage: scripts/fuzz-run.sh <target> <seed folder or -> <max input length> [seconds] [build dir]
set -eu
TARGET=$1
SEEDS=$2
MAX_LEN=$3
SECONDS_TO_RUN=${4:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${5:-$ROOT/build-fuzz}
# clang links its static sanitizer runtime into programs only, and the platform's shared
# libraries are linked with --no-undefined: every module takes the shared runtime instead.
# The code under test carries the coverage instrumentation that guides the fuzzer. It is built
# at -O1, as the sanitizer preset builds it: a Debug build's own -O0 spent nearly half of every input of
# the registry's target in calls no optimiser would leave (each standard container step a call,
# with its coverage counters), and the fuzzer's bookkeeping of the features they add.
# Several scripts may run at once: one at a time configures and builds in the folder.
mkdir -p "$BUILD"
(
  flock 9
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DM714E_SANITIZE=ON -DM714E_FUZZ=ON -DM714E_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" "-DCMAKE_C_FLAGS_DEBUG=-g -O1" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-shared-libsan" "-DCMAKE_EXE_LINKER_FLAGS=-shared-libsan" >/dev/null
  ninja -C "$BUILD" "$TARGET"
) 9>"$BUILD/.fuzz-build.lock"
LD_LIBRARY_PATH=$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export LD_LIBRARY_PATH
# The runtime comes in as a shared library beside the others, not first of all.
ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export ASAN_OPTIONS
# What the fuzzer finds grows in the build folder; crashers (written beside it) are kept by
# hand in the seed folder, which the regression tests read.
CORPUS="$BUILD/corpus/$TARGET"
mkdir -p "$CORPUS"
set --
[ "$SEEDS" != - ] && [ -d "$ROOT/$SEEDS" ] && set -- "$ROOT/$SEEDS"
# Seed folders outside the tree (absolute paths) that a fuzz-*.sh script prepares.
for more in ${FUZZ_MORE_SEEDS:-}; do
  if [ -d "$more" ]; then set -- "$@" "$more"; fi
done
M714E_HOST_ROOT=$(mktemp -d)
export M714E_HOST_ROOT
trap 'rm -rf "$M714E_HOST_ROOT"' EXIT
"$BUILD/bin/$TARGET" -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=2048 -max_len="$MAX_LEN" \
  -artifact_prefix="$BUILD/$TARGET-" "$CORPUS" "$@"
