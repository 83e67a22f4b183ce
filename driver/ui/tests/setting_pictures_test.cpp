// The pictures beside the settings' lists over the M714e printer's settings: the bitmap of the
// value by the item's table, the staple picture by the sheet's capability, a second value
// sharing the first one's picture, the two-column tables following the orientation, and the
// chosen bitmap loaded into its control and painted there.
#include "devopts_fixture.h"

#include "bitmap_pixels.h"
#include "module_paths.h"

#include "ctl_steps.h"
#include "ctl_walk.h"
#include "option_cache.h"
#include "setting_pictures.h"

using namespace devopts_fixture;

namespace {

constexpr INT32 kPage = 40;
constexpr WORD kIdStaplePosition = 438, kIdPrintMode = 271, kIdPagesPerSide = 16, kIdOrientation = 7,
               kIdStaple = 320;
constexpr DWORD kCapSecondPictures = 0x80000000;

// A page window that answers the framework's page query with its page index.
LRESULT CALLBACK pageWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgPageQuery && lParam) {
        *reinterpret_cast<INT32*>(lParam) = kPage;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class SettingPictures : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = pageWindow;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = u"M714ePicturePage";
        (void)RegisterClassExW(&wc);
        page = CreateWindowExW(0, u"M714ePicturePage", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(page, nullptr);
        (void)SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
        const PageDesc pages[] = {{0, nullptr, kPage, {items, 4, 0, nullptr, nullptr, 0}}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        event.dialog = page;
        event.description = description;
        event.devmode = session->working.devmode;
        event.printerSettings = session->working.printerSettings;
    }
    void TearDown() override {
        if (attached) (void)PageItems_Release(&event, items, 4);
        if (page) DestroyWindow(page);
        if (state.pageTable) (void)PageTable_Destroy(state.pageTable);
        state.pageTable = nullptr;
        SheetOverPrinter::TearDown();
    }
    void set(WORD id, UINT64 value) {
        WORD type = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, event.devmode, event.printerSettings, &type, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, event.devmode, event.printerSettings, type, size, &value), 0) << id;
    }
    // The items' values as the page reads them when it becomes active.
    void load() {
        if (!attached) { ASSERT_EQ(PageItems_Attach(page, &event, session, items, 4), 1); }
        attached = true;
        ASSERT_EQ(CtlItems_LoadValues(&event, items, 4), 1);
    }
    const CtlChoice staplePosition[1] = {{kIdStaplePosition, 3}};
    const CtlChoice printMode[1] = {{kIdPrintMode, 3}};
    const CtlChoice pagesPerSide[1] = {{kIdPagesPerSide, 3}};
    const CtlChoice staple[1] = {{kIdStaple, 3}};
    const CtlItem items[4] = {
        {3465, 1, staplePosition, 14, nullptr, nullptr, kNoControl, kNoControl, nullptr},
        {2233, 1, printMode, 14, nullptr, nullptr, kNoControl, kNoControl, nullptr},
        {3838, 1, pagesPerSide, 14, nullptr, nullptr, kNoControl, kNoControl, nullptr},
        {3850, 1, staple, 14, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    };
    HWND page = nullptr;
    CtlEvent event{};
    bool attached = false;
};

TEST_F(SettingPictures, TheStaplePictureFollowsTheCapability) {
    const struct Case {
        UINT64 value;
        bool capability;
        INT32 bitmap;
    } cases[] = {{1, true, 5648}, {1, false, 5649}, {2, true, 5647}, {2, false, 5650}, {3, true, kNoPicture}};
    for (const Case& c : cases) {
        set(kIdStaplePosition, c.value);
        state.capabilities[0] = c.capability ? kCapSecondPictures : 0;
        load();
        EXPECT_EQ(Picture_BitmapForItem(page, 3465), c.bitmap) << c.value << " " << c.capability;
    }
}

TEST_F(SettingPictures, ASecondValueSharesTheFirstOnesPicture) {
    const struct Case {
        UINT64 value;
        INT32 bitmap;
    } cases[] = {{1, 5343}, {1025, 5343}, {264, 5341}, {1288, 5349}, {2, kNoPicture}};
    for (const Case& c : cases) {
        set(kIdPrintMode, c.value);
        load();
        EXPECT_EQ(Picture_BitmapForItem(page, 2233), c.bitmap) << c.value;
    }
}

TEST_F(SettingPictures, TwoColumnTablesFollowTheOrientation) {
    const struct Case {
        INT32 control;
        WORD id;
        UINT64 value, orientation;
        INT32 bitmap;
    } cases[] = {
        {3838, kIdPagesPerSide, 1, 1, 5358}, {3838, kIdPagesPerSide, 1, 2, 5646}, {3838, kIdPagesPerSide, 3, 2, 5362},
        {3850, kIdStaple, 0, 2, 5363},       {3850, kIdStaple, 11, 1, 5382},
        {3838, kIdPagesPerSide, 4, 1, kNoPicture},
    };
    for (const Case& c : cases) {
        set(c.id, c.value);
        set(kIdOrientation, c.orientation);
        load();
        EXPECT_EQ(Picture_BitmapForItem(page, c.control), c.bitmap) << c.control << " " << c.value << " " << c.orientation;
    }
    // Without a page the window answers no picture.
    HWND plain = CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Picture_BitmapForItem(plain, 3838), kNoPicture);
    DestroyWindow(plain);
}

// The picture provider of the items loads the resource module's bitmap of the value for the
// control (the very picture LoadBitmapW gives), and the item's paint draws it; a value without
// a picture loads and paints nothing.
TEST_F(SettingPictures, TheValuesPictureIsLoadedIntoItsControl) {
    HINSTANCE resources = ResModule_Get();
    ASSERT_NE(resources, nullptr);
    for (int id : {3465, 2233, 3838})
        ASSERT_NE(CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 48, 40, page,
                                  reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr),
                  nullptr);
    const struct Case {
        INT32 control;
        WORD id;
        UINT64 value, orientation;
        bool capability;
        INT32 bitmap;
    } cases[] = {
        {3465, kIdStaplePosition, 1, 1, true, 5648}, {3465, kIdStaplePosition, 1, 1, false, 5649},
        {2233, kIdPrintMode, 1025, 1, false, 5343},  {3838, kIdPagesPerSide, 1, 1, false, 5358},
        {3838, kIdPagesPerSide, 1, 2, false, 5646},  {3465, kIdStaplePosition, 3, 1, true, kNoPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.control << " " << c.value << " " << c.orientation << " " << c.capability);
        set(c.id, c.value);
        set(kIdOrientation, c.orientation);
        state.capabilities[0] = c.capability ? kCapSecondPictures : 0;
        load();
        BitmapSetEntry* set = nullptr;
        HPALETTE palette = nullptr;
        const int loaded = Picture_LoadForSetting(resources, page, c.control, &set, &palette);
        HWND control = GetDlgItem(page, c.control);
        if (c.bitmap == kNoPicture) {
            EXPECT_EQ(loaded, kPicFailed);
            EXPECT_EQ(set, nullptr);
            EXPECT_EQ(PictureCtl_Paint(page, control, &kPictureSetting), 0);
            continue;
        }
        ASSERT_EQ(loaded, kPicOk);
        ASSERT_NE(set, nullptr);
        HBITMAP own = LoadBitmapW(resources, MAKEINTRESOURCEW(c.bitmap));
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(pixels(set[0].bitmap).empty());
        EXPECT_EQ(pixels(set[0].bitmap), pixels(own));
        (void)DeleteObject(own);
        EXPECT_EQ(BitmapSet_Free(set), 0);
        if (palette) (void)DeleteObject(palette);
        EXPECT_EQ(PictureCtl_Paint(page, control, &kPictureSetting), 1);
    }
}

}  // namespace
