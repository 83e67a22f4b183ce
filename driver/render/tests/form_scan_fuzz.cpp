// libFuzzer entry of the form scanner: the input is a form file, scanned alone and copied into
// a stream at three target resolutions (scripts/fuzz-form-files.sh).
#include "form_scan_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzforms::run(data, size);
    return 0;
}
