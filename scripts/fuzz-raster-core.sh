#!/bin/sh
# Builds the raster core's libFuzzer targets with clang in their own build folder and runs
# each for a bounded time (FUZZ_SECONDS, 60 by default). Crashers land in the corpus folder's
# crash- files; keep them under raster/core/tests/fuzz/ as regression inputs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DM714E_FUZZ=ON -DM714E_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined -shared-libasan" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined -shared-libasan"
ninja -C "$build" raster_line_decode_fuzz
corpus="$build/corpus/raster_line_decode"
mkdir -p "$corpus"
# The platform layer is a shared library, so ASan's runtime is shared too.
LD_PRELOAD=$(clang++ -print-file-name=libclang_rt.asan-x86_64.so) "$build/bin/raster_line_decode_fuzz" -max_total_time="$seconds" -max_len=4096 "$corpus"
