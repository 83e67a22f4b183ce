// The paper size checks of the constraint engine and the paper size helpers they share with
// the messages and the layout check.
#include "paper_checks.h"

#include <cstring>

#include "constraint_ids.h"
#include "ddd_facts.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "setting_ids.h"

namespace {

// Capability mask: a private source of 258 stands for itself, not for the public source.
constexpr DWORD kCapMaskSourceOwnValue = 0x10;
// The fixed sources of groups 0x1400 and 0x1800.
constexpr WORD kFixedSourceSecond = 4;
constexpr WORD kFixedSourceThird = 264;

bool readWord(const SettingContext* ctx, const SettingChange* change, WORD id, WORD* out) {
    DWORD v = 0;
    if (!SettingCtx_Number(ctx, change, id, &v)) return false;
    *out = WORD(v);
    return true;
}
bool readDword(const SettingContext* ctx, const SettingChange* change, WORD id, DWORD* out) {
    return SettingCtx_Number(ctx, change, id, out);
}

struct Limits {
    WORD minW, minH, maxW, maxH;
    bool fits(WORD w, WORD h) const { return minW <= w && w <= maxW && minH <= h && h <= maxH; }
};

// 0, 1 or 7 as Setting_GetRangeOfRecord.
WORD rangeOf(const SettingContext* ctx, WORD kind, WORD id, Limits* l) {
    return Setting_GetRangeOfRecord(ctx->description, kind, id, &l->minW, &l->minH, &l->maxW, &l->maxH);
}

}  // namespace

bool Paper_IsUserOrCustom(WORD code) { return code == kPaperCustom || Setting_IsPaperSizeId(code); }

int PaperCtx_Gather(const SettingContext* ctx, const SettingChange* change, PaperCtx* out, WORD* bits) {
    if (!ctx || !out) return 0;
    PaperCtx p{};
    WORD b = 0;
    if (!readWord(ctx, change, kCidPaper, &p.paper)) return 0;
    if (p.paper == kPaperSameAsPublic) {
        if (!readWord(ctx, change, kCidPublicPaper, &p.paper)) return 0;
        b |= kPaperBitPublicPaper;
    } else {
        b |= kPaperBitPaper;
    }
    if (!readWord(ctx, change, kCidSource, &p.source)) return 0;
    if (p.source == kSourceSameAsPublic && !Ddd_HasCapability(ctx->description, kCapMaskSourceOwnValue)) {
        if (!readWord(ctx, change, kCidPublicSource, &p.source)) return 0;
        b |= kPaperBitPublicSource;
    } else {
        b |= kPaperBitSource;
    }
    if (!readWord(ctx, change, kCidPaperType, &p.paperType)) return 0;
    b |= kPaperBitPaperType;
    if (!readDword(ctx, change, kCidPaperTypeCheck, &p.paperTypeCheck)) return 0;
    if (!readWord(ctx, change, kCidBannerSource, &p.bannerSource)) return 0;
    b |= kPaperBitBannerSource;
    if (!readDword(ctx, change, kCidBanner, &p.banner)) return 0;
    if (!readWord(ctx, change, kCidOutputBin, &p.outputBin)) return 0;
    b |= kPaperBitOutputBin;
    if (!readWord(ctx, change, kCidSecondPaper, &p.secondPaper)) return 0;
    b |= kPaperBitSecondPaper;
    if (!readWord(ctx, change, kCidThirdPaper, &p.thirdPaper)) return 0;
    b |= kPaperBitThirdPaper;
    *out = p;
    if (bits) *bits = b;
    return 1;
}

WORD Rule_CheckSizeOp(const SettingContext* ctx, const SettingChange* change, const DddItem* item, WORD* bits) {
    if (!ctx || !item) return 1;
    PaperCtx p;
    WORD gathered = 0;
    if (!PaperCtx_Gather(ctx, change, &p, &gathered)) return 1;
    if (!Paper_IsUserOrCustom(p.paper)) return 10;
    WORD w = 0, h = 0;
    if (!SettingCtx_GetSize(ctx, p.paper, &w, &h)) return 1;
    Limits l{};
    if (item->op == 8) {
        const WORD r = rangeOf(ctx, kDddKindSizeRanges, p.paperType, &l);
        if (r == 1) return 1;
        if (r == 0 && l.fits(w, h)) return 10;
        if (bits) *bits = gathered & 0x13;
        return 9;
    }
    const WORD r = rangeOf(ctx, kDddKindSizeRanges, p.source, &l);
    if (r == 1) return 1;
    bool fits = false;
    if (r == 0) {
        switch (item->op) {
            case 11: fits = l.fits(h, w); break;
            case 12: fits = l.fits(w, h) || l.fits(h, w); break;
            default: fits = l.fits(w, h); break;
        }
    }
    if (fits) return 10;
    if (bits) *bits = gathered & 0x0F;
    return 9;
}

WORD Rule_CheckRangeRecord(const SettingContext* ctx, const SettingChange* change, WORD range, WORD* bits) {
    if (!ctx || !ctx->description) return 1;
    WORD code = 0;
    if (!readWord(ctx, change, kCidPaper, &code)) return 1;
    if (!Setting_IsPaperSizeId(code)) {
        if (code != kPaperSameAsPublic) return 10;
        if (!readWord(ctx, change, kCidPublicPaper, &code)) return 1;
        if (!Paper_IsUserOrCustom(code)) return 10;
    }
    WORD w = 0, h = 0;
    if (!SettingCtx_GetSize(ctx, code, &w, &h)) return 1;
    DddValue* v = nullptr;
    if (Ddd_GetRecord(0, ctx->description->main, ctx->description->secondary, kDddKindRange, range, 0, &v) != kDddOk)
        return 1;
    auto* r = reinterpret_cast<DddRange*>(v);
    const Limits l{r->first.a, r->first.b, r->second.a, r->second.b};
    (void)DddValue_Free(&v, -1);  // a release
    if (l.fits(w, h)) return 10;
    if (bits) *bits = kPaperBitPaper;
    return 9;
}

WORD Rule_CheckGroup(WORD mode, const SettingContext* ctx, const SettingChange* change, const DddRule* rule,
                     WORD* bits) {
    if (!rule) return 2;
    WORD none = 0;
    if (!bits) bits = &none;
    if (Rule_SkippedInMode(mode, rule->flags)) return 0;
    PaperCtx p;
    WORD gathered = 0;
    if (!PaperCtx_Gather(ctx, change, &p, &gathered)) return 2;
    WORD paper = p.paper, kind = kDddKindSizeRanges, id = 0, kept = 0;
    bool applies = true;
    switch (rule->flags & kRuleGroupMask) {
        case 0x0400: id = p.source, kept = 0x0F; break;
        case 0x0800: id = p.paperType, kept = 0x13, applies = p.paperTypeCheck != 0; break;
        case 0x0C00: kind = kDddKindSizeRanges2, id = p.outputBin, kept = 0x23; break;
        case 0x1400: paper = p.secondPaper, id = kFixedSourceSecond, kept = 0x40; break;
        case 0x1800: paper = p.thirdPaper, id = kFixedSourceThird, kept = 0x80; break;
        case 0x1C00: paper = p.thirdPaper, kind = kDddKindSizeRanges2, id = p.outputBin, kept = 0xA0; break;
        case 0x2000: paper = p.secondPaper, kind = kDddKindSizeRanges2, id = p.outputBin, kept = 0x60; break;
        case 0x2400: id = p.bannerSource, kept = 0x803, applies = p.banner != 0; break;
        default: applies = false; break;
    }
    if (!applies) {
        *bits = 0;
        return 0;
    }
    WORD w = 0, h = 0;
    if (!SettingCtx_GetSize(ctx, paper, &w, &h)) return 2;
    Limits l{};
    const WORD r = rangeOf(ctx, kind, id, &l);
    if (r == 1) return 2;
    // A record that names no paper range sets no limits to break.
    if (r == 7 || l.fits(w, h)) {
        *bits = 0;
        return 0;
    }
    WORD fixed = 0;
    const WORD group = rule->flags & kRuleGroupMask;
    if (group == 0x1400 || group == 0x1800) {
        const WORD sources[3] = {kCidFixedSource1, kCidFixedSource2, kCidFixedSource3};
        for (int i = 0; i < 3; ++i) {
            WORD s = 0;
            if (!readWord(ctx, change, sources[i], &s)) return 2;
            if (s == id) fixed |= WORD(kPaperBitFixedSource1 << i);
        }
    }
    *bits |= WORD((gathered & kept) | fixed);
    return 1;
}

WORD Rule_CheckCustomSize(WORD mode, const SettingContext* ctx, const SettingChange* change, const DddRule* rule) {
    if (!rule || !ctx) return 2;
    if (Rule_SkippedInMode(mode, rule->flags)) return 0;
    PaperCtx p;
    WORD gathered = 0;
    if (!PaperCtx_Gather(ctx, change, &p, &gathered)) return 2;
    if (!Paper_IsUserOrCustom(p.paper)) return 0;
    WORD w = 0, h = 0;
    if (!SettingCtx_GetSize(ctx, p.paper, &w, &h)) return 2;
    Limits l{w, h, w, h};
    DddValue* v = nullptr;
    if (Ddd_GetRecord(0, ctx->description->main, ctx->description->secondary, kDddKindPaper, p.paper, 0, &v) ==
        kDddOk) {
        WORD a = 0, b = 0;
        if (DddValue_GetType10Data(v, &a, &b) == 0) l.minW = a, l.minH = b;
        if (DddValue_GetType10Margins(v, &a, &b) == 0) l.maxW = a, l.maxH = b;
        (void)DddValue_Free(&v, -1);  // a release
    }
    return l.fits(w, h) ? 0 : 1;
}

// --- helpers ---

int Setting_GetUserSize(const SettingContext* ctx, WORD code, WORD* width, WORD* height) {
    if (!ctx || !width || !height) return 0;
    const WORD index = Setting_PaperIdIndex(code);
    if (index == 0xFFFF) return 0;
    DWORD w = 0, h = 0;
    if (!SettingCtx_Number(ctx, nullptr, WORD(kCidUserWidth + index), &w) ||
        !SettingCtx_Number(ctx, nullptr, WORD(kCidUserHeight + index), &h))
        return 0;
    *width = WORD(w);
    *height = WORD(h);
    return 1;
}

int SettingCtx_GetSize(const SettingContext* ctx, WORD code, WORD* width, WORD* height) {
    if (!ctx || !ctx->description || !width || !height) return 0;
    if (Setting_IsPaperSizeId(code)) return Setting_GetUserSize(ctx, code, width, height);
    if (code == kPaperCustom) {
        SHORT w = 0, l = 0;
        if (!Setting_GetSizePair(ctx->devmode, ctx->printerData, &w, &l)) return 0;
        *width = WORD(w);
        *height = WORD(l);
        return 1;
    }
    DddValue* v = nullptr;
    if (Ddd_GetRecord(0, ctx->description->main, ctx->description->secondary, kDddKindPaper, code, 0, &v) != kDddOk)
        return 0;
    const WORD r = DddValue_GetType10Data(v, width, height);
    (void)DddValue_Free(&v, -1);  // a release
    return r == 0 ? 1 : 0;
}

int Paper_GetPrintableDims(const SettingContext* ctx, WORD code, WORD* width, WORD* height) {
    if (!ctx || !ctx->description || !width || !height) return 1;
    DddValue* v = nullptr;
    const WORD found =
        Ddd_GetRecord(0, ctx->description->main, ctx->description->secondary, kDddKindPaper, code, 0, &v);
    if (!Paper_IsUserOrCustom(code)) {
        if (found != kDddOk) return 1;
        const WORD r = DddValue_GetType10ListA(v, width, height);
        (void)DddValue_Free(&v, -1);  // a release
        return r == 0 ? 0 : 1;
    }
    WORD w = 0, h = 0;
    if (!SettingCtx_GetSize(ctx, code, &w, &h)) {
        if (v) (void)DddValue_Free(&v, -1);  // a release
        return 1;
    }
    DddPair first{}, second{};
    if (found == kDddOk && DddValue_GetType10Lists(v, &first, &second) == 0) {
        LONG pw = LONG(w) - first.a - second.a, ph = LONG(h) - first.b - second.b;
        WORD minW = 0, minH = 0, maxW = 0xFFFF, maxH = 0xFFFF;
        if (DddValue_GetType10ListB(v, &maxW, &maxH) != 0) maxW = maxH = 0xFFFF;
        if (DddValue_GetType10ListA(v, &minW, &minH) != 0) minW = minH = 0;
        pw = pw > maxW ? maxW : pw;
        ph = ph > maxH ? maxH : ph;
        pw = pw < minW ? minW : pw;
        ph = ph < minH ? minH : ph;
        w = WORD(pw);
        h = WORD(ph);
    }
    if (v) (void)DddValue_Free(&v, -1);  // a release
    *width = w;
    *height = h;
    return 0;
}

WORD Setting_GetRangeOfRecord(DddHandle* description, WORD kind, WORD id, WORD* minWidth, WORD* minHeight,
                              WORD* maxWidth, WORD* maxHeight) {
    if (!description || (kind != kDddKindSizeRanges && kind != kDddKindSizeRanges2) || !minWidth || !minHeight ||
        !maxWidth || !maxHeight)
        return 1;
    DddValue* v = nullptr;
    if (Ddd_GetRecord(0, description->main, description->secondary, kind, id, 0, &v) != kDddOk) return 1;
    auto* s = reinterpret_cast<DddSizeRanges*>(v);
    bool named = false;
    for (WORD i = 0; i < s->items.count && !named; ++i) named = s->items.items[i] == kCidPaper;
    WORD result = 7;
    if (named) {
        *minWidth = s->range[0].a;
        *minHeight = s->range[0].b;
        *maxWidth = s->range[1].a;
        *maxHeight = s->range[1].b;
        result = 0;
    }
    (void)DddValue_Free(&v, -1);  // a release
    return result;
}
