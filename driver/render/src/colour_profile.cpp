// The colour context's tone table and colour profiles: transforms of the renderer's ICC engine,
// built in from a colour temperature and a gamma or loaded from a profile file, each in a block
// of its own so that two steps can share one.
#include <new>

#include "clarix_color.h"
#include "drvmem.h"

namespace {

// Settings 287 and 288 index one table: the temperature from its start, the gamma code from
// its fifth entry on. Only the temperatures and gamma codes the engine knows build a table; the
// other entries stand for choices it does not offer and leave the step out.
// check-driver-numbers: table begin (the values the two tone settings choose)
constexpr WORD kToneValues[] = {5000, 6500, 9300, 0, 10, 14, 18, 22, 26, 30, 34, 38, 42, 46};
// check-driver-numbers: table end
constexpr WORD kToneGammaFrom = 4;
constexpr WORD kToneTemperatures = 6, kToneGammas = 10;

IccXform* newProfile() {
    void* block = Mem_Alloc(sizeof(IccXform));
    return block ? new (block) IccXform{} : nullptr;
}

}  // namespace

bool ToneTable_Parameters(WORD temperatureIndex, WORD gammaIndex, WORD out[2]) {
    if (!out || temperatureIndex >= kToneTemperatures || gammaIndex >= kToneGammas) return false;
    out[0] = kToneValues[temperatureIndex];
    out[1] = kToneValues[kToneGammaFrom + gammaIndex];
    return true;
}

int ToneTable_Build(IccXform** out, WORD temperature, WORD gammaCode) {
    if (!out) return -1;
    *out = nullptr;
    IccXform* table = newProfile();
    if (!table) return -2;
    if (Icc_BuiltIn(table, temperature, gammaCode)) {
        Profile_Free(table);
        return -1;
    }
    *out = table;
    return 0;
}

int Profile_Load(IccXform** out, const char* ansiPath) {
    if (!out) return -1;
    *out = nullptr;
    IccXform* profile = newProfile();
    if (!profile) return -8;
    if (const int rc = Icc_Load(profile, ansiPath)) {
        Profile_Free(profile);
        return rc;
    }
    *out = profile;
    return 0;
}

void Profile_Apply(const IccXform* profile, const BYTE* source, BYTE* destination, DWORD count) {
    Icc_Apply(profile, source, destination, count);
}

void Profile_Free(IccXform* profile) {
    if (!profile) return;
    (void)Icc_Release(profile);  // 0 for any record
    profile->~IccXform();
    Mem_Free(profile);
}
