// libFuzzer entry over the format probe and the header readers (scripts/fuzz-raster-probe.sh).
#include "probe_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    probe_fuzz_one(data, size);
    return 0;
}
