// The tray lists' entries over the M714e printer: a text cut to its column with the resource
// module's ellipsis (or "..." without one) and drawn within it, read back from the pixels, and
// the paper, orientation and media texts beside a tray's name.
#include "devopts_fixture.h"

#include <wingdi.h>

#include <cstdlib>
#include <filesystem>

#include "module_attach.h"
#include "tray_list.h"

using namespace devopts_fixture;

namespace {

constexpr int kWidth = 400, kHeight = 20;
constexpr WORD kTrayOnePaper = 6145, kTrayOneOrientation = 6160, kTrayOneMedia = 6175, kCustomTwoName = 6402;

// A memory DC over a white 32-bit picture.
struct Picture {
    Picture() {
        namespace fs = std::filesystem;
        const fs::path fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
        fs::create_directories(fonts);
        fs::copy_file(fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                      fs::copy_options::overwrite_existing);
        LOGFONTW lf{};
        lf.lfHeight = -11;
        const std::u16string face = u"DejaVu Sans";
        face.copy(lf.lfFaceName, face.size());
        font = CreateFontIndirectW(&lf);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        oldFont = SelectObject(dc, font);
        for (int i = 0; i < kWidth * kHeight; ++i) bits[i] = 0xFFFFFF;
        SetBkMode(dc, TRANSPARENT);
    }
    ~Picture() {
        SelectObject(dc, oldFont);
        DeleteObject(font);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The rightmost column holding ink, -1 for none.
    int lastInk() const {
        int last = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if ((bits[y * kWidth + x] & 0xFFFFFF) != 0xFFFFFF && x > last) last = x;
        return last;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    DWORD* bits = nullptr;
};

TEST(TrayListText, TextsAreCutToEndInsideTheirColumn) {
    struct Case {
        const char16_t* text;
        LONG right;
    } cases[] = {
        {u"Tray 1", 200},
        {u"Multipurpose Tray with Letter Landscape and more words than fit", 120},
        {u"Multipurpose Tray with Letter Landscape and more words than fit", 30},
        {u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 60},
    };
    for (const Case& c : cases) {
        Picture picture;
        const RECT column{10, 0, c.right, kHeight};
        WCHAR drawn[kTrayListChars] = {};
        ASSERT_EQ(TrayList_DrawClipped(picture.dc, &column, c.text, drawn), 1);
        RECT measure = column;
        DrawTextW(picture.dc, drawn, -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        const std::u16string shown = drawn;
        if (shown != c.text) {
            EXPECT_EQ(shown.substr(shown.size() - 3), u"...") << "no resource module: the plain ellipsis";
        }
        EXPECT_LE(measure.right - measure.left, column.right - column.left) << c.right;
        EXPECT_GT(picture.lastInk(), column.left);
        EXPECT_LT(picture.lastInk(), column.right) << "ink ends inside the column";
    }
}

class TrayEntries : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        event.dialog = dialog;
        event.description = description;
        event.devmode = session->working.devmode;
        event.printerSettings = session->working.printerSettings;
    }
    void setWord(WORD id, WORD v) {
        ASSERT_EQ(DrvDmaSetValue(id, event.devmode, event.printerSettings, 3, 2, &v), 0) << id;
    }
    void setText(WORD id, const char16_t* text) {
        const char16_t* p = text;
        ASSERT_EQ(DrvDmaSetValue(id, event.devmode, event.printerSettings, 6,
                                 INT32((std::u16string(text).size() + 1) * 2), &p),
                  0);
    }
    CtlEvent event{};
};

TEST_F(TrayEntries, TheModulesEllipsisEndsACutText) {
    Picture picture;
    const RECT column{0, 0, 40, kHeight};
    WCHAR drawn[kTrayListChars] = {};
    ASSERT_EQ(TrayList_DrawClipped(picture.dc, &column, u"Multipurpose Tray", drawn), 1);
    const std::u16string shown = drawn;
    EXPECT_EQ(shown.back(), u'\u2026') << "string 477";
    EXPECT_LT(picture.lastInk(), column.right);
}

TEST_F(TrayEntries, APaperCodeOf273DrawsNoIconOrOrientation) {
    setWord(kTrayOnePaper, 273);
    setWord(kTrayOneOrientation, 2);
    TrayEntryTexts texts{};
    ASSERT_EQ(TrayList_EntryTexts(&event, 1739, 1, &texts), 1);
    EXPECT_EQ(texts.icon, 0);
    EXPECT_EQ(std::u16string(texts.paper), u"") << "no paper and no orientation";
    // A paper loaded: the orientation's icon and name follow it.
    for (auto [orientation, icon] : {std::pair<WORD, int>{1, kIconPortrait}, {2, kIconOther}}) {
        setWord(kTrayOnePaper, 9);
        setWord(kTrayOneOrientation, orientation);
        ASSERT_EQ(TrayList_EntryTexts(&event, 1739, 1, &texts), 1);
        EXPECT_EQ(texts.icon, icon);
        EXPECT_EQ(std::u16string(texts.paper), orientation == 1 ? u"A4 Portrait" : u"A4 Landscape");
    }
}

TEST_F(TrayEntries, UserMediaShowTheirNameOrTheListName) {
    setWord(kTrayOnePaper, 9);
    setWord(kTrayOneMedia, 14);
    setText(kCustomTwoName, u"My card");
    TrayEntryTexts texts{};
    ASSERT_EQ(TrayList_EntryTexts(&event, 1739, 1, &texts), 1);
    EXPECT_EQ(std::u16string(texts.media), u"My card");
    setText(kCustomTwoName, u"");
    ASSERT_EQ(TrayList_EntryTexts(&event, 1739, 1, &texts), 1);
    const std::u16string listName = texts.media;
    EXPECT_EQ(listName, u"User Media 2") << "the name the media list gives code 14";
    // Another tray's entry of a value with no settings shows nothing more.
    EXPECT_EQ(TrayList_EntryTexts(&event, 1739, 99, &texts), 0);
    EXPECT_EQ(TrayList_EntryTexts(&event, 1210, 7, &texts), 0) << "the source list's automatic entry";
}

}  // namespace
