// The pictures over a sheet of the M714e with the settings they are picked from (pictures_model.py):
// the preview settings as the constraint engine lets them be read, the print-mode picture with
// the colour-mode list, a state icon, the device picture's records by control, the colour
// sample's ranges and the finishing layers.
#include <gtest/gtest.h>
#include <prsht.h>
#include <winspool.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "bitmap_pixels.h"
#include "composed_pictures.h"
#include "constraint_fixture.h"
#include "ctl_items.h"
#include "ctl_walk.h"
#include "drvdma.h"
#include "drvmem.h"
#include "ddd_access.h"
#include "description_pictures.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "option_cache.h"
#include "picture_controls.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "preview_pictures.h"
#include "test_python.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "wtext.h"

namespace {

constexpr int kPrintMode = 1285, kIcon = 1199, kDevice = 1187, kStatusLink = 1310, kColor = 1282, kFinish = 1527;
// The description's own pictures: the sheets' one (entry 1) and the one its control is sized to (entry 40).
constexpr int kSheetPicture = 1217, kSizedPicture = 3852;

// A dialog whose session holds a sheet over the printer, as a page has one.
class PicturePage : public constraint_fixture::ModelSettings {
protected:
    void SetUp() override {
        ModelSettings::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(SettingsSet_Create(&source), 1);
        std::memcpy(source.devmode, dm.get(), sizeof(DrvDevmode));
        std::memcpy(source.printerSettings, pd.get(), sizeof(PrinterDataBlock));
        state.printer = printer;
        state.printerName = const_cast<WCHAR*>(printer_fixture::kPrinter);
        state.description = description;
        ASSERT_EQ(SheetState_LoadCapabilities(&state, description), 1);
        // A page list of one page without items: the sheet's option-list cache lives with it.
        static const PageDesc kPages[] = {{100, nullptr, 5, {nullptr, 0, 0, nullptr, nullptr, 0}}};
        state.pageTable = PageTable_Create(kPages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        session = UiSession_Alloc(nullptr, &state, &source, nullptr);
        ASSERT_NE(session, nullptr);
        dialog = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
        resources = ResModule_Get();
        ASSERT_NE(resources, nullptr);
        for (int id : {kPrintMode, kIcon, kDevice, kStatusLink, kColor, kFinish, kSheetPicture, kSizedPicture})
            ASSERT_NE(CreateWindowExW(0, u"Static", u"", WS_CHILD | SS_ICON, 0, 0, 130, 110, dialog,
                                      reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr),
                      nullptr);
    }
    void TearDown() override {
        if (dialog) {
            ColorPicture_Free(dialog);
            EXPECT_TRUE(DestroyWindow(dialog));
        }
        if (session) {
            EXPECT_EQ(UiSession_Free(&session), 1);
        }
        (void)CtlBitmap_FreeAll(&state);
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        (void)SettingsSet_Free(&source);
        ModelSettings::TearDown();
    }
    // Sets a setting of the sheet's working device mode.
    void setWorking(WORD id, UINT64 value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, kind, size, &value), 0) << id;
    }
    // The resource's own picture of id, as a bitmap's pixels.
    std::vector<BYTE> resourcePixels(UINT id) {
        HPALETTE palette = nullptr;
        HBITMAP bitmap = nullptr;
        if (Bitmap_LoadResource(resources, GetDlgItem(dialog, kPrintMode), id, &palette, &bitmap) != kPicOk) return {};
        std::vector<BYTE> p = pixels(bitmap);
        (void)DeleteObject(bitmap);
        if (palette) (void)DeleteObject(palette);
        return p;
    }
    // The colour sample as the working settings adjust it, as pixels.
    std::vector<BYTE> colourSample() {
        BitmapSetEntry* set = nullptr;
        HPALETTE palette = nullptr;
        EXPECT_EQ(ColorPicture_Load(resources, GetDlgItem(dialog, kColor), dialog, kColor, session->working.devmode, &set,
                                    &palette),
                  kPicOk);
        std::vector<BYTE> p = set ? pixels(set[0].bitmap) : std::vector<BYTE>{};
        (void)BitmapSet_Free(set);
        if (palette) (void)DeleteObject(palette);
        return p;
    }
    // The entries of a set: {width, height, x, y}.
    static std::vector<std::tuple<LONG, LONG, INT32, INT32>> entries(const BitmapSetEntry* set) {
        std::vector<std::tuple<LONG, LONG, INT32, INT32>> out;
        for (const BitmapSetEntry* e = set; e && e->bitmap; ++e) {
            SIZE size{};
            (void)pixels(e->bitmap, &size);
            out.emplace_back(size.cx, size.cy, e->x, e->y);
        }
        return out;
    }
    HMODULE resources = nullptr;
    SettingsSet source{};
    SheetState state{};
    UiSession* session = nullptr;
    HWND dialog = nullptr;
};

TEST_F(PicturePage, ASettingSwitchedOffKeepsItsDefault) {
    setWorking(295, 4);
    setWorking(7, 2);
    setWorking(1337, 1);
    UINT64 value = 0;
    EXPECT_EQ(Preview_ReadChecked(session->working.devmode, dialog, 295, &value), 1);
    EXPECT_EQ(Preview_ReadChecked(session->working.devmode, dialog, 1337, &value), 0);
    EXPECT_EQ(value, 1u);
    PreviewSettings s{};
    ASSERT_EQ(Preview_ReadSettings(session->working.devmode, dialog, &s), 0);
    EXPECT_EQ(s.pagesPerSheet, 1u);
    EXPECT_EQ(s.orientation, 2u);
    EXPECT_EQ(s.pageFrame, 1u);
    EXPECT_EQ(s.sheetOrientation, 2u);
    EXPECT_EQ(Preview_LayoutId(&s), 5412u);
    EXPECT_EQ(Preview_ReadSettings(nullptr, dialog, &s), 2);
}

TEST_F(PicturePage, ThePrintModePictureAsksTheColourModeList) {
    setWorking(270, 3);
    setWorking(293, 4);
    BitmapSetEntry* set = nullptr;
    HPALETTE palette = nullptr;
    HWND control = GetDlgItem(dialog, kPrintMode);
    // Without the page's colour-mode list there is no picture.
    EXPECT_EQ(PrintModePicture_Load(resources, control, kPrintMode, session->working.devmode, &set, &palette), kPicFailed);
    OptionItemList* list = nullptr;
    ASSERT_EQ(OptionListCache_Acquire(dialog, resources, description, 270, 0, nullptr, &list), 0) << "the colour-mode list";
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(PrintModePicture_Load(resources, control, kPrintMode, session->working.devmode, &set, &palette), kPicOk);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(pixels(set[0].bitmap), resourcePixels(916));
    EXPECT_EQ(BitmapSet_Free(set), 0);
    if (palette) {
        EXPECT_TRUE(DeleteObject(palette));
    }
    (void)OptionListCache_Release(dialog, 270);
}

TEST_F(PicturePage, AStateIconFollowsItsSettings) {
    setWorking(437, 2);
    setWorking(267, 1);
    ASSERT_EQ(StateIcon_Update(resources, dialog, session->working.devmode, kIcon), kPicOk);
    EXPECT_EQ(reinterpret_cast<HICON>(SendDlgItemMessageW(dialog, kIcon, STM_GETICON, 0, 0)),
              LoadIconW(resources, MAKEINTRESOURCEW(999)));
    EXPECT_EQ(StateIcon_Update(resources, dialog, session->working.devmode, 4321), 1);
}

TEST_F(PicturePage, TheDevicePictureTakesTheRecordsWhoseConditionsHold) {
    const std::tuple<LONG, LONG, INT32, INT32> onColour1{8, 8, 4, 6}, onFaxOrColour4{6, 6, 10, 12}, always{32, 24, 0, 0};
    struct Case {
        int control;
        UINT64 colour, fax;
        bool colour1, faxOr4;
    } cases[] = {
        {kDevice, 1, 1, true, true},      // 300 = 1 holds; the fax unit's alternative holds
        {kStatusLink, 1, 1, false, true}, // the status link never asks about 300
        {kDevice, 4, 0, false, true},     // the fax unit fails, its alternative holds
        {kDevice, 1, 0, true, false},     // neither alternative holds
        {kStatusLink, 4, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " colour " + std::to_string(c.colour) + " fax " + std::to_string(c.fax));
        setWorking(300, c.colour);
        setWorking(4100, c.fax);
        BitmapSetEntry* set = nullptr;
        HPALETTE palette = nullptr;
        ASSERT_EQ(DevicePicture_Load(resources, dialog, c.control, &set, &palette), kPicOk);
        const auto got = entries(set);
        auto has = [&](const auto& e) { return std::find(got.begin(), got.end(), e) != got.end(); };
        EXPECT_EQ(has(onColour1), c.colour1);
        EXPECT_EQ(has(onFaxOrColour4), c.faxOr4);
        EXPECT_TRUE(has(always));
        EXPECT_EQ(BitmapSet_Free(set), 0);
        if (palette) {
            EXPECT_TRUE(DeleteObject(palette));
        }
    }
}

TEST_F(PicturePage, TheColourSampleIsAdjustedRangeByRangeFromItsOwnTable) {
    ASSERT_EQ(ColorPicture_LoadData(resources, dialog), kPicOk);
    auto load = [&] { return colourSample(); };
    const std::vector<BYTE> sample = resourcePixels(373);
    ASSERT_FALSE(sample.empty());
    EXPECT_EQ(load(), sample);
    // Monochrome: every pixel grey.
    setWorking(270, 1);
    const std::vector<BYTE> grey = load();
    ASSERT_EQ(grey.size(), sample.size());
    for (size_t i = 0; i + 2 < 64 * 3; i += 3) EXPECT_TRUE(grey[i] == grey[i + 1] && grey[i + 1] == grey[i + 2]) << i;
    // Back to colour: nothing accumulated.
    setWorking(270, 0);
    EXPECT_EQ(load(), sample);
    // Three ranges, each by its own adjustments: a brighter first range, the others as they are.
    setWorking(1314, 1);
    EXPECT_EQ(load(), sample);
    setWorking(277, 40);
    const std::vector<BYTE> shifted = load();
    EXPECT_NE(shifted, sample);
    setWorking(277, 0);
    setWorking(1314, 0);
    setWorking(277, 40);  // a setting of another range than the one range's
    EXPECT_EQ(load(), sample);
}

// With ID 1314 set each of the three ranges follows its own adjustments: a shift of one kind moves
// the pixels of its palette entries (kind 2: 2-97, kind 0: 98-113, kind 1: 114-127) and no other.
TEST_F(PicturePage, WithColourRangesEachRangeMovesByItsOwnAdjustment) {
    ASSERT_EQ(ColorPicture_LoadData(resources, dialog), kPicOk);
    auto load = [&] { return colourSample(); };
    // The palette entry of each pixel, top row first, from the resource's own rows.
    HGLOBAL resource = nullptr;
    const BITMAPINFOHEADER* dib = Res_FindBitmap(resources, 373, &resource);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->biBitCount, 8);
    const LONG width = dib->biWidth, height = dib->biHeight > 0 ? dib->biHeight : -dib->biHeight;
    const BYTE* bits = reinterpret_cast<const BYTE*>(dib) + Dib_BitsOffset(dib);
    const LONG stride = (width + 3) / 4 * 4;
    auto entryAt = [&](LONG x, LONG y) { return bits[(dib->biHeight > 0 ? height - 1 - y : y) * stride + x]; };
    setWorking(1314, 1);
    const std::vector<BYTE> sample = load();
    ASSERT_EQ(sample.size(), size_t((width * 3 + 3) / 4 * 4 * height));
    struct Range {
        WORD adjustment;  // the first adjustment of its kind
        int first, last;
    } const ranges[] = {{277, 2, 97}, {275, 98, 113}, {276, 114, 127}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.adjustment);
        setWorking(r.adjustment, 40);
        const std::vector<BYTE> shifted = load();
        setWorking(r.adjustment, 0);
        ASSERT_EQ(shifted.size(), sample.size());
        int moved = 0, others = 0;
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                const size_t at = size_t(y * ((width * 3 + 3) / 4 * 4) + x * 3);
                const bool changed = std::memcmp(&shifted[at], &sample[at], 3) != 0;
                const int entry = entryAt(x, y);
                if (entry >= r.first && entry <= r.last) moved += changed ? 1 : 0;
                else others += changed ? 1 : 0;
            }
        EXPECT_GT(moved, 0) << "its own range moved";
        EXPECT_EQ(others, 0) << "the other ranges stayed";
    }
    EXPECT_EQ(load(), sample);
    Res_FreeResource(resource);
}

TEST_F(PicturePage, TheFinishingPictureStacksItsLayers) {
    setWorking(328, 1);
    BitmapSetEntry* set = nullptr;
    HPALETTE palette = nullptr;
    ASSERT_EQ(FinishPicture_Provider(resources, dialog, kFinish, &set, &palette), kPicOk);
    const auto got = entries(set);
    const std::vector<std::tuple<LONG, LONG, INT32, INT32>> want{{22, 9, 32, 31}, {22, 9, 80, 44}, {22, 9, 27, 26}, {22, 9, 35, 53}};
    EXPECT_EQ(got, want);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(pixels(set[0].bitmap), resourcePixels(7597));
    EXPECT_EQ(pixels(set[3].bitmap), resourcePixels(7703));
    EXPECT_EQ(BitmapSet_Free(set), 0);
    if (palette) {
        EXPECT_TRUE(DeleteObject(palette));
    }
}

}  // namespace

namespace {

// The top-left pixel of a set's only bitmap as the 24-bit rows hold it (blue, green, red).
std::vector<BYTE> topLeft(const BitmapSetEntry* set) {
    const std::vector<BYTE> p = set && set[0].bitmap ? pixels(set[0].bitmap) : std::vector<BYTE>{};
    return p.size() >= 3 ? std::vector<BYTE>(p.begin(), p.begin() + 3) : std::vector<BYTE>{};
}

TEST_F(PicturePage, TheDescriptionsOwnPicturesAreTheRecordsItsEntriesName) {
    struct Case {
        const char* what;
        int control;
        LONG width, height;
        std::vector<BYTE> colour;  // the model's colour of the record
    } cases[] = {
        {"1217: entry 1's record", kSheetPicture, 96, 64, {0xA0, 0x60, 0x20}},
        {"3852: entry 40's record", kSizedPicture, 32, 24, {0xC0, 0xC0, 0xC0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapSetEntry* set = nullptr;
        HPALETTE palette = nullptr;
        const int r = c.control == kSheetPicture
                          ? Bitmap_FromDescription(resources, dialog, GetDlgItem(dialog, c.control), c.control, &state,
                                                   &set, &palette)
                          : Picture_FromDescription(resources, dialog, c.control, &set, &palette);
        ASSERT_EQ(r, kPicOk);
        EXPECT_EQ(entries(set), (std::vector<std::tuple<LONG, LONG, INT32, INT32>>{{c.width, c.height, 0, 0}}));
        EXPECT_EQ(topLeft(set), c.colour);
        EXPECT_EQ(BitmapSet_Free(set), 0);
        if (palette) {
            EXPECT_TRUE(DeleteObject(palette));
        }
    }
}

TEST_F(PicturePage, ADescriptionPictureWithoutItsControlOrSheetFails) {
    BitmapSetEntry* set = reinterpret_cast<BitmapSetEntry*>(1);
    HPALETTE palette = nullptr;
    EXPECT_EQ(Bitmap_FromDescription(resources, dialog, nullptr, kSheetPicture, &state, &set, &palette), kPicFailed);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(Bitmap_FromDescription(resources, dialog, GetDlgItem(dialog, kSheetPicture), kSheetPicture, nullptr, &set,
                                     &palette),
              kPicFailed);
    EXPECT_EQ(Picture_FromDescription(resources, dialog, 4242, &set, &palette), kPicFailed);  // no such control
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(Picture_FromDescription(resources, dialog, kSizedPicture, nullptr, &palette), kPicFailed);
    HWND lone = CreateWindowExW(0, WC_DIALOG, WTEXT(""), 0, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(lone, nullptr);
    ASSERT_NE(CreateWindowExW(0, WTEXT("Static"), WTEXT(""), WS_CHILD, 0, 0, 40, 40, lone,
                              reinterpret_cast<HMENU>(INT_PTR(kSizedPicture)), nullptr, nullptr),
              nullptr);
    EXPECT_EQ(Picture_FromDescription(resources, lone, kSizedPicture, &set, &palette), kPicFailed);  // no sheet
    EXPECT_EQ(set, nullptr);
    EXPECT_TRUE(DestroyWindow(lone));
    EXPECT_EQ(palette, nullptr);
}

// The kind handler the size handler hands every message on to.
int kindCalls = 0;
int countingKind(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*) {
    ++kindCalls;
    return 7;
}

// Picture 3852's size handler over the description, with the counting kind handler.
int sizeHandler(HWND dialog, DddHandle* description, UINT message) {
    CtlEvent event{};
    event.dialog = dialog;
    event.description = description;
    event.kindHandler = countingKind;
    CtlItem item{kSizedPicture, -1, nullptr, 14, nullptr, const_cast<PictureSpec*>(&kPictureDescription), kNoControl, 0,
                 nullptr};
    return PictureSize_Handler(&event, message, 0, 0, &item, item.extra);
}

SIZE windowSize(HWND window) {
    RECT r{};
    (void)GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

TEST_F(PicturePage, PictureSizeTakesEntry40sSizeAtInitialisationOnly) {
    HWND control = GetDlgItem(dialog, kSizedPicture);
    ASSERT_TRUE(SetWindowPos(control, nullptr, 7, 9, 50, 40, SWP_NOZORDER));
    kindCalls = 0;
    EXPECT_EQ(sizeHandler(dialog, description, kMsgRefresh), 7);
    EXPECT_EQ(windowSize(control).cx, 50);
    EXPECT_EQ(sizeHandler(dialog, description, WM_INITDIALOG), 7);
    const SIZE size = windowSize(control);
    EXPECT_EQ(size.cx, 32);
    EXPECT_EQ(size.cy, 24);
    RECT place{};
    ASSERT_TRUE(GetWindowRect(control, &place));
    (void)MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 7);
    EXPECT_EQ(place.top, 9);
    EXPECT_EQ(kindCalls, 2);
}


// The page of pictures: the layout preview (kind 14 on the button face), the print mode, the
// device picture (kind 14 over its snapshot), the colour sample and the finishing picture (kind
// 14), each a static control of its own, painted through the test API's picture.
struct Place {
    int id;
    RECT rect;
};
constexpr Place kPlaces[] = {{1212, {10, 10, 74, 58}},  {kPrintMode, {84, 10, 148, 58}}, {kDevice, {158, 10, 290, 110}},
                             {kColor, {10, 120, 74, 168}}, {kFinish, {84, 116, 214, 226}}};

class PicturePageShown : public PicturePage {
protected:
    void SetUp() override {
        PicturePage::SetUp();
        if (HasFatalFailure()) return;
        // The fixture's controls make way for the page's.
        for (const Place& p : kPlaces)
            if (HWND old = GetDlgItem(dialog, p.id)) {
                ASSERT_TRUE(DestroyWindow(old));
            }
        (void)SetWindowLongPtrW(dialog, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        ASSERT_TRUE(SetWindowPos(dialog, nullptr, 0, 0, 300, 236, SWP_NOZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED));
        for (const Place& p : kPlaces)
            ASSERT_NE(CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, p.rect.left, p.rect.top,
                                      p.rect.right - p.rect.left, p.rect.bottom - p.rect.top, dialog,
                                      reinterpret_cast<HMENU>(INT_PTR(p.id)), nullptr, nullptr),
                      nullptr);
        event.dialog = dialog;
        event.description = description;
        event.devmode = session->working.devmode;
        event.printerSettings = session->working.printerSettings;
        items[0] = CtlItem{1212, -1, nullptr, 14, nullptr, const_cast<PictureSpec*>(&kPictureLayout), kNoControl, 0, nullptr};
        items[1] = CtlItem{kDevice, -1, nullptr, 14, nullptr, const_cast<PictureSpec*>(&kPictureDevice), kNoControl, 0, nullptr};
        items[2] = CtlItem{kFinish, -1, nullptr, 14, nullptr, const_cast<PictureSpec*>(&kPictureFinishing), kNoControl, 0, nullptr};
        for (CtlItem& item : items) (void)CtlKind14_Handler(&event, WM_INITDIALOG, 0, 0, &item, item.extra);
        for (int id : {kPrintMode, kColor}) {
            CtlItem fixed{id, -1, nullptr, 15, nullptr, nullptr, kNoControl, 0, nullptr};
            (void)PictureCtl_Handler(&event, WM_INITDIALOG, 0, 0, &fixed, nullptr);
        }
        ASSERT_EQ(ColorPicture_LoadData(resources, dialog), kPicOk);
        out = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "pictures";
        std::filesystem::create_directories(out);
    }
    // Where a control's client begins in the dialog's picture.
    POINT origin(int id) {
        RECT outer{};
        (void)GetWindowRect(dialog, &outer);
        POINT at{0, 0};
        (void)ClientToScreen(GetDlgItem(dialog, id), &at);
        return POINT{at.x - outer.left, at.y - outer.top};
    }
    // The button face as the picture's hex colour.
    static std::string faceHex() {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        char text[8];
        (void)std::snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(face), GetGValue(face), GetBValue(face));
        return text;
    }
    CtlEvent event{};
    CtlItem items[3]{};
    std::filesystem::path out;
};

TEST_F(PicturePageShown, ThePicturesAreTheOnesTheSettingsPickInsideTheirControls) {
    struct Settings {
        const char* name;
        std::vector<std::pair<WORD, UINT64>> values;
        UINT layout, printMode, finishing;  // the finishing picture's first layer ...
        int fx, fy;                          // ... at its place
    } const cases[] = {
        {"portrait", {{270, 1}, {271, 1}}, 5410, 903, 7597, 32, 31},
        {"landscape", {{7, 2}, {437, 1}, {270, 2}, {293, 1}}, 5413, 896, 7598, 40, 19},
        {"colour", {{7, 1}, {437, 2}, {270, 2}, {293, 2}, {271, 8}, {390, 4}}, 5411, 942, 7597, 32, 31},
    };
    for (const Settings& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [id, value] : c.values) setWorking(id, value);
        // The next paint after an invalidation shows the new choice.
        for (const Place& p : kPlaces) ASSERT_TRUE(InvalidateRect(GetDlgItem(dialog, p.id), nullptr, TRUE));
        const std::string image = (out / (std::string(c.name) + ".png")).string();
        const std::string manifest = (out / (std::string(c.name) + ".json")).string();
        ASSERT_TRUE(plat::ui::testing::writePictureManifest(dialog, image, manifest));
        EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1").out,
                  "ok\n");
        auto claim = [&](int id, int dx, int dy, UINT picture) {
            const POINT o = origin(id);
            return std::to_string(o.x + dx) + "," + std::to_string(o.y + dy) + "=" + std::to_string(picture);
        };
        const std::string claims = claim(1212, 2, 2, c.layout) + " " + claim(kPrintMode, 2, 2, c.printMode) + " " +
                                   claim(kFinish, c.fx + 2, c.fy + 2, c.finishing);
        EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_IDS_CHECK + " " + image + " " + claims +
                                       " 2>&1")
                      .out,
                  "ok\n");
    }
}

}  // namespace

namespace {

TEST_F(PicturePageShown, TheDescriptionsPicturesPaintInTheirControls) {
    ASSERT_TRUE(SetWindowPos(dialog, nullptr, 0, 0, 420, 236, SWP_NOZORDER | SWP_NOMOVE));
    for (int id : {kSheetPicture, kSizedPicture}) {
        ASSERT_TRUE(DestroyWindow(GetDlgItem(dialog, id)));
        ASSERT_NE(CreateWindowExW(0, WTEXT("Static"), WTEXT(""), WS_CHILD | WS_VISIBLE, 304, id == kSheetPicture ? 10 : 120,
                                  100, 72, dialog, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr),
                  nullptr);
    }
    // 1217 is one of the fixed controls; 3852 a kind-14 item sized by its own handler.
    CtlItem fixed{kSheetPicture, -1, nullptr, 15, nullptr, nullptr, kNoControl, 0, nullptr};
    (void)PictureCtl_Handler(&event, WM_INITDIALOG, 0, 0, &fixed, nullptr);
    CtlItem sized{kSizedPicture, -1, nullptr, 14, nullptr, const_cast<PictureSpec*>(&kPictureDescription), kNoControl,
                  0, nullptr};
    event.kindHandler = CtlKind14_Handler;
    (void)PictureSize_Handler(&event, WM_INITDIALOG, 0, 0, &sized, sized.extra);
    const SIZE size = windowSize(GetDlgItem(dialog, kSizedPicture));
    EXPECT_EQ(size.cx, 32);
    EXPECT_EQ(size.cy, 24);
    const std::string image = (out / "description.png").string();
    const std::string manifest = (out / "description.json").string();
    ASSERT_TRUE(plat::ui::testing::writePictureManifest(dialog, image, manifest));
    EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1").out,
              "ok\n");
    // Each control shows its record's colour: inside the picture, and the button face beyond
    // 1217's picture where its control is larger.
    auto at = [&](int id, int dx, int dy) {
        const POINT o = origin(id);
        return std::to_string(o.x + dx) + "," + std::to_string(o.y + dy);
    };
    const std::string probe = "from PIL import Image; import sys; im = Image.open(sys.argv[1]).convert('RGB'); "
                              "print(' '.join('%02x%02x%02x' % im.getpixel(tuple(map(int, a.split(',')))) "
                              "for a in sys.argv[2:]))";
    EXPECT_EQ(m714e::test::capture("/usr/bin/python3 -c \"" + probe + "\" " + image + " " + at(kSheetPicture, 2, 2) +
                                   " " + at(kSizedPicture, 2, 2) + " " + at(kSheetPicture, 98, 68) + " 2>&1")
                  .out,
              "2060a0 c0c0c0 " + faceHex() + "\n");
    // The item lives in this case only: its control forgets it before the dialog goes.
    (void)RemovePropW(GetDlgItem(dialog, kSizedPicture), kPictureProperty);
}

// The page index the picture controls ask their dialog for, answered as a page's procedure does.
constexpr INT32 kFixedPage = 5;
INT_PTR CALLBACK answersItsPage(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message != kMsgPageQuery || !lParam) return FALSE;
    *reinterpret_cast<INT32*>(lParam) = kFixedPage;
    return TRUE;
}

// The fixed picture controls painted without a kind-14 item: each of 1105, 1761, 1762, 3841,
// 4026-4028 (over their snapshot) and 4308, 4309 (over the button face) shows the bitmap its
// page item's descriptor names, and 1310 the device picture's records, inside its control.
TEST_F(PicturePageShown, TheFixedPictureControlsPaintTheirPictures) {
    struct Fixed {
        int id;
        UINT32 bitmap;
    } const fixed[] = {{1105, 5314}, {1761, 5315}, {1762, 5316}, {3841, 5317}, {4026, 5318},
                       {4027, 5320}, {4028, 5321}, {4308, 5322}, {4309, 5323}};
    std::vector<CtlItem> items;
    for (const Fixed& f : fixed)
        items.push_back(CtlItem{f.id, -1, nullptr, 15, nullptr, const_cast<UINT32*>(&f.bitmap), kNoControl, 0, nullptr});
    ASSERT_EQ(PageTable_Destroy(state.pageTable), 1);
    const PageDesc pages[] = {{100, nullptr, kFixedPage, {items.data(), WORD(items.size()), 0, nullptr, nullptr, 0}}};
    state.pageTable = PageTable_Create(pages, 1);
    ASSERT_NE(state.pageTable, nullptr);
    (void)SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(answersItsPage));
    ASSERT_TRUE(SetWindowPos(dialog, nullptr, 0, 0, 420, 236, SWP_NOZORDER | SWP_NOMOVE));
    // The shown page's own controls make way.
    for (const Place& p : kPlaces) (void)ShowWindow(GetDlgItem(dialog, p.id), SW_HIDE);
    ASSERT_TRUE(DestroyWindow(GetDlgItem(dialog, kStatusLink)));
    std::vector<int> ids;
    for (const Fixed& f : fixed) ids.push_back(f.id);
    ids.push_back(kStatusLink);
    for (size_t i = 0; i < ids.size(); ++i) {
        const int x = 10 + int(i % 5) * 80, y = 10 + int(i / 5) * 100;
        ASSERT_NE(CreateWindowExW(0, WTEXT("Static"), WTEXT(""), WS_CHILD | WS_VISIBLE, x, y, 60, 50, dialog,
                                  reinterpret_cast<HMENU>(INT_PTR(ids[i])), nullptr, nullptr),
                  nullptr);
        CtlItem init{ids[i], -1, nullptr, 15, nullptr, nullptr, kNoControl, 0, nullptr};
        (void)PictureCtl_Handler(&event, WM_INITDIALOG, 0, 0, &init, nullptr);
    }
    const std::string image = (out / "fixed.png").string();
    const std::string manifest = (out / "fixed.json").string();
    ASSERT_TRUE(plat::ui::testing::writePictureManifest(dialog, image, manifest));
    EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1").out,
              "ok\n");
    std::string claims;
    for (const Fixed& f : fixed) {
        const POINT o = origin(f.id);
        claims += " " + std::to_string(o.x + 2) + "," + std::to_string(o.y + 2) + "=" + std::to_string(f.bitmap);
    }
    EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_IDS_CHECK + " " + image + claims + " 2>&1").out,
              "ok\n");
    // The status link's device picture: the record without conditions (grey) at its corner.
    const POINT o = origin(kStatusLink);
    const std::string probe = "from PIL import Image; import sys; im = Image.open(sys.argv[1]).convert('RGB'); "
                              "print('%02x%02x%02x' % im.getpixel((int(sys.argv[2]), int(sys.argv[3]))))";
    EXPECT_EQ(m714e::test::capture("/usr/bin/python3 -c \"" + probe + "\" " + image + " " + std::to_string(o.x + 2) +
                                   " " + std::to_string(o.y + 2) + " 2>&1")
                  .out,
              "c0c0c0\n");
}

TEST_F(PicturePageShown, AChoiceOfValue36907HidesThePictureUntilAnotherIsChosen) {
    static const CtlChoice kChoices[] = {{36907, 0}, {300, 0}};
    CtlItem item{kFinish, 2, kChoices, 14, nullptr, const_cast<PictureSpec*>(&kPictureFinishing), kNoControl, 0, nullptr};
    ASSERT_EQ(ItemState_Create(dialog, &item, session->optionStores->itemStates), 0);
    // The other choice's setting as the page keeps it: its state as a whole, nothing in conflict.
    ASSERT_EQ(OptionSlot_Create(dialog, 300, 2), 0);
    HWND control = GetDlgItem(dialog, kFinish);
    ASSERT_TRUE(IsWindowVisible(control));
    NMHDR setActive{dialog, 0, UINT(PSN_SETACTIVE)};
    ASSERT_EQ(CtlItem_SetSelection(dialog, &item, 0), 1);
    EXPECT_EQ(CtlKind14_Handler(&event, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&setActive), &item, item.extra), 0);
    EXPECT_FALSE(IsWindowVisible(control));
    ASSERT_EQ(CtlItem_SetSelection(dialog, &item, 1), 1);
    EXPECT_EQ(CtlKind14_Handler(&event, kMsgRefresh, 0, 0, &item, item.extra), 0);
    EXPECT_TRUE(IsWindowVisible(control));
    (void)OptionSlot_Release(300, session->optionStores->optionSlots);
    (void)ItemState_Remove(dialog, kFinish, session->optionStores->itemStates);
}

}  // namespace

namespace {

// The sheet over a description of another job language whose capability bit 20 is set.
class PicturePageOther : public PicturePage {
protected:
    void SetUp() override {
        PicturePage::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::copy_file(M714E_OTHER_MODEL, model_fixture::hostDriverDir() / "M714EOTHER.DDD",
                      fs::copy_options::overwrite_existing);
        other = Ddd_OpenPath((std::u16string(model_fixture::kDriverDir) + u"M714EOTHER.DDD").c_str());
        ASSERT_NE(other, nullptr);
    }
    void TearDown() override {
        state.description = description;
        if (other) Ddd_Close(other);
        PicturePage::TearDown();
    }
    bool showsFinisherPicture() {
        BitmapSetEntry* set = nullptr;
        HPALETTE palette = nullptr;
        EXPECT_EQ(DevicePicture_Load(resources, dialog, kDevice, &set, &palette), kPicOk);
        const auto got = entries(set);
        (void)BitmapSet_Free(set);
        if (palette) (void)DeleteObject(palette);
        return std::find(got.begin(), got.end(), std::tuple<LONG, LONG, INT32, INT32>{5, 5, 20, 20}) != got.end();
    }
    DddHandle* other = nullptr;
};

TEST_F(PicturePageOther, CapabilityBit20PassesOverConditionsOn4114) {
    EXPECT_TRUE(showsFinisherPicture());
    state.description = other;
    EXPECT_FALSE(showsFinisherPicture());
}

TEST_F(PicturePageOther, ADescriptionWhoseEntriesNameNoPictureGivesNoneAndLeavesTheSize) {
    state.description = other;
    BitmapSetEntry* set = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_EQ(Bitmap_FromDescription(resources, dialog, GetDlgItem(dialog, kSheetPicture), kSheetPicture, &state, &set,
                                     &palette),
              kPicFailed);
    EXPECT_EQ(Picture_FromDescription(resources, dialog, kSizedPicture, &set, &palette), kPicFailed);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(palette, nullptr);
    HWND control = GetDlgItem(dialog, kSizedPicture);
    kindCalls = 0;
    EXPECT_EQ(sizeHandler(dialog, other, WM_INITDIALOG), 7);
    EXPECT_EQ(windowSize(control).cx, 130);
    EXPECT_EQ(windowSize(control).cy, 110);
    EXPECT_EQ(kindCalls, 1);
}

TEST_F(PicturePageOther, TheLayoutPictureOfAnotherJobLanguageIsOnlyItsBackground) {
    BitmapSetEntry* set = nullptr;
    HPALETTE palette = nullptr;
    ASSERT_EQ(Preview_LayoutPictureProvider(resources, dialog, kFinish, &set, &palette), kPicOk);
    EXPECT_EQ(BitmapSet_Free(set), 0);
    state.description = other;
    set = nullptr;
    EXPECT_EQ(Preview_LayoutPictureProvider(resources, dialog, kFinish, &set, &palette), kPicMissing);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(PictureCtl_Paint(dialog, GetDlgItem(dialog, kFinish), &kPictureLayout), 0);
    if (palette) {
        EXPECT_TRUE(DeleteObject(palette));
    }
}

}  // namespace
