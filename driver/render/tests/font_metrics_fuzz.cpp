// libFuzzer entry of the device-font records: the input is one font record's data block, read
// by the width cursor (parse and lookups of single-byte, paired, ranged and segmented codes) and
// made into the device-font table's record with its IFIMETRICS, kerning pairs and width map.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device_fonts.h"
#include "drvpdev.h"
#include "font_metrics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    // A block of its own size, so that a read past its end is seen.
    std::vector<BYTE> block(data, data + size);
    const BYTE* bytes = block.empty() ? nullptr : block.data();
    static const WORD codes[] = {0, 0x20, 0x41, 0x7F, 0xFF, 0x8140, 0x8151, 0x889F, 0x9000, 0xFFFF};
    if (bytes && size > kFontRecordHead) {
        FontMetrics m{};
        if (FontMetrics_Parse(bytes + kFontRecordHead, &m, DWORD(size - kFontRecordHead)) == 0)
            for (WORD c : codes) (void)FontMetrics_CharWidth(&m, c);
    }
    static DrvPdev pdev{};
    if (!pdev.heap) pdev.heap = HeapCreate(0, 0, 0);
    if (bytes) {
        if (DevFontRecord* r = DevFontRecord_Create(&pdev, bytes, DWORD(size))) {
            for (WORD c : codes) (void)CharWidthMap_Lookup(&r->map, c);
            DevFontRecord_Free(&pdev, r);
        }
    }
    return 0;
}
