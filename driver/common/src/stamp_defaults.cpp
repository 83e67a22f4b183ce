// Default fonts and stamps from the resource module's strings, and the paper function IDs.
#include "stamp_defaults.h"

#include <cstring>

#include "module_paths.h"
#include "wtext.h"

namespace {

constexpr WCHAR kUndefined[] = WTEXT("Undefined");

LONG numberString(HMODULE res, WORD id) {
    WCHAR s[12] = {};
    if (!res || LoadStringW(res, id, s, 12) <= 0) return 0;
    return _wtoi(s);
}

// At most `maximum` characters of string `id`, or "Undefined" when it is missing or empty.
void textString(HMODULE res, WORD id, WCHAR* out, int maximum) {
    int n = res ? LoadStringW(res, id, out, maximum + 1) : 0;
    if (n <= 0) std::memcpy(out, kUndefined, sizeof kUndefined);
}

constexpr FontTemplate stampFont(WORD height, WORD escapement, WORD orientation, LONG weight, WORD face) {
    return FontTemplate{height, 0, escapement, orientation, weight, 0, 0, 0, 1790, 0, 0, 2, 0, face};
}

struct PaperIds {
    WORD code;
    WORD ids[5];
};

constexpr PaperIds row(WORD code, WORD r) {
    return PaperIds{code, {WORD(6145 + r), WORD(6160 + r), WORD(6175 + r), WORD(6190 + r), WORD(6205 + r)}};
}

constexpr PaperIds kPaperIds[16] = {
    row(1, 0),    row(3, 1),    row(2, 2),    row(257, 3),  row(261, 4),  row(262, 5),
    row(11, 6),   row(265, 7),  row(266, 8),  row(267, 9),  row(268, 10), row(269, 11),
    row(270, 12), row(272, 13), row(271, 14), {273, {6220, 6235, 6250, 6265, 6280}},
};

}  // namespace

const FontTemplate kDefaultStampFont = {5156, 0, 5172, 5173, 400, 0, 0, 0, 1790, 0, 0, 2, 0, 1812};

const StampTemplate kDefaultStamps[kDefaultStampCount] = {
    {1794, 1795, 0x33FF, 1, 1, 2, 514, 0, stampFont(5150, 5160, 5161, 0, 1796), 1000},
    {1797, 1798, 0x33FF, 1, 0, 1, 769, 0, stampFont(5151, 5162, 5163, 700, 1799), 1000},
    {1800, 1801, 0x33FF, 1, 0, 1, 769, 0, stampFont(5152, 5164, 5165, 700, 1802), 1000},
    {1803, 1804, 0x33FF, 1, 0, 1, 769, 0, stampFont(5153, 5166, 5167, 700, 1805), 1000},
    {1806, 1807, 0x33FF, 1, 1, 0, 514, 0, stampFont(5154, 5168, 5169, 0, 1808), 1000},
    {1809, 1810, 0x33FF, 1, 1, 0, 514, 0, stampFont(5155, 5170, 5171, 0, 1811), 1000},
};

void Font_FromResources(LOGFONTW* font, const FontTemplate* tpl) {
    if (!font || !tpl) return;
    HMODULE res = ResModule_Get();
    std::memset(font, 0, sizeof *font);
    font->lfHeight = numberString(res, tpl->heightString);
    font->lfWidth = tpl->width;
    font->lfEscapement = numberString(res, tpl->escapementString);
    font->lfOrientation = numberString(res, tpl->orientationString);
    font->lfWeight = tpl->weight;
    font->lfItalic = tpl->italic;
    font->lfUnderline = tpl->underline;
    font->lfStrikeOut = tpl->strikeOut;
    font->lfCharSet = BYTE(numberString(res, tpl->charSetString));
    font->lfOutPrecision = tpl->outPrecision;
    font->lfClipPrecision = tpl->clipPrecision;
    font->lfQuality = tpl->quality;
    font->lfPitchAndFamily = tpl->pitchAndFamily;
    textString(res, tpl->faceString, font->lfFaceName, LF_FACESIZE - 1);
}

void Stamp_InitDefault(LOGFONTW* font) { Font_FromResources(font, &kDefaultStampFont); }

void Stamp_FromResource(StampRecord* stamp, const StampTemplate* tpl) {
    if (!stamp || !tpl) return;
    std::memset(stamp, 0, sizeof *stamp);
    HMODULE res = ResModule_Get();
    textString(res, tpl->nameString, stamp->name, 32);
    textString(res, tpl->textString, stamp->text, 64);
    stamp->n1 = tpl->n1;
    stamp->n2 = tpl->n2;
    stamp->n3 = tpl->n3;
    stamp->n4 = tpl->n4;
    stamp->n5 = tpl->n5;
    stamp->n6 = tpl->n6;
    Font_FromResources(&stamp->font, &tpl->font);
    stamp->closing = tpl->closing;
    stamp->zero = 0;
}

int Paper_MapToIds(WORD paperCode, WORD ids[5]) {
    if (!ids) return 0;
    for (const PaperIds& r : kPaperIds)
        if (r.code == paperCode) {
            std::memcpy(ids, r.ids, sizeof r.ids);
            return 1;
        }
    return 0;
}

int Paper_IdsForFirstId(WORD firstId, WORD* fourth, WORD* fifth) {
    if (!fourth || !fifth) return 0;
    for (const PaperIds& r : kPaperIds)
        if (r.ids[0] == firstId) {
            *fourth = r.ids[3];
            *fifth = r.ids[4];
            return 1;
        }
    return 0;
}
