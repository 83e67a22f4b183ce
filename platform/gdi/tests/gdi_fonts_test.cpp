// Font enumeration over the machine's font folder: families once each, the faces of one
// family, and a callback that stops early; the screen's device context it is asked on.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Seen {
    std::vector<std::u16string> names;
    std::vector<DWORD> types;
    int stopAfter = 1000;
};

int CALLBACK collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM context) {
    auto* seen = reinterpret_cast<Seen*>(context);
    seen->names.push_back(reinterpret_cast<const ENUMLOGFONTEXW*>(font)->elfFullName);
    seen->types.push_back(type);
    return int(seen->names.size()) < seen->stopAfter ? 1 : 0;
}

class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
        fs::create_directories(fonts);
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override { EXPECT_TRUE(DeleteDC(dc)); }
    void install(std::initializer_list<const char*> files) {
        for (const char* f : files) fs::copy_file(fs::path(M714E_FONT_DIR) / f, fonts / f);
    }
    int enumerate(const char16_t* face, Seen& seen) {
        LOGFONTW query{};
        query.lfCharSet = DEFAULT_CHARSET;
        std::u16string name = face;
        std::copy(name.begin(), name.end(), query.lfFaceName);
        return EnumFontFamiliesExW(dc, &query, collect, reinterpret_cast<LPARAM>(&seen), 0);
    }
    fs::path fonts;
    HDC dc = nullptr;
};

TEST_F(Fonts, FamiliesOnceAndTheFacesOfOne) {
    install({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"});
    Seen families;
    EXPECT_EQ(enumerate(u"", families), 1);
    std::sort(families.names.begin(), families.names.end());
    EXPECT_EQ(families.names, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Serif"}));
    for (DWORD t : families.types) EXPECT_EQ(t, DWORD(TRUETYPE_FONTTYPE));

    Seen faces;
    EXPECT_EQ(enumerate(u"dejavu sans", faces), 1);
    std::sort(faces.names.begin(), faces.names.end());
    EXPECT_EQ(faces.names, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Sans Bold"}));

    Seen first;
    first.stopAfter = 1;
    EXPECT_EQ(enumerate(u"DejaVu Sans", first), 0);
    EXPECT_EQ(first.names.size(), 1u);
}

// The older call takes the face name alone: none lists the families, one the faces of that one.
TEST_F(Fonts, FamiliesByFaceNameOnTheScreen) {
    install({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"});
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    Seen families;
    EXPECT_EQ(EnumFontFamiliesW(screen, nullptr, collect, reinterpret_cast<LPARAM>(&families)), 1);
    std::sort(families.names.begin(), families.names.end());
    EXPECT_EQ(families.names, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Serif"}));
    Seen faces;
    EXPECT_EQ(EnumFontFamiliesW(screen, u"DejaVu Sans", collect, reinterpret_cast<LPARAM>(&faces)), 1);
    std::sort(faces.names.begin(), faces.names.end());
    EXPECT_EQ(faces.names, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Sans Bold"}));
    Seen none;
    EXPECT_EQ(EnumFontFamiliesW(screen, u"Arial", collect, reinterpret_cast<LPARAM>(&none)), 1);
    EXPECT_TRUE(none.names.empty());
    Seen first;
    first.stopAfter = 1;
    EXPECT_EQ(EnumFontFamiliesW(screen, nullptr, collect, reinterpret_cast<LPARAM>(&first)), 0);
    EXPECT_EQ(first.names.size(), 1u);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

// A handle that is no window has no device context; a released one is gone.
TEST_F(Fonts, ScreenContextOnlyForTheWholeScreen) {
    SetLastError(0);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x1234)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    HDC a = GetDC(nullptr), b = GetDC(nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);  // each caller releases its own
    EXPECT_EQ(ReleaseDC(nullptr, a), 1);
    EXPECT_EQ(ReleaseDC(nullptr, a), 0);
    Seen seen;
    EXPECT_EQ(EnumFontFamiliesW(a, nullptr, collect, reinterpret_cast<LPARAM>(&seen)), 0);
    EXPECT_EQ(ReleaseDC(nullptr, b), 1);
}

TEST_F(Fonts, TextMetricsOfTheSelectedFontMatchItsExtentsAndItsLogFont) {
    install({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"});
    struct Case {
        LONG height;
        LONG weight;
        BYTE italic, underline, charset;
    };
    for (const Case& c : {Case{-20, 400, 0, 0, ANSI_CHARSET}, Case{30, 700, 1, 1, SHIFTJIS_CHARSET}}) {
        LOGFONTW lf{};
        lf.lfHeight = c.height;
        lf.lfWeight = c.weight;
        lf.lfItalic = c.italic;
        lf.lfUnderline = c.underline;
        lf.lfCharSet = c.charset;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        std::u16string face = u"DejaVu Sans";
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        SIZE x{}, line{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, u"x", 1, &x));
        ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Ag", 2, &line));
        EXPECT_EQ(tm.tmHeight, line.cy);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_EQ(tm.tmAveCharWidth, x.cx);
        if (c.height > 0) {
            EXPECT_EQ(tm.tmHeight, c.height) << "a positive height is the cell's";
        } else {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height) << "a negative one the em's";
        }
        EXPECT_EQ(tm.tmWeight, c.weight);
        EXPECT_EQ(tm.tmItalic, c.italic);
        EXPECT_EQ(tm.tmUnderlined, c.underline);
        EXPECT_EQ(tm.tmCharSet, c.charset);
        EXPECT_EQ(tm.tmPitchAndFamily, BYTE(VARIABLE_PITCH | FF_SWISS));
        SelectObject(dc, old);
        DeleteObject(font);
    }
    TEXTMETRICW tm{};
    EXPECT_FALSE(GetTextMetricsW(reinterpret_cast<HDC>(0x1234), &tm));
}

TEST_F(Fonts, NothingToEnumerate) {
    Seen seen;
    EXPECT_EQ(enumerate(u"", seen), 1);  // the host's own fonts are not the machine's
    EXPECT_TRUE(seen.names.empty());
    install({"DejaVuSerif.ttf"});
    EXPECT_EQ(enumerate(u"Arial", seen), 1);
    EXPECT_TRUE(seen.names.empty());
    LOGFONTW query{};
    EXPECT_EQ(EnumFontFamiliesExW(nullptr, &query, collect, 0, 0), 0);
    // A memory DC is compatible with another; nothing else is a DC.
    HDC compatible = CreateCompatibleDC(dc);
    EXPECT_NE(compatible, nullptr);
    EXPECT_TRUE(DeleteDC(compatible));
    EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(compatible)), nullptr);
}

}  // namespace

namespace {

TEST(CharsetInfo, TheContextsCharacterSetIsItsSelectedFonts) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetTextCharset(dc), ANSI_CHARSET) << "the stock font";
    for (BYTE charset : {BYTE(SHIFTJIS_CHARSET), BYTE(ANSI_CHARSET), BYTE(RUSSIAN_CHARSET)}) {
        LOGFONTW lf{};
        lf.lfHeight = -12;
        lf.lfCharSet = charset;
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        EXPECT_EQ(GetTextCharset(dc), charset);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
    EXPECT_EQ(GetTextCharset(reinterpret_cast<HDC>(0x1234)), DEFAULT_CHARSET_ERROR);
}

TEST(CharsetInfo, ByCharacterSetCodePageAndSignature) {
    const struct {
        UINT charset, codePage;
        DWORD signatureBit;
    } rows[] = {{ANSI_CHARSET, 1252, 0},       {EASTEUROPE_CHARSET, 1250, 1}, {SHIFTJIS_CHARSET, 932, 17},
                {HANGUL_CHARSET, 949, 19},      {GB2312_CHARSET, 936, 18},     {CHINESEBIG5_CHARSET, 950, 20},
                {SYMBOL_CHARSET, 42, 31}};
    for (const auto& r : rows) {
        CHARSETINFO info{};
        ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR(r.charset)), &info, TCI_SRCCHARSET))
            << r.charset;
        EXPECT_EQ(info.ciACP, r.codePage);
        EXPECT_EQ(info.fs.fsCsb[0], 1u << r.signatureBit);
        CHARSETINFO back{};
        ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR(r.codePage)), &back, TCI_SRCCODEPAGE));
        EXPECT_EQ(back.ciCharset, r.charset);
        // The lowest code-page bit of a signature decides.
        DWORD signature[2] = {(1u << r.signatureBit) | 0x80000000u, 0};
        CHARSETINFO bySignature{};
        ASSERT_TRUE(TranslateCharsetInfo(signature, &bySignature, TCI_SRCFONTSIG));
        EXPECT_EQ(bySignature.ciCharset, r.charset);
    }
    CHARSETINFO info{};
    EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR(DEFAULT_CHARSET)), &info, TCI_SRCCHARSET));
    EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR(1252)), nullptr, TCI_SRCCODEPAGE));
    EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR(1252)), &info, 9));
}

}  // namespace

namespace {

// A font describes itself by the LOGFONTW it was made of, cut to the buffer's size.
TEST(FontObjects, AFontAnswersItsLogFont) {
    LOGFONTW lf{};
    lf.lfHeight = -24;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::char_traits<char16_t>::copy(lf.lfFaceName, u"Arial", 6);
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectW(font, 0, nullptr), int(sizeof(LOGFONTW)));
    LOGFONTW back{};
    ASSERT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof(LOGFONTW)));
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
    LONG height = 0;
    EXPECT_EQ(GetObjectW(font, sizeof height, &height), int(sizeof height));
    EXPECT_EQ(height, -24);
    EXPECT_EQ(GetObjectW(font, 0, &back), 0);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObjectW(font, sizeof back, &back), 0);
}

}  // namespace
