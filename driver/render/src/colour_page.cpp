// An image about to be drawn as the colour context sees it: which image steps its rows take,
// and whether the colour module corrects it with the page's other held images, which a
// different image first sends on their way.
#include "clarix_color.h"
#include "drvpdev.h"
#include "drvservices.h"
#include "page_images.h"
#include "rd_settings.h"

namespace {

constexpr DWORD kClassKeep = 0, kClassHold = 1, kClassDirect = 2;

INT64 effective(DrvPdev* pdev, WORD id) {
    WORD type = 0;
    INT32 size = 0;
    UINT64 value = 0;
    // An unreadable setting asks for nothing.
    return Setting_GetEffectiveEx(id, &pdev->devmode, nullptr, &type, &size, &value) ? 0 : INT64(WORD(value));
}

bool deepColour(DWORD bits) { return bits == 16 || bits == 24 || bits == 32; }

}  // namespace

int ColorPage_ClassifyImage(ClarixColor* context, DWORD kind, DWORD width, DWORD height, DWORD bitsPerPixel,
                            DWORD rop) {
    if (!context) return kClassDirect;
    ClarixColor& c = *context;
    const bool same = kind == c.lastImageKind && width == c.lastImageWidth && height == c.lastImageHeight &&
                      bitsPerPixel == c.lastImageBits;
    c.lastImageKind = kind, c.lastImageWidth = width, c.lastImageHeight = height, c.lastImageBits = bitsPerPixel;
    if (!deepColour(bitsPerPixel) || rop != kRopSourceCopy) return kClassDirect;
    return same && (c.runFlags & kRunCorrection) ? kClassKeep : kClassHold;
}

int ColorPage_PrepareImage(DrvPdev* pdev, DWORD kind, DWORD width, DWORD height, DWORD bitsPerPixel, DWORD rop) {
    if (!pdev || !pdev->colourSetup) return 0;
    ClarixColor& c = *pdev->colourSetup;
    const INT64 output = effective(pdev, kSetColourSelect), mode = effective(pdev, kSetClarixMode);
    c.runFlags &= WORD(~(kRunImageTable | kRunSlot1 | kRunSlot2 | kRunGray));
    if (c.slot1) c.runFlags |= kRunSlot1;
    if (c.slot2) c.runFlags |= kRunSlot2;
    if (c.tableImage) c.runFlags |= kRunImageTable;
    if (output == 1) c.runFlags |= kRunGray;
    if (!c.module.handle || mode == 0) return 0;
    const int verdict = ColorPage_ClassifyImage(&c, kind, width, height, bitsPerPixel, rop);
    if (verdict == kClassKeep) return 0;
    if (PageOut_FlushImages(pdev, 1)) return -1;
    if (verdict == kClassHold)
        c.runFlags |= kRunCorrection;
    else
        c.runFlags &= WORD(~kRunCorrection);
    return 0;
}
