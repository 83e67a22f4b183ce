// The pictures the settings pick whole (preview_pictures.h).
#include "preview_pictures.h"

#include <winuser.h>

#include <utility>

#include "constraint_resolve.h"
#include "constraint_rules.h"
#include "ctl_items.h"
#include "ctl_steps.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "option_list.h"
#include "sheet_state.h"
#include "ui_list.h"
#include "ui_session.h"

using namespace preview_id;

namespace {

// Bit 45 also has the preview take its output-tray choice from ID 465 instead of ID 1328.
constexpr DWORD kCapPreviewTrayChoice = 45;
constexpr UINT64 kTrayChoiceOn = 2;
// The constraint states under which a setting does not apply.
constexpr WORD kStateOff = 1, kStateHidden = 6, kStateGone = 7;

constexpr int kReadOk = 0, kReadOff = 1, kReadNoContext = 2, kReadFailed = 4;

constexpr UINT kLayoutFirst = 5410, kLayoutAfterGap = 5442;
constexpr UINT kLayoutGapPosition = 105;
constexpr DWORD kPortrait = 1;
constexpr DWORD kTiles2 = 0x202, kTiles3 = 0x303, kTiles4 = 0x404;

struct Context {
    DrvDevmode* devmode;
    PrinterDataBlock* settings;
    SheetState* sheet;
};

bool contextOf(HWND dialog, Context* c) {
    c->sheet = Dlg_GetSheetState(dialog);
    return Dlg_GetDevmodePair(dialog, &c->devmode, &c->settings) && c->devmode && c->sheet;
}

int readValue(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, UINT64* value) {
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    return DrvDmaGetValue(id, devmode, settings, &kind, &size, value) == 0 ? kReadOk : kReadFailed;
}

}  // namespace

void PreviewSettings_SetDefaults(PreviewSettings* s) {
    *s = PreviewSettings{};
    s->orientation = kPortrait;
    s->sheetOrientation = 1;
    s->duplex = 1;
    s->pagesPerSheet = 1;
    s->posterTiles = kTiles2;
    s->paperSize = 9;
    s->setting458 = 2;
}

DWORD Preview_SheetOrientation(DWORD orientation, DWORD n) {
    if (orientation == kPortrait) return n == 2 || n == 8 || n == 32 ? 2 : 1;
    return n == 1 || n == 4 || n == 16 ? 2 : 1;
}

int Preview_ReadChecked(DrvDevmode* devmode, HWND dialog, WORD id, UINT64* value) {
    Context c{};
    if (!value || !contextOf(dialog, &c)) return kReadNoContext;
    ConflictText* record = ConflictText_Alloc();
    if (!record) return kReadNoContext;
    const WORD resolved = Constraint_Resolve(0, c.sheet->printer, c.sheet->description, c.devmode, c.settings, nullptr,
                                             id, 0, nullptr, record, nullptr, kJudgeSetting);
    const WORD state = record->kind;
    (void)ConflictText_Free(record);
    // A setting switched off keeps its default: the picture is chosen as if it were not set.
    if (resolved != 0 || state == kStateOff || state == kStateHidden || state == kStateGone) return kReadOff;
    return readValue(devmode ? devmode : c.devmode, c.settings, id, value);
}

int Preview_ReadDirect(DrvDevmode* devmode, HWND dialog, WORD id, UINT64* value) {
    Context c{};
    if (!value || !contextOf(dialog, &c)) return kReadNoContext;
    return readValue(devmode ? devmode : c.devmode, c.settings, id, value);
}

int Preview_ReadSettings(DrvDevmode* devmode, HWND dialog, PreviewSettings* s) {
    if (!devmode || !dialog || !s) return kReadNoContext;
    Context c{};
    if (!contextOf(dialog, &c)) return kReadNoContext;
    PreviewSettings_SetDefaults(s);
    // Read in this order; the direct ones skip the constraint check.
    struct Field {
        WORD id;
        DWORD* to;
        bool direct;
    };
    UINT64 text = 0;
    DWORD collateRaw = 0, trayRaw = 0;
    const bool trayFrom465 = SheetState_TestCapability(c.sheet, CapBit(kCapPreviewTrayChoice)) == 1;
    const Field fields[] = {
        {kSetting294, &s->setting294, false},     {kOrientation, &s->orientation, false},
        {kCollate, &collateRaw, false},           {kDuplex, &s->duplex, false},
        {kColorMode, &s->colorMode, true},        {kSetting1313, &s->setting1313, false},
        {kPagesPerSheet, &s->pagesPerSheet, false}, {kPageOrder, &s->pageOrder, false},
        {kPageFrame, &s->pageFrame, false},       {kLayoutMode, &s->layoutMode, true},
        {kPosterTiles, &s->posterTiles, true},    {kPosterOption, &s->posterOption, false},
        {kText297, nullptr, false},               {kSetting320, &s->setting320, false},
        {kSetting341, &s->setting341, false},     {kPaperSize, &s->paperSize, false},
        {kModeA, &s->modeA, false},               {kModeB, &s->modeB, false},
        {kEdge, &s->edge, false},                 {kSetting441, &s->setting441, false},
        {kSetting445, &s->setting445, true},      {trayFrom465 ? kModeCAlt : kModeC, &trayRaw, false},
        {kSetting332, &s->setting332, false},     {kSetting458, &s->setting458, false},
        {kSetting404, &s->setting404, false},     {kSetting1340, &s->setting1340, false},
        {kSetting405, &s->setting405, false},     {kSetting406, &s->setting406, false},
        {kSetting339, &s->setting339, false},     {kSetting1330, &s->setting1330, false},
        {kSetting448, &s->setting448, false},     {kSetting449, &s->setting449, false},
        {kSetting450, &s->setting450, false},
    };
    for (const Field& f : fields) {
        UINT64 value = 0;
        const int r = f.direct ? Preview_ReadDirect(devmode, dialog, f.id, &value)
                               : Preview_ReadChecked(devmode, dialog, f.id, &value);
        if (r != kReadOk && r != kReadOff) return r;
        if (r == kReadOk) {
            if (f.to) *f.to = DWORD(value);
            else text = value;
        }
        if (f.id == kEdge) s->sheetOrientation = Preview_SheetOrientation(s->orientation, s->pagesPerSheet);
    }
    s->collate = collateRaw == 1 ? 1 : 0;
    s->modeC = trayFrom465 ? (trayRaw == kTrayChoiceOn ? 1 : 0) : trayRaw;
    if (const auto* chars = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(text))) {
        int n = 0;
        for (; n < kTextChars297 - 1 && chars[n]; ++n) s->text297[n] = chars[n];
        s->text297[n] = 0;
    }
    for (WORD id = kGroupFirst; id <= kGroupLast; ++id) {
        UINT64 value = 0;
        const int r = Preview_ReadChecked(devmode, dialog, id, &value);
        if (r != kReadOk && r != kReadOff) return r;
        if (r == kReadOk && value) {
            s->group1296 = DWORD(value);
            break;
        }
    }
    return kReadOk;
}

UINT Preview_LayoutId(const PreviewSettings* s) {
    if (!s) return 0;
    const DWORD landscape = s->orientation != kPortrait ? 1 : 0;
    const DWORD edge = (landscape ? s->edge == 1 : s->edge == 2) || s->edge == 3 ? 1 : 0;
    const DWORD frame = s->pageFrame ? 1 : 0;
    int row = -1;
    switch (s->layoutMode) {
        case 0: {
            const DWORD n = s->pagesPerSheet, o = s->pageOrder;
            if (n == 1) row = 0;
            else if (n == 2 && (o == 1 || o == 2)) row = int((o == 1 ? 1 : 3) + frame);
            else if ((n == 4 || n == 8 || n == 16 || n == 32) && o >= 3 && o <= 6) {
                const int base = n == 4 ? 5 : n == 8 ? 13 : n == 16 ? 21 : 29;
                row = base + 2 * int(o - 3) + int(frame);
            }
            break;
        }
        case 1: {
            const int p = s->posterOption ? 1 : 0;
            if (s->posterTiles == kTiles2) row = 37 + p;
            else if (s->posterTiles == kTiles3) row = 39 + p;
            else if (s->posterTiles == kTiles4) row = 41 + p;
            break;
        }
        case 2:
            if (s->modeA <= 1) row = 43 + 4 * int(s->modeA) + 2 * (s->modeB ? 1 : 0) + (s->modeC ? 1 : 0);
            break;
        default: break;
    }
    if (row < 0) return 0;
    const UINT position = UINT(4 * row) + 2 * landscape + edge;
    return position < kLayoutGapPosition ? kLayoutFirst + position : kLayoutAfterGap + position;
}

int Preview_LoadLayoutPicture(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                              HPALETTE* palette, const PreviewSettings* settings) {
    const UINT id = Preview_LayoutId(settings);
    if (!id) return kPicFailed;
    return Bitmap_LoadForControl(resources, dialog, controlId, id, bitmaps, palette);
}

int Preview_LayoutPictureProvider(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                                  HPALETTE* palette) {
    if (!resources || !dialog || !bitmaps || !palette) return kPicNullArgument;
    Context c{};
    if (!contextOf(dialog, &c)) return kPicFailed;
    PreviewSettings settings{};
    const int read = Preview_ReadSettings(c.devmode, dialog, &settings);
    if (read == kReadNoContext) return kPicNullArgument;
    if (read == kReadFailed || read == 5) return 3;
    if (read != kReadOk) return kPicFailed;
    if (!Ddd_IsKind3or4(c.sheet->description)) return kPicMissing;
    return Preview_LoadLayoutPicture(resources, dialog, controlId, bitmaps, palette, &settings);
}

// --- the print-mode picture ---

namespace {

struct CodeRow {
    DWORD codes[4];  // ID 271 values of the row, 0 after the last
    UINT ids[8];     // by the table's ID 390 columns; 0 no picture
};

constexpr DWORD kColumnsA[] = {0, 1, 2, 4, 6, 8};
constexpr CodeRow kTableA[] = {
    {{1, 257}, {906, 912, 936, 943, 931, 922}},
    {{8, 769}, {905, 911, 935, 942, 932, 921}},
    {{1032}, {907, 913, 937, 944, 930, 923}},
};
constexpr DWORD kColumnsB[] = {0, 1, 2, 3, 4, 6, 8, 9};
constexpr CodeRow kTableB[] = {
    {{1, 264}, {900, 909, 926, 1333, 940, 947, 925, 1015}},
    {{8, 769, 776, 1288}, {898, 908, 919, 1332, 939, 946, 918, 1014}},
    {{257, 513}, {897, 0, 924, 1331, 938, 945, 0, 1013}},
    {{1032}, {899, 910, 948, 0, 941, 933, 920, 0}},
};
constexpr CodeRow kMonochrome[] = {{{1, 264}, {903}}, {{257, 513}, {901}}, {{8, 769, 776, 1288}, {902}}};

template <size_t R, size_t C>
UINT lookUp(const CodeRow (&table)[R], const DWORD (&columns)[C], DWORD code, DWORD column) {
    for (const CodeRow& row : table)
        for (DWORD c : row.codes)
            if (c && c == code)
                for (size_t i = 0; i < C; ++i)
                    if (columns[i] == column) return row.ids[i];
    return 0;
}

UINT tableC(DWORD kind) { return kind == 1 ? 896 : kind == 3 ? 915 : kind == 4 ? 917 : 0; }

constexpr DWORD kKindTables = 2;

}  // namespace

UINT PrintMode_PictureId(DWORD mode, DWORD code, DWORD quality, DWORD kind, int offers2) {
    static constexpr DWORD kOnlyColumn[] = {0};
    switch (mode) {
        case 1: return lookUp(kMonochrome, kOnlyColumn, code, 0);
        case 2: return kind == kKindTables ? lookUp(kTableA, kColumnsA, code, quality) : tableC(kind);
        case 0:
        case 3:
            if (kind == kKindTables) return lookUp(kTableB, kColumnsB, code, quality);
            if (offers2 < 0) return 0;
            if (offers2) return kind == 1 ? 895 : kind == 3 ? 914 : kind == 4 ? 916 : 0;
            return tableC(kind);
        default: return 0;
    }
}

int PrintModePicture_Load(HINSTANCE resources, HWND control, int controlId, DrvDevmode* devmode, BitmapSetEntry** bitmaps,
                          HPALETTE* palette) {
    if (!resources || !control || !devmode || !bitmaps || !palette) return kPicNullArgument;
    HWND dialog = GetParent(control);
    UINT64 mode = 0, code = 0, quality = 0, kind = 0;
    for (auto [id, to] : {std::pair{kColorMode, &mode}, {kColorCode, &code}, {kQuality, &quality}, {kColorKind, &kind}})
        if (Preview_ReadDirect(devmode, dialog, id, to) != kReadOk) return 3;
    // Whether the colour-mode list the page holds offers value 2.
    int offers2 = -1;
    const auto* entry =
        static_cast<const OptionListEntry*>(UiList_Find(Dlg_GetOptionListCache(dialog), kColorMode, kUiListAnySubkey));
    if (entry && entry->list && ItemList_GetCount(entry->list) > 0) {
        offers2 = 0;
        for (INT32 i = 0; i < ItemList_GetCount(entry->list); ++i)
            if (const OptionItem* item = ItemList_ItemAt(entry->list, i); item && item->value == 2) offers2 = 1;
    }
    const UINT id = PrintMode_PictureId(DWORD(mode), DWORD(code & 0xFFFF), DWORD(quality), DWORD(kind), offers2);
    if (!id) return kPicFailed;
    (void)controlId;  // the picture is the same for every control that shows it
    return BitmapSet_LoadResource(resources, control, id, bitmaps, palette);
}

// --- the state icons ---

namespace {

constexpr int kIconEdgeA = 1199, kIconEdgeB = 1205, kIconPairA = 1508, kIconPairB = 1531;

constexpr UINT kEdgeIcons[2][9][2] = {
    {{363, 363}, {359, 999}, {360, 997}, {359, 999}, {361, 996}, {362, 998}, {362, 998}, {360, 997}, {361, 996}},
    {{363, 363}, {364, 369}, {365, 370}, {364, 369}, {366, 372}, {367, 371}, {367, 371}, {365, 370}, {366, 372}},
};
// By (u, v): both, u only, v only, neither.
constexpr UINT kPairIcons[2][4] = {{803, 804, 805, 806}, {802, 808, 801, 807}};

}  // namespace

UINT StateIcon_Id(int controlId, DWORD first, DWORD second) {
    if (controlId == kIconEdgeA || controlId == kIconEdgeB) {
        // first: the edge setting, second: ID 267.
        if (second > 8) return 0;
        const bool a = controlId == kIconEdgeA;
        const bool other = a ? (first == 2 || first == 3) : (first == 1 || first == 3);
        return kEdgeIcons[a ? 0 : 1][second][other ? 1 : 0];
    }
    if (controlId == kIconPairA || controlId == kIconPairB) {
        const int index = first ? (second ? 0 : 1) : (second ? 2 : 3);
        return kPairIcons[controlId == kIconPairA ? 0 : 1][index];
    }
    return 0;
}

int StateIcon_Update(HINSTANCE resources, HWND dialog, DrvDevmode* devmode, int controlId) {
    HWND control = dialog ? GetDlgItem(dialog, controlId) : nullptr;
    if (!resources || !control || !devmode) return 1;
    const bool edgePair = controlId == kIconEdgeA || controlId == kIconEdgeB;
    UINT64 first = 0, second = 0;
    if (Preview_ReadDirect(devmode, dialog, edgePair ? kEdge : kStateU, &first) != kReadOk ||
        Preview_ReadDirect(devmode, dialog, edgePair ? kStateIcon : kModeA, &second) != kReadOk)
        return 3;
    const UINT id = StateIcon_Id(controlId, DWORD(first), DWORD(second));
    if (!id) return 1;
    HICON icon = LoadIconW(resources, MAKEINTRESOURCEW(id));
    if (!icon) return kPicMissing;
    (void)SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    // An icon LoadIconW gives is shared: destroying it ends only this use of it.
    (void)DestroyIcon(icon);
    return kPicOk;
}
