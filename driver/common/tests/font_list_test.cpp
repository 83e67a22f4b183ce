// The installed TrueType fonts' full names, gathered family by family.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "drvmem.h"
#include "font_list.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::u16string> names(const FontEnumContext& c) {
    std::vector<std::u16string> out;
    for (const FontNode* n = c.head; n; n = n->next) out.push_back(n->name);
    return out;
}

TEST(FontList, TrueTypeFullNamesOnceEach) {
    const fs::path fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
    fs::create_directories(fonts);
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"})
        fs::copy_file(fs::path(M714E_FONT_DIR) / f, fonts / f);

    auto* record = static_cast<FontListRecord*>(Mem_Alloc(sizeof(FontListRecord)));
    ASSERT_NE(record, nullptr);
    FontEnumContext& c = record->context;
    c.dc = CreateCompatibleDC(nullptr);
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EXPECT_EQ(EnumFontFamiliesExW(c.dc, &all, FontEnum_Families, reinterpret_cast<LPARAM>(&c), 0), 1);
    std::vector<std::u16string> got = names(c);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Sans Bold", u"DejaVu Serif"}));
    EXPECT_EQ(c.count, 3u);
    EXPECT_EQ(c.bytes, DWORD((11 + 16 + 12) * 2 + 3 * 2));
    EXPECT_FALSE(c.failed);

    // A name already listed and a font that is not TrueType add nothing.
    ENUMLOGFONTEXW again{};
    std::u16string serif = u"DejaVu Serif";
    std::copy(serif.begin(), serif.end(), again.elfFullName);
    EXPECT_EQ(FontEnum_AddTrueType(&again.elfLogFont, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&c)), 1);
    ENUMLOGFONTEXW device{};
    std::u16string courier = u"Courier Device";
    std::copy(courier.begin(), courier.end(), device.elfFullName);
    EXPECT_EQ(FontEnum_AddTrueType(&device.elfLogFont, nullptr, DEVICE_FONTTYPE, reinterpret_cast<LPARAM>(&c)), 1);
    EXPECT_EQ(FontEnum_Families(&device.elfLogFont, nullptr, RASTER_FONTTYPE, reinterpret_cast<LPARAM>(&c)), 1);
    EXPECT_EQ(c.count, 3u);
    EXPECT_TRUE(DeleteDC(c.dc));

    record->nameBuffer = static_cast<WCHAR*>(Mem_Alloc(c.bytes));
    FontListOwner owner{record};
    FontList_Free(&owner);  // the sanitizer's leak check sees every node and buffer go
    EXPECT_EQ(owner.fonts, nullptr);
    FontList_Free(&owner);
}

}  // namespace
