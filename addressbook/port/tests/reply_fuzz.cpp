// libFuzzer entry over the device reply parsers and the block executor's reply reading. Busy
// answers wait on the manual clock, so they cost no real time.
#include "reply_fuzz_input.h"

#include "win/plat_clock.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool clockSet = (plat::setClock(std::make_shared<plat::ManualClock>()), true);
    (void)clockSet;
    runReplyInput(data, size);
    return 0;
}
