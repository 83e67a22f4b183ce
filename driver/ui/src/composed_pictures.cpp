// The pictures composed from parts (composed_pictures.h).
#include "composed_pictures.h"

#include <winuser.h>

#include <cstring>

#include "ddd_access.h"
#include "ddd_facts.h"
#include "dib_file.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "preview_color.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_session.h"

namespace {

// The adjustment settings of each palette range kind, in the order ColorAdjust_Build takes them.
constexpr WORD kAdjustIds[4][3] = {{275, 279, 283}, {276, 280, 284}, {277, 281, 285}, {274, 278, 282}};

// Conditions: link codes, operators and the value types compared.
constexpr BYTE kLinkOr = 2, kLinkEndA = 3, kLinkEndB = 4;
constexpr BYTE kOpEqualsOne = 1;
constexpr BYTE kTypeText = 6;
// The description's capability entry and the bit that has pictures skip their conditions on 4114.
constexpr WORD kEntryCapabilities = 26;
constexpr DWORD kCapSkipsFinisherCondition = 0x100000;
constexpr int kStatusLinkControl = 1310;
constexpr WORD kStatusFirst = 4097, kStatusLast = 4362, kStatusExtra = 5123;

constexpr DWORD kMonochrome = 1;

bool endsGroup(BYTE link) { return link == kLinkEndA || link == kLinkEndB; }

}  // namespace

// --- growing sets ---

int BitmapSetBuilder_Push(BitmapSetBuilder* b, HBITMAP bitmap, INT32 x, INT32 y) {
    if (!b || !bitmap) return kPicNullArgument;
    if (!b->set || b->count + 2 > b->capacity) {
        const int room = b->set ? b->capacity + kSetGrowth : kSetFirstRoom;
        auto* grown = static_cast<BitmapSetEntry*>(Mem_Alloc(sizeof(BitmapSetEntry) * SIZE_T(room)));
        if (!grown) return kPicNoMemory;
        if (b->set) std::memcpy(grown, b->set, sizeof(BitmapSetEntry) * SIZE_T(b->count + 1));
        Mem_Free(b->set);
        b->set = grown;
        b->capacity = room;
    }
    b->set[b->count++] = BitmapSetEntry{bitmap, x, y};
    b->set[b->count] = BitmapSetEntry{};
    return kPicOk;
}

int BitmapSet_Append(HINSTANCE resources, HWND control, const BITMAPINFOHEADER* dib, SIZE_T size, INT32 x, INT32 y,
                     BitmapSetBuilder* builder, HPALETTE* palette) {
    HBITMAP bitmap = nullptr;
    if (Bitmap_CreateFromDib(resources, control, dib, size, palette, &bitmap) != kPicOk) return kPicMissing;
    const int r = BitmapSetBuilder_Push(builder, bitmap, x, y);
    if (r != kPicOk) (void)DeleteObject(bitmap);
    return r;
}

// --- the device picture ---

namespace {

// Element i of a resolved value array as the Part's types compare it; false for another type.
bool elementEquals(const DddTypedValue& v, WORD i, UINT64 setting) {
    const BYTE* at = v.data ? static_cast<const BYTE*>(v.data) + SIZE_T(i) * v.length : nullptr;
    auto number = [&](size_t width, UINT64* out) {
        if (!at) {
            *out = v.number;
            return true;
        }
        if (v.length < width) return false;
        DWORD d = 0;
        std::memcpy(&d, at, width);
        *out = d;
        return true;
    };
    UINT64 e = 0;
    switch (v.kind) {
        case 1:
        case 4:
        case 5: return number(4, &e) && DWORD(e) == DWORD(setting);
        case 2:
        case 3: return number(2, &e) && WORD(e) == WORD(setting);
        case 8: return number(1, &e) && BYTE(e) == BYTE(setting);
        default: return false;
    }
}

}  // namespace

int DevicePicture_MatchCondition(DddReader* main, DddReader* secondary, const DddCondition* condition,
                                 DrvDevmode* devmode, PrinterDataBlock* settings) {
    if (!condition || !devmode) return -2;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 setting = 0;
    if (DrvDmaGetValue(condition->item.functionId, devmode, settings, &kind, &size, &setting) != 0) return -1;
    DddTypedValue values = condition->item.value;  // resolved into a copy; the record keeps its own
    values.owned = 0;
    if (values.kind == 128) {
        if (Ddd_ReadArrayRecord(main, secondary, &values) != kDddOk) return -1;
    }
    const bool equalsOne = condition->item.op == kOpEqualsOne;
    int result = equalsOne ? 1 : 0;
    if (values.count && values.kind == kTypeText) {
        const auto* text = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(setting));
        const auto* wanted = static_cast<const WCHAR*>(values.data);
        const bool same = text && wanted && lstrcmpW(text, wanted) == 0;
        result = equalsOne ? (same ? 0 : 1) : (same ? 1 : 0);
    } else {
        for (WORD i = 0; i < values.count; ++i) {
            const bool typed = values.kind == 1 || values.kind == 2 || values.kind == 3 || values.kind == 4 ||
                               values.kind == 5 || values.kind == 8;
            // An element of another type is unequal to the one operator and equal to the other.
            const bool equal = typed ? elementEquals(values, i, setting) : !equalsOne;
            if (equal) {
                result = equalsOne ? 0 : 1;
                break;
            }
        }
    }
    if (values.owned) DddTypedValue_Release(&values);
    return result;
}

int DevicePicture_Walk(const DddConditionList* conditions, int (*match)(void* context, WORD index), void* context) {
    if (!conditions || conditions->count == 0) return 1;
    const WORD n = conditions->count;
    auto link = [&](WORD i) { return conditions->items[i].connector; };
    bool held = false;
    WORD i = 0;
    while (i < n) {
        const int r = match(context, i);
        if (r < 0) return r;
        if (r == 0) {
            if (endsGroup(link(i))) return 1;
            if (link(i) == kLinkOr) {
                // The rest of the alternatives are passed over; the last of them ends the group
                // or joins the next condition.
                WORD last = WORD(i + 1);
                while (last < n && link(last) == kLinkOr) ++last;
                if (last < n && endsGroup(link(last))) return 1;
                i = WORD(last + 1);
            } else {
                ++i;
            }
            held = true;
        } else {
            held = false;
            if (link(i) == kLinkOr) {
                ++i;
            } else {
                WORD end = i;
                while (end < n && !endsGroup(link(end))) ++end;
                i = WORD(end + 1);
            }
        }
    }
    return held ? 1 : 0;
}

namespace {

struct MatchContext {
    DddHandle* description;
    const DddConditionList* conditions;
    DrvDevmode* devmode;
    PrinterDataBlock* settings;
    int controlId;
    DWORD capabilities;
};

int matchOne(void* c, WORD index) {
    const auto* m = static_cast<const MatchContext*>(c);
    const DddCondition& condition = m->conditions->items[index];
    const WORD id = condition.item.functionId;
    // Pictures of the status link show only the device's own states.
    if (m->controlId == kStatusLinkControl) {
        if ((id < kStatusFirst || id > kStatusLast) && id != kStatusExtra) return 1;
    } else if ((m->capabilities & kCapSkipsFinisherCondition) && id == kFidFinisherCondition) {
        return 1;
    }
    return DevicePicture_MatchCondition(m->description->main, m->description->secondary, &condition, m->devmode,
                                        m->settings);
}

}  // namespace

int DevicePicture_Load(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps, HPALETTE* palette) {
    if (!resources || !dialog || !bitmaps || !palette) return kPicNullArgument;
    *bitmaps = nullptr;
    HWND control = GetDlgItem(dialog, controlId);
    SheetState* state = Dlg_GetSheetState(dialog);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!control || !state || !state->description || !Dlg_GetDevmodePair(dialog, &devmode, &settings) || !devmode)
        return kPicFailed;
    HDC dc = GetDC(control);
    if (!dc) return kPicFailed;
    (void)ReleaseDC(control, dc);
    DddHandle* description = state->description;
    MatchContext m{description, nullptr, devmode, settings, controlId,
                   Ddd_GetNumber(description->main, kEntryCapabilities, 4, 0)};
    BitmapSetBuilder builder{};
    int result = kPicOk;
    for (WORD n = 1;; ++n) {
        DddValue* record = nullptr;
        const WORD read = Ddd_ReadRecordByIndex(1, description->main, description->secondary, kDddKindPanel, n, &record);
        if (read == kDddNotFound) break;
        if (read != kDddOk) {
            result = 4;
            break;
        }
        const auto* panel = reinterpret_cast<const DddPanel*>(record);
        m.conditions = &panel->conditions;
        const int accepted = DevicePicture_Walk(&panel->conditions, matchOne, &m);
        if (accepted < 0) {
            result = accepted == -2 ? kPicNullArgument : 3;
        } else if (accepted) {
            DddValue* picture = nullptr;
            if (Ddd_ReadRecord(1, description->main, description->secondary, kDddKindPicture, panel->picture, 0,
                               &picture) == kDddOk) {
                const auto* p = reinterpret_cast<const DddPicture*>(picture);
                // A picture its record's bytes do not hold is skipped, never read past.
                const int appended = p->data ? BitmapSet_Append(resources, control,
                                                                reinterpret_cast<const BITMAPINFOHEADER*>(p->data),
                                                                p->dataSize, INT32(panel->a), INT32(panel->b), &builder,
                                                                palette)
                                             : kPicMissing;
                if (appended == kPicNoMemory) result = kPicNoMemory;
            }
            if (picture) (void)DddValue_Free(&picture, kDddKindPicture);
        }
        (void)DddValue_Free(&record, kDddKindPanel);
        if (result != kPicOk) break;
    }
    if (result != kPicOk) {
        (void)BitmapSet_Free(builder.set);
        return result;
    }
    if (!builder.set) builder.set = BitmapSet_Alloc(0);  // an empty set: no record holds
    if (!builder.set) return kPicNoMemory;
    *bitmaps = builder.set;
    return kPicOk;
}

// --- the colour-adjustment picture ---

namespace {

bool readNumber(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, UINT64* value) {
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    return DrvDmaGetValue(id, devmode, settings, &kind, &size, value) == 0;
}

}  // namespace

int ColorPicture_LoadData(HINSTANCE resources, HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!state) return kPicNullArgument;
    ColorPictureData*& slot = state->colorPicture;
    if (slot) return kPicOk;
    HGLOBAL resource = nullptr;
    const BITMAPINFOHEADER* dib = Res_FindBitmap(resources, kColorSampleBitmap, &resource);
    if (!dib) return kPicMissing;
    const SIZE_T headerBytes = Dib_BitsOffset(dib);
    auto* data = static_cast<ColorPictureData*>(Mem_Alloc(sizeof(ColorPictureData)));
    auto* copy = static_cast<BITMAPINFOHEADER*>(Mem_Alloc(headerBytes));
    if (!data || !copy) {
        Mem_Free(data);
        Mem_Free(copy);
        Res_FreeResource(resource);
        return kPicNoMemory;
    }
    std::memcpy(copy, dib, headerBytes);
    *data = ColorPictureData{resource, dib, copy};
    slot = data;
    return kPicOk;
}

void ColorPictureData_Free(SheetState* state) {
    ColorPictureData* data = state ? state->colorPicture : nullptr;
    if (!data) return;
    Res_FreeResource(data->resource);
    Mem_Free(data->copy);
    Mem_Free(data);
    state->colorPicture = nullptr;
}

void ColorPicture_Free(HWND dialog) { ColorPictureData_Free(Dlg_GetSheetState(dialog)); }

int ColorPicture_Load(HINSTANCE resources, HWND control, HWND dialog, int controlId, DrvDevmode* devmode,
                      BitmapSetEntry** bitmaps, HPALETTE* palette) {
    (void)controlId;
    if (!resources || !control || !dialog || !devmode || !bitmaps || !palette) return kPicNullArgument;
    *bitmaps = nullptr;
    SheetState* state = Dlg_GetSheetState(dialog);
    ColorPictureData* data = state ? state->colorPicture : nullptr;
    DrvDevmode* working = nullptr;
    PrinterDataBlock* settings = nullptr;
    (void)Dlg_GetDevmodePair(dialog, &working, &settings);
    if (!data) return kPicNullArgument;
    UINT64 threeRanges = 0;
    if (!readNumber(devmode, settings, kFidTrayPerSource, &threeRanges)) return 3;
    static constexpr PaletteRange kThree[] = {{2, 2, 97}, {0, 98, 113}, {1, 114, 127}};
    static constexpr PaletteRange kOne[] = {{3, 2, 127}};
    const PaletteRange* ranges = threeRanges ? kThree : kOne;
    const int rangeCount = threeRanges ? 3 : 1;
    const DWORD colours = Dib_ColorCount(data->dib);
    const auto* source = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(data->dib) + data->dib->biSize);
    auto* target = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(data->copy) + data->copy->biSize);
    for (int r = 0; r < rangeCount; ++r) {
        const PaletteRange& range = ranges[r];
        if (range.kind > 3) return kPicFailed;
        UINT64 adjust[3] = {}, mode = 0, code = 0;
        for (int k = 0; k < 3; ++k)
            if (!readNumber(devmode, settings, kAdjustIds[range.kind][k], &adjust[k])) return 3;
        if (!readNumber(devmode, settings, kFidColorMode, &mode) ||
            !readNumber(devmode, settings, kFidPrintMode, &code))
            return 3;
        if (DWORD(range.last) >= colours) return kPicFailed;
        const DWORD count = DWORD(range.last - range.first + 1);
        // From the resource's untouched table each time, so adjustments never accumulate.
        BYTE in[3 * 128] = {}, out[3 * 128] = {}, grey[128] = {};
        for (DWORD i = 0; i < count; ++i) {
            const RGBQUAD& q = source[range.first + int(i)];
            in[3 * i] = q.rgbBlue;
            in[3 * i + 1] = q.rgbGreen;
            in[3 * i + 2] = q.rgbRed;
        }
        INT16 values[3] = {INT16(adjust[0]), INT16(adjust[1]), INT16(adjust[2])};
        if (mode == kMonochrome) values[1] = 0;
        if (values[0] || values[1] || values[2]) {
            ColorMatrix matrix{};
            if (ColorAdjust_Build(&matrix, values[0], values[1], values[2]) != 0) return kPicFailed;
            ColorAdjust_Apply(&matrix, in, out, count);
        } else {
            std::memcpy(out, in, 3 * count);
        }
        if (mode == kMonochrome) {
            Rgb_ToGray(out, grey, WORD(count), 1);
            for (DWORD i = 0; i < count; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = grey[i];
        }
        for (DWORD i = 0; i < count; ++i)
            target[range.first + int(i)] = RGBQUAD{out[3 * i], out[3 * i + 1], out[3 * i + 2], 0};
    }
    HPALETTE made = Palette_FromDib(data->copy);
    if (!made) return kPicFailed;
    HBITMAP bitmap = Bitmap_FromDibWithPalette(control, data->copy, data->dib, made);
    BitmapSetEntry* set = bitmap ? BitmapSet_Alloc(1) : nullptr;
    if (!set) {
        if (bitmap) (void)DeleteObject(bitmap);
        (void)DeleteObject(made);
        return bitmap ? kPicNoMemory : kPicFailed;
    }
    set[0] = BitmapSetEntry{bitmap, 0, 0};
    if (*palette) (void)DeleteObject(*palette);
    *palette = made;
    *bitmaps = set;
    return kPicOk;
}

// --- the finishing picture ---

namespace {

constexpr FinishLayer kL0[8] = {{7597, 32, 31, 0}, {7598, 40, 19, 0}, {7599, 32, 31, 0}, {7600, 40, 19, 0},
                                {7601, 32, 31, 0}, {7602, 40, 19, 0}, {7599, 32, 31, 0}, {7600, 40, 19, 0}};
constexpr FinishLayer kL2[8] = {{7599, 27, 26, 0}, {7600, 35, 14, 0}, {7683, 27, 26, 0}, {7684, 35, 14, 0},
                                {7599, 27, 26, 0}, {7600, 35, 14, 0}, {7685, 27, 14, 0}, {7686, 23, 14, 0}};
constexpr FinishLayer kL5 = {7719, 52, 39, 0};
constexpr FinishLayer kL6[12] = {{0, 0, 0, 0},      {7505, 29, 28, 0}, {7504, 29, 42, 0}, {0, 0, 0, 0},
                                 {7505, 37, 16, 0}, {7506, 51, 16, 0}, {0, 0, 0, 0},      {7505, 30, 29, 0},
                                 {7504, 32, 42, 0}, {0, 0, 0, 0},      {7505, 38, 17, 0}, {7506, 51, 19, 0}};
constexpr FinishLayer kL7[16] = {{0, 0, 0, 0},      {7518, 30, 53, 0}, {7522, 30, 36, 0}, {7520, 30, 36, 0},
                                 {0, 0, 0, 0},      {7523, 62, 17, 0}, {7527, 45, 17, 0}, {7525, 45, 17, 0},
                                 {0, 0, 0, 0},      {7518, 34, 53, 0}, {7522, 34, 36, 0}, {7520, 34, 36, 0},
                                 {0, 0, 0, 0},      {7523, 62, 21, 0}, {7527, 45, 21, 0}, {7525, 45, 21, 0}};

constexpr int kNoFamily = -1;

// Paper family and large paper by paper size.
void paperFamily(DWORD size, int* family, int* large) {
    static constexpr struct {
        DWORD size;
        int family, large;
    } kPapers[] = {{1, 2, 0},   {3, 2, 1},   {8, 0, 1},   {9, 0, 0},   {12, 1, 1},
                   {13, 1, 0},  {257, 3, 1}, {282, 3, 1}, {258, 3, 0}, {283, 3, 0}};
    for (const auto& p : kPapers)
        if (p.size == size) {
            *family = p.family;
            *large = p.large;
            return;
        }
    *family = kNoFamily;
    *large = 1;
}

}  // namespace

int FinishPicture_Layers(const FinishSettings* s, FinishLayer out[kFinishLayers]) {
    if (!s || !out) return 0;
    const int b = s->setting1329 ? 1 : 0;
    int f = 0, l = 0;
    paperFamily(s->paperSize, &f, &l);
    int u = 0, v = 0, w = 0;
    if (l) {
        u = s->orientation == 1 ? 1 : 0;
        v = 1 - u;
        w = s->setting328 != 1 ? 1 : 0;
    } else {
        u = w = s->orientation != 1 ? 1 : 0;
        v = s->setting328 != 1 ? 1 : 0;
    }
    const int e = s->edge >= 1 && s->edge <= 3 ? int(s->edge) : 0;
    const int st = s->setting342 == 1 || s->setting342 == 2 ? int(s->setting342) : 0;
    int h = 0;
    if (s->setting343) h = s->setting445 == 0 ? 1 : s->setting445 == 2 ? 2 : s->setting445 == 1 ? 3 : 0;
    const int i0 = 4 * b + 2 * l + u;
    const int i1 = f == kNoFamily ? -1 : 4 * (2 * (2 * (2 * (4 * b + f) + l) + w) + v) + e;
    const int i2 = b && l && v ? 0 : -1;
    const int i3 = 3 * (2 * l + u) + st;
    const int i4 = 4 * (2 * l + u) + h;
    const FinishLayer* picks[kFinishLayers] = {
        &kL0[i0],
        i1 >= 0 ? &kFinishL1[i1] : nullptr,
        &kL2[i0],
        i1 >= 0 ? &kFinishL3[i1] : nullptr,
        i1 >= 0 ? &kFinishL4[i1] : nullptr,
        i2 == 0 ? &kL5 : nullptr,
        &kL6[i3],
        &kL7[i4],
    };
    int n = 0;
    for (const FinishLayer* p : picks)
        if (p && p->id) out[n++] = *p;
    return n;
}

int FinishPicture_Provider(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps, HPALETTE* palette) {
    if (!resources || !dialog || !bitmaps || !palette) return kPicNullArgument;
    *bitmaps = nullptr;
    HWND control = GetDlgItem(dialog, controlId);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!control || !Dlg_GetDevmodePair(dialog, &devmode, &settings) || !devmode) return kPicFailed;
    FinishSettings s{};
    const struct {
        WORD id;
        DWORD* to;
    } reads[] = {{kFidOrientation, &s.orientation}, {kFidBookletOrientation, &s.setting328},
                 {kFidPaperSize, &s.paperSize},     {kFidFinishStaple, &s.setting342},
                 {kFidFinishPunch, &s.setting343},  {kFidFinishEdge, &s.edge},
                 {kFidBookletMark, &s.setting1329}, {kFidPunchKind, &s.setting445}};
    for (const auto& r : reads) {
        UINT64 value = 0;
        if (!readNumber(devmode, settings, r.id, &value)) return 3;
        *r.to = DWORD(value);
    }
    FinishLayer layers[kFinishLayers];
    const int count = FinishPicture_Layers(&s, layers);
    BitmapSetBuilder builder{};
    int result = kPicOk;
    for (int i = 0; i < count; ++i) {
        HBITMAP bitmap = nullptr;
        if (Bitmap_LoadResource(resources, control, layers[i].id, palette, &bitmap) != kPicOk) {
            result = kPicMissing;  // the other layers are still shown
            continue;
        }
        if (BitmapSetBuilder_Push(&builder, bitmap, layers[i].x, layers[i].y) != kPicOk) {
            (void)DeleteObject(bitmap);
            (void)BitmapSet_Free(builder.set);
            return kPicNoMemory;
        }
    }
    *bitmaps = builder.set;
    return result;
}
