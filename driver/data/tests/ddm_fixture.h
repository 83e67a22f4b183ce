// What the modeaccess tests share: a context over fresh, zeroed device-mode and printer-data
// blocks, and the UTF-16 text stored at a place in them.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "ddm_context.h"
#include "priv_blocks.h"

namespace ddmtest {

struct Blocks {
    std::unique_ptr<DrvDevmode> dm = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
    std::unique_ptr<DdmContext> ctx = std::make_unique<DdmContext>();
    Blocks() {
        std::memset(dm.get(), 0, sizeof *dm);
        std::memset(pd.get(), 0, sizeof *pd);
        std::memset(ctx.get(), 0, sizeof *ctx);
        ctx->devmode = dm.get();
        ctx->printerData = pd.get();
    }
    DdmContext* c() { return ctx.get(); }
};

// The units before the first zero, at most maxUnits.
inline std::u16string wideAt(const BYTE* p, size_t maxUnits) {
    std::u16string s;
    for (size_t i = 0; i < maxUnits; ++i) {
        char16_t c;
        std::memcpy(&c, p + 2 * i, 2);
        if (!c) break;
        s += c;
    }
    return s;
}

}  // namespace ddmtest
