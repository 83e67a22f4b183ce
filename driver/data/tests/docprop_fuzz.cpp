// libFuzzer target over the document-property file parser: every input is judged without a
// read past its end, and an accepted layout lies inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dma_docprop.h"
#include "drv_results.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<BYTE> bytes(data, data + size);  // exact size, so that ASan sees any over-read
    DocPropLayout layout;
    if (DocProp_Parse(bytes.data(), bytes.size(), &layout) == kPubOk &&
        layout.ndevSize + layout.tmbSize + layout.dfaxSize > size)
        std::abort();
    return 0;
}
