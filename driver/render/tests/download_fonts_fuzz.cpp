// libFuzzer entry of the downloaded fonts: TrueType files read, substituted and sent as outlines,
// and the same bytes as a device font's metrics block (scripts/fuzz-font-downloads.sh).
#include "download_fonts_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzdownload::run(data, size);
    return 0;
}
