// The pages' face list: the machine's TrueType faces as the font enumeration gives them, each
// with its own LOGFONTW copy; beside the common library's list of the same function names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drvmem.h"
#include "font_list.h"
#include "ui_face_list.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::u16string> faceNames(const drvui::FontLists& list) {
    std::vector<std::u16string> out;
    for (const drvui::FaceNode* n = list.faces; n; n = n->next) out.push_back(n->faceName);
    return out;
}

drvui::FontLists* newList() { return static_cast<drvui::FontLists*>(Mem_Alloc(sizeof(drvui::FontLists))); }

LOGFONTW font(const std::u16string& face, LONG width) {
    LOGFONTW f{};
    f.lfHeight = -13;
    f.lfWidth = width;
    f.lfWeight = FW_BOLD;
    f.lfItalic = 1;
    f.lfCharSet = SHIFTJIS_CHARSET;
    f.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE), f.lfFaceName);
    return f;
}

TEST(FaceList, TheMachinesTrueTypeFacesOncePerFace) {
    const fs::path fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
    fs::create_directories(fonts);
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"})
        fs::copy_file(fs::path(M714E_FONT_DIR) / f, fonts / f);
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;

    drvui::FontLists* list = newList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(EnumFontFamiliesExW(dc, &all, drvui::FontEnum_AddTrueType, reinterpret_cast<LPARAM>(list), 0), 1);
    std::vector<std::u16string> got = faceNames(*list);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Serif"})) << "faces, not fonts";
    EXPECT_EQ(list->faceCount, 2);
    for (const drvui::FaceNode* n = list->faces; n; n = n->next) {
        EXPECT_EQ(std::u16string(n->font->lfFaceName), n->faceName);
        EXPECT_EQ(n->font->lfWidth, 0);
    }

    // The common library's functions of the same names keep their own list: full names.
    FontEnumContext common{};
    common.dc = dc;
    EXPECT_EQ(EnumFontFamiliesExW(dc, &all, FontEnum_Families, reinterpret_cast<LPARAM>(&common), 0), 1);
    EXPECT_EQ(common.count, 3u) << "DejaVu Sans, DejaVu Sans Bold, DejaVu Serif";
    auto* record = static_cast<FontListRecord*>(Mem_Alloc(sizeof(FontListRecord)));
    ASSERT_NE(record, nullptr);
    record->context = common;
    FontListOwner owner{record};
    FontList_Free(&owner);

    EXPECT_TRUE(DeleteDC(dc));
    drvui::FontList_Free(list);
}

TEST(FaceList, NodesCopyTheFontAndGoInOrder) {
    drvui::FontLists* list = newList();
    ASSERT_NE(list, nullptr);
    const LOGFONTW first = font(u"Gothic Face", 7);
    const std::u16string full(LF_FACESIZE, u'W');  // a face name field that does not end
    const LOGFONTW second = font(full, -3);
    const struct {
        const LOGFONTW* font;
        DWORD type;
        int answer;
    } calls[] = {
        {&first, TRUETYPE_FONTTYPE, 1},
        {&first, DEVICE_FONTTYPE, 1},
        {&first, RASTER_FONTTYPE, 1},
        {&first, 0, 1},
        {&second, TRUETYPE_FONTTYPE | DEVICE_FONTTYPE, 1},
    };
    for (const auto& c : calls)
        EXPECT_EQ(drvui::FontEnum_AddTrueType(c.font, nullptr, c.type, reinterpret_cast<LPARAM>(list)), c.answer)
            << c.type;
    EXPECT_EQ(drvui::FontEnum_AddTrueType(&first, nullptr, TRUETYPE_FONTTYPE, 0), 0) << "no list stops";

    ASSERT_EQ(list->faceCount, 2);
    EXPECT_EQ(faceNames(*list), (std::vector<std::u16string>{u"Gothic Face", full}));
    const drvui::FaceNode* n = list->faces;
    LOGFONTW expected = first;
    expected.lfWidth = 0;
    EXPECT_EQ(std::memcmp(n->font, &expected, sizeof expected), 0);
    EXPECT_NE(n->font, &first);
    EXPECT_EQ(n->next->font->lfWidth, 0);
    EXPECT_EQ(n->next->next, nullptr);

    // The record's further text goes with it; the sanitizer's leak check sees every block go.
    list->deviceFontNames = static_cast<WCHAR*>(Mem_Alloc(2 * LF_FACESIZE * sizeof(WCHAR)));
    list->deviceFontCount = 2;
    drvui::FontList_Free(list);
    drvui::FontList_Free(nullptr);
}

}  // namespace
