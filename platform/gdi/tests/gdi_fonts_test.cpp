// Font enumeration over the machine's font folder: families once each, the faces of one
// family, and a callback that stops early.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>

#include <algorithm>
#include <cstdlib>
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

TEST_F(Fonts, NothingToEnumerate) {
    Seen seen;
    EXPECT_EQ(enumerate(u"", seen), 1);  // the host's own fonts are not the machine's
    EXPECT_TRUE(seen.names.empty());
    install({"DejaVuSerif.ttf"});
    EXPECT_EQ(enumerate(u"Arial", seen), 1);
    EXPECT_TRUE(seen.names.empty());
    LOGFONTW query{};
    EXPECT_EQ(EnumFontFamiliesExW(nullptr, &query, collect, 0, 0), 0);
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
}

}  // namespace
