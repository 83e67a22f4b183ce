// libFuzzer entry over fgf_Run's record (scripts/fuzz-imgfilter.sh).
#include "fgf_run_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fgf_fuzz_one(data, size);
    return 0;
}
