// The settings of a custom paper slot by its paper number.
#include "custom_paper_ids.h"

#include "feature_defaults.h"
#include "res_strings.h"
#include "setting_ids.h"
#include "setting_names.h"

namespace {

constexpr WORD kCustomSlots = 20;

}  // namespace

int Setting_IdsForRange(const void* value, WORD type, WORD* widthId, WORD* lengthId, WORD* nameId, WCHAR* name) {
    if (!value) return 0;
    const LONG paper = Value_ReadLong(value, type);
    for (WORD slot = 0; slot < kCustomSlots; ++slot) {
        if (Setting_PaperIdFromIndex(slot) != paper) continue;
        if (name && !ResString_CustomPaperName(slot, name)) return 0;
        if (widthId) *widthId = WORD(kFidUserPaperWidth + slot);
        if (lengthId) *lengthId = WORD(kFidUserPaperHeight + slot);
        if (nameId) *nameId = WORD(kFidUserPaperName + slot);
        return 1;
    }
    return 0;
}
