// Reading and writing settings through a SettingContext, with a change's value standing in for
// the stored one where it is the setting asked for.
#include "setting_context.h"

#include "drvdma.h"

WORD SettingCtx_Read(const SettingContext* ctx, WORD id, WORD* kind, UINT64* value) {
    if (!ctx || !kind || !value) return 2;
    INT32 size = 0;
    *value = 0;
    return DrvDmaGetValue(id, ctx->devmode, ctx->printerData, kind, &size, value);
}

bool SettingCtx_Number(const SettingContext* ctx, const SettingChange* change, WORD id, DWORD* value) {
    if (!value) return false;
    if (change && change->id == id && change->value) {
        const int w = TypedValue_Width(change->type);
        if (!w) return false;
        *value = TypedValue_LoadUnsigned(change->value, w);
        return true;
    }
    WORD kind = 0;
    UINT64 raw = 0;
    if (SettingCtx_Read(ctx, id, &kind, &raw) != 0) return false;
    const int w = TypedValue_Width(kind);
    if (!w) return false;
    *value = TypedValue_LoadUnsigned(&raw, w);
    return true;
}

WORD SettingCtx_SetValue(const SettingContext* ctx, const SettingChange* change) {
    if (!ctx || !change || !change->value) return 1;
    INT32 size;
    if (change->type == 6) {
        const auto* t = static_cast<const WCHAR*>(change->value);
        size_t n = 0;
        while (t[n]) ++n;
        size = INT32((n + 1) * sizeof(WCHAR));
    } else {
        size = TypedValue_Width(change->type);
        if (!size) return 1;
    }
    // A text goes to modeaccess by its address.
    const void* text = change->value;
    const void* value = change->type == 6 ? static_cast<const void*>(&text) : change->value;
    return DrvDmaSetValue(change->id, ctx->devmode, ctx->printerData, change->type, size, value) == 0 ? 0 : 1;
}
