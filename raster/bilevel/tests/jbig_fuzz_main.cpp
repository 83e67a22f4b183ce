// The libFuzzer entry over jbig_fuzz_one.
#include "jbig_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return jbig_fuzz_one(data, size); }
