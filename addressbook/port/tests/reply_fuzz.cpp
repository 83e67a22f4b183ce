// libFuzzer entry over the device reply parsers and the block executor's reply reading.
#include "reply_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runReplyInput(data, size);
    return 0;
}
