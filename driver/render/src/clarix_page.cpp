// The colour module's two passes over the page's held images: the first measures every band
// (after the profile steps), the second corrects each band and gives it the image adjustment
// table. The bands are fit to be written whatever the module answers.
#include <cstring>

#include "clarix_color.h"
#include "drvmem.h"
#include "drvtrace.h"
#include "wtext.h"

namespace {

// The band's pixels in one run, as the module reads them: the band itself when its rows have
// no pad, else a packed copy (null when there is no memory for it).
BYTE* packed(const ClarixBand& b, bool* copy) {
    const size_t row = size_t(b.width) * 3;
    *copy = b.rowBytes != row;
    if (!*copy) return b.pixels;
    auto* out = static_cast<BYTE*>(Mem_Alloc(row * b.height));
    if (out)
        for (DWORD y = 0; y < b.height; ++y) std::memcpy(out + row * y, b.pixels + size_t(b.rowBytes) * y, row);
    return out;
}

void unpack(const ClarixBand& b, const BYTE* from) {
    const size_t row = size_t(b.width) * 3;
    if (from == b.pixels) return;
    for (DWORD y = 0; y < b.height; ++y) std::memcpy(b.pixels + size_t(b.rowBytes) * y, from + row * y, row);
}

void eachRow(const ClarixBand& b, auto&& step) {
    for (DWORD y = 0; y < b.height; ++y) step(b.pixels + size_t(b.rowBytes) * y, b.width);
}

bool usable(const ClarixBand& b) {
    return b.pixels && b.width && b.height && b.width <= kColourMaxSide && b.height <= kColourMaxSide &&
           b.rowBytes >= size_t(b.width) * 3;
}

}  // namespace

int ClarixColor_ProcessPage(ClarixColor* context, ClarixBand* bands, DWORD count, int kind) {
    if (!context || (count && !bands)) return -1;
    for (DWORD i = 0; i < count; ++i)
        if (!usable(bands[i])) return -1;
    ClarixColor& c = *context;
    const ClarixModule& m = c.module;
    const bool wanted = m.handle && (c.runFlags & kRunCorrection) && count;
    ClarixPageInfo page{count, DWORD(kind), {0, 0}};
    WORD status = 0;
    bool ok = wanted, begun = false, noMemory = false;  // ok: the module is still in use
    if (ok) begun = ok = (status = m.begin(m.handle, c.mode, &page)) == 0;
    const BYTE* last = nullptr;
    for (DWORD i = 0; i < count; ++i) {
        const ClarixBand& b = bands[i];
        if (c.runFlags & kRunSlot1) eachRow(b, [&](BYTE* row, DWORD n) { Profile_Apply(c.slot1, row, row, n); });
        if (c.runFlags & kRunSlot2) eachRow(b, [&](BYTE* row, DWORD n) { Profile_Apply(c.slot2, row, row, n); });
        if (!ok) continue;
        bool copy = false;
        BYTE* run = packed(b, &copy);
        if (!run) {
            noMemory = true;
            ok = false;
            continue;
        }
        ok = (status = m.param(m.handle, run, b.width, b.height)) == 0;
        if (copy) Mem_Free(run);
        last = b.pixels;
    }
    bool correct = false;
    if (ok) {
        status = m.end(m.handle, last, &page);
        correct = status == kClarixCorrect;
        ok = correct || status == kClarixLeaveUncorrected;
    }
    for (DWORD i = 0; i < count; ++i) {
        const ClarixBand& b = bands[i];
        if (ok && correct) {
            bool copy = false;
            BYTE* run = packed(b, &copy);
            const size_t bytes = size_t(b.width) * 3 * b.height;
            auto* out = run ? static_cast<BYTE*>(Mem_Alloc(bytes)) : nullptr;
            if (!out) {
                noMemory = true;
            } else if ((ok = (status = m.convert(m.handle, run, out, b.width, b.height)) == 0)) {
                if (copy)
                    unpack(b, out);
                else
                    std::memcpy(b.pixels, out, bytes);
            }
            Mem_Free(out);
            if (copy) Mem_Free(run);
        }
        if (c.runFlags & kRunImageTable)
            eachRow(b, [&](BYTE* row, DWORD n) { ColorAdjust_Apply(c.tableImage, row, row, n); });
    }
    if (begun) (void)m.remove(m.handle, last, &page);  // its answer is not one the page waits for
    if (wanted && !ok && !noMemory) {
        Trace_Printf(WTEXT("ClarixColor_ProcessPage: colour module status %u, %u image(s) written uncorrected"),
                     UINT(status), UINT(count));
        return kColourModuleFailed;
    }
    return noMemory ? kColourNoScratch : 0;
}

int ClarixColor_StoreMode(const ClarixColor* context) {
    return context && (context->runFlags & kRunCorrection) ? 4 : 3;
}
