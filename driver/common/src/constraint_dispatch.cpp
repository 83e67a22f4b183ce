// The property sheets' side of a judged change: confirmation texts of the built-in rules, the
// message of each conflict kind and its answer, and the notices around them.
#include "constraint_dispatch.h"

#include <cstring>
#include <vector>

#include "conflict_messages.h"
#include "constraint_ids.h"
#include "ddd_facts.h"
#include "devmode_validation.h"
#include "drvmem.h"
#include "stamps.h"
#include "wtext.h"

namespace {

constexpr UINT kStrReplacement = 426;
constexpr DWORD kCapNoPlainConflictBox = 48;  // plain conflicts are refused without a message

// A text setting's stored text; false when it cannot be read.
bool storedText(const SettingContext* ctx, WORD id, const WCHAR** out) {
    WORD kind = 0;
    UINT64 raw = 0;
    if (SettingCtx_Read(ctx, id, &kind, &raw) != 0 || kind != 6) return false;
    *out = reinterpret_cast<const WCHAR*>(UINT_PTR(raw));
    return true;
}
bool nonEmpty(const SettingContext* ctx, WORD id, bool* out) {
    const WCHAR* t = nullptr;
    if (!storedText(ctx, id, &t)) return false;
    *out = t && t[0];
    return true;
}

void clear(ConfirmTexts* texts) { ConfirmTexts_Free(texts); }

// A text entry's value: a pointer to the empty text that follows it in the same block.
void* emptyTextValue() {
    auto* block = static_cast<BYTE*>(Mem_Alloc(sizeof(WCHAR*) + sizeof(WCHAR)));
    if (!block) return nullptr;
    WCHAR* text = reinterpret_cast<WCHAR*>(block + sizeof(WCHAR*));
    std::memcpy(block, &text, sizeof text);
    return block;
}

// Either dispatch box with the texts; 0 accepted.
int confirm(HWND window, const SettingContext* ctx, const SettingChange* change, const WCHAR* oldText,
            const WCHAR* newText, const ConflictText* record) {
    return Msg_ConflictConfirm(window, ctx, change, oldText, newText, record);
}

}  // namespace

void ConfirmTexts_Free(ConfirmTexts* texts) {
    if (!texts) return;
    Mem_Free(texts->oldText);
    Mem_Free(texts->newText);
    for (WORD i = 0; texts->entries && i < texts->count; ++i) Mem_Free(texts->entries[i].value);
    Mem_Free(texts->entries);
    *texts = ConfirmTexts{};
}

WORD Builtin_ConfirmText(DrvDevmode* devmode, PrinterDataBlock* printerData, ConfirmTexts* texts) {
    if (!texts) return 1;
    *texts = ConfirmTexts{};
    if (!devmode || !printerData) return 1;
    const SettingContext ctx{nullptr, devmode, printerData};
    const WCHAR* overlay = nullptr;
    if (!storedText(&ctx, kCidOverlayText, &overlay)) return 1;
    WCHAR label[kDisplayUnits], replacement[kDisplayUnits];
    HMODULE module = nullptr;
    WCHAR* made = nullptr;
    // The label and the replacement come from the resource module; missing ones show empty.
    if (!Text_LoadFormat(module, &made, kDisplayUnits, kMsgStampName)) label[0] = 0;
    else std::memcpy(label, made, (WString(made).size() + 1) * sizeof(WCHAR)), Mem_Free(made);
    if (!Text_LoadFormat(module, &made, kDisplayUnits, kStrReplacement)) replacement[0] = 0;
    else std::memcpy(replacement, made, (WString(made).size() + 1) * sizeof(WCHAR)), Mem_Free(made);
    if (!Text_LoadFormat(module, &texts->oldText, 0, kMsgSettingLine, label, overlay ? overlay : WTEXT("")) ||
        !Text_LoadFormat(module, &texts->newText, 0, kMsgSettingLine, label, replacement)) {
        clear(texts);
        return 2;
    }
    texts->entries = static_cast<ChangeEntry*>(Mem_Alloc(3 * sizeof(ChangeEntry)));
    if (!texts->entries) {
        clear(texts);
        return 2;
    }
    const WORD ids[3] = {kCidOverlayText, kCidOverlayText2, kCidOverlayText3};
    for (WORD i = 0; i < 3; ++i) {
        void* value = emptyTextValue();
        if (!value) {
            clear(texts);
            return 2;
        }
        texts->entries[i] = ChangeEntry{ids[i], 6, 8, value};
        texts->count = WORD(i + 1);
    }
    return 0;
}

WORD Output_ConfirmText(const SettingContext* ctx, ConfirmTexts* texts) {
    if (!texts) return 1;
    *texts = ConfirmTexts{};
    if (!ctx) return 1;
    WCHAR name[kDisplayUnits], on[kDisplayUnits], off[kDisplayUnits];
    const DWORD one = 1, zero = 0;
    if (!Setting_FormatDisplay(0, nullptr, ctx, name, kCidJournal, nullptr, nullptr) ||
        !Setting_FormatDisplay(0, nullptr, ctx, on, kCidJournal, &one, nullptr) ||
        !Setting_FormatDisplay(0, nullptr, ctx, off, kCidJournal, &zero, nullptr))
        return 1;
    if (!Text_LoadFormat(nullptr, &texts->oldText, 0, kMsgSettingLine, name, on) ||
        !Text_LoadFormat(nullptr, &texts->newText, 0, kMsgSettingLine, name, off)) {
        clear(texts);
        return 1;
    }
    texts->entries = static_cast<ChangeEntry*>(Mem_Alloc(sizeof(ChangeEntry)));
    void* value = Mem_Alloc(4);  // zero-filled: the switch off
    if (!texts->entries || !value) {
        Mem_Free(value);
        clear(texts);
        return 2;
    }
    texts->entries[0] = ChangeEntry{kCidJournal, 1, 4, value};
    texts->count = 1;
    return 0;
}

WORD Constraint_Collect(HANDLE printer, const SettingContext* ctx, const SettingChange* change, ConfirmTexts* texts) {
    if (!ctx || !ctx->description || !change || !texts) return 1;
    *texts = ConfirmTexts{};
    DWORD n = 0;
    bool text = false;
    const bool hasValue = change->value != nullptr;
    switch (change->id) {
        case kCidPublicPaper:
            if (!SettingCtx_Number(ctx, change, kCidPublicPaper, &n) || !nonEmpty(ctx, kCidOverlayText, &text))
                return 1;
            if (hasValue && SHORT(n) >= 307 && SHORT(n) <= 310 && text)
                return Builtin_ConfirmText(ctx->devmode, ctx->printerData, texts);
            return 0;
        case kCidPoster:
            if (!nonEmpty(ctx, kCidOverlayText, &text)) return 1;
            return text ? Builtin_ConfirmText(ctx->devmode, ctx->printerData, texts) : 0;
        case kCidStampName: {
            DWORD journal = 0;
            if (!hasValue) return 0;
            if (change->type != 6 || !SettingCtx_Number(ctx, nullptr, kCidJournal, &journal)) return 1;
            if (!journal) return 0;
            auto* record = static_cast<StampRecord*>(Mem_Alloc(sizeof(StampRecord)));
            if (!record) return 2;
            const bool closing = Stamp_Get(printer, static_cast<const WCHAR*>(change->value), record, 0,
                                           ctx->description) == kStampOk &&
                                 record->zero != 0;
            Mem_Free(record);
            return closing ? Output_ConfirmText(ctx, texts) : 0;
        }
        case kCidLayoutKind:
            if (!SettingCtx_Number(ctx, change, kCidLayoutKind, &n) || !nonEmpty(ctx, kCidOverlayText, &text))
                return 1;
            return hasValue && n == 1 && text ? Builtin_ConfirmText(ctx->devmode, ctx->printerData, texts) : 0;
        case kCidJournal:
            if (!SettingCtx_Number(ctx, change, kCidJournal, &n) || !nonEmpty(ctx, kCidOverlayText3, &text)) return 1;
            return hasValue && n != 0 && text ? Builtin_ConfirmText(ctx->devmode, ctx->printerData, texts) : 0;
        default:
            return 1;
    }
}

WORD Constraint_Dispatch(HWND window, const SettingContext* ctx, const SettingChange* change, const WCHAR* oldText,
                         const WCHAR* newText, const ConflictText* record) {
    if (!ctx || !ctx->description || !change || !record) return kAnswerError;
    switch (record->kind) {
        case 0: case 4: case 9:
            return kAnswerGoAhead;
        case 2:
            if (!Ddd_HasCapability(ctx->description, CapBit(kCapNoPlainConflictBox)))
                (void)Msg_Conflict(window, ctx, change, oldText, record);  // refused either way
            return kAnswerRefused;
        case 3:
            return confirm(window, ctx, change, oldText, newText, record) == 0 ? kAnswerGoAhead : kAnswerRefused;
        case 5:
            return Msg_Requirement(window, ctx, change, record) == 0 ? kAnswerGoAhead : kAnswerRefused;
        case 7:
            (void)Msg_Warning(window, ctx, change, record);  // the sheets decide after the warning
            return kAnswerWarned;
        case 8:
            return confirm(window, ctx, change, oldText, newText, record) == 0 ? kAnswerGoAhead : kAnswerWarned;
        case 10: case 11: case 12: case 13:
            (void)Msg_Refused(window, ctx, change, record);  // refused either way
            return kAnswerRefused;
        default:
            return kAnswerError;
    }
}

WORD Constraint_Notify(HWND window, const SettingContext* ctx, const ConflictText* record) {
    if (ctx && record) (void)Msg_NotifyRule(window, ctx, record);  // a notice only; nothing to decide
    return 4;
}

WORD Constraint_ResolveOne(HWND window, const SettingContext* ctx, const SettingChange* change) {
    WORD* list = nullptr;
    const WORD r = Paper_CheckLayout(ctx, change, &list);
    WORD answer = kAnswerError;
    if (r == 0) answer = kAnswerGoAhead;
    else if (r == 13 || r == 14)
        answer = Msg_Layout(window, r == 13 ? 17 : 16, ctx, change, list) == 0 ? kAnswerGoAhead : kAnswerRefused;
    Mem_Free(list);
    return answer;
}

WORD Constraint_Prepare(HWND window, DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData,
                        const WORD* ids, WORD n) {
    if (!window || !description || !devmode || !printerData || !ids || n == 0) return 1;
    std::vector<WORD> list(ids, ids + n);
    list.push_back(0);
    const SettingContext ctx{description, devmode, printerData};
    const int r = Msg_ChangedNotice(window, &ctx, list.data());
    return r == 0 ? 0 : r == 8 ? 8 : 1;
}
