// libFuzzer target over the two readers of caller-given bytes: the document-property file
// parser and the settings blob's structure check. Every input is judged without a read past its
// end, and an accepted document-property layout lies inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ddm_store.h"
#include "dma_docprop.h"
#include "drv_results.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<BYTE> bytes(data, data + size);  // exact size, so that ASan sees any over-read
    DocPropLayout layout;
    if (DocProp_Parse(bytes.data(), bytes.size(), &layout) == kPubOk &&
        layout.ndevSize + layout.tmbSize + layout.dfaxSize > size)
        std::abort();
    // The blob check's answer is not the point here: only that it reads nothing outside.
    (void)DdmBlob_Check(bytes.data(), DWORD(bytes.size()));
    return 0;
}
