// The description's capability bits as the renderer asks for them.
#include "caps.h"

#include "ddd_facts.h"

int Caps_Test(DrvPdev* pdev, DWORD capability, int* out) {
    if (!pdev || !out) return -1;
    DWORD words[2] = {};
    if (Ddd_GetCapabilityBits(pdev->ddd, words) == 0) {
        *out = 0;
        return -1;
    }
    *out = CapBits_Test(words, capability);
    return 0;
}
