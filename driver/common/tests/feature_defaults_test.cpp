// The feature handler table and the defaults filler over the compiled M714e description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "dmatable.h"
#include "drvdma.h"
#include "module_attach.h"
#include "module_paths.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "paper_list.h"
#include "cfg_profile.h"
#include "model_fixture.h"

namespace {

constexpr DWORD kNtFields = 0x1 | 0x2 | 0x10 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;
constexpr DWORD kIcmFields = 0x800000 | 0x1000000 | 0x2000000 | 0x4000000;

class Defaults : public model_fixture::ModelDescription {
protected:
    void SetUp() override {
        ModelDescription::SetUp();
        Module_Attach(GetModuleHandleW(nullptr));
        ASSERT_TRUE(DmaLib_IsLoaded());
    }
    void TearDown() override {
        Module_Detach();
        ModelDescription::TearDown();
    }
    std::unique_ptr<DrvDevmode> dm = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
};

struct PlatformCase {
    const char* winver;
    DWORD fields;
};
class FilledFields : public Defaults, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(FilledFields, FreshDevmodeFollowsThePlatform) {
    if (GetParam().winver) setenv("M714E_WINVER", GetParam().winver, 1);
    ASSERT_EQ(Devmode_FillDefaults(handle, dm.get(), pd.get(), u"M714e Office"), 1);
    const DrvPublicMode& p = dm->pub;
    EXPECT_EQ(p.dmSpecVersion, 1025);
    EXPECT_EQ(p.dmSize, 220);
    EXPECT_EQ(p.dmDriverExtra, 1328);
    EXPECT_EQ(p.dmDriverVersion, 20752);
    EXPECT_EQ(p.dmCopies, 1);
    EXPECT_EQ(p.dmFields, GetParam().fields);
    EXPECT_EQ(std::u16string(p.dmDeviceName), u"M714e Office");
    EXPECT_EQ(p.dmColor, 2);
    EXPECT_EQ(p.dmPaperSize, 1);  // Letter for the default (US) locale
    // Size and form name come from the stored default option's paper record.
    EXPECT_EQ(p.dmPaperWidth, 2100);
    EXPECT_EQ(p.dmPaperLength, 2970);
    EXPECT_EQ(std::u16string(p.dmFormName), u"A4");
}

INSTANTIATE_TEST_SUITE_P(Platforms, FilledFields,
                         ::testing::Values(PlatformCase{nullptr, kNtFields | 0x10000 | kIcmFields},
                                           PlatformCase{"4.0", kNtFields | 0x10000},
                                           PlatformCase{"4.0 9x", kNtFields},
                                           PlatformCase{"4.10 9x", kNtFields | kIcmFields}));

TEST_F(Defaults, ProfileValuesReplaceDefaults) {
    // The handle owns its profile and frees it on close.
    auto* profile = static_cast<CfgProfile*>(Mem_Alloc(sizeof(CfgProfile)));
    profile->items = static_cast<CfgItem*>(Mem_Alloc(2 * sizeof(CfgItem)));
    profile->switches = static_cast<CfgSwitch*>(Mem_Alloc(sizeof(CfgSwitch)));
    profile->items[0] = {0x10, 1, kCfgDefault};   // duplex "1": dmDuplex 2
    profile->items[1] = {0x140, 9, kCfgDefault};  // position 9 is stored as 10
    profile->itemCount = 2;
    handle->cfgProfile = profile;
    ASSERT_EQ(Devmode_FillDefaults(handle, dm.get(), pd.get(), u"P"), 1);
    EXPECT_EQ(dm->pub.dmDuplex, 2);
    const FeatureEntry* e = FeatureHandler_Find(0x140);
    ASSERT_NE(e, nullptr);
    void* value = nullptr;
    WORD type = 0;
    INT32 size = 0;
    int err = 0;
    ASSERT_EQ(Setting_GetDefault(handle, pd.get(), nullptr, e, &value, &type, &size, &err), 1);
    EXPECT_EQ(*static_cast<BYTE*>(value), 10);
    Setting_FreeHandlerValue(e, value, type);
}

TEST_F(Defaults, EveryHandlerAnswersItsDefault) {
    int handled = 0;
    for (int g = 0; g < 12; ++g) {
        const FeatureEntry* list = nullptr;
        int count = 0, store = 0;
        ASSERT_EQ(FeatureGroup_Get(g, &list, &count, &store), 1);
        for (int i = 0; i < count; ++i) {
            if (!list[i].handler || !(list[i].handler->mask & 1)) continue;
            void* value = nullptr;
            WORD type = 0;
            INT32 size = 0;
            int err = -1;
            ASSERT_EQ(Setting_GetDefault(handle, pd.get(), u"P", &list[i], &value, &type, &size, &err), 1)
                << std::hex << list[i].id;
            EXPECT_EQ(err, 0);
            EXPECT_NE(value, nullptr);
            EXPECT_GT(size, 0) << std::hex << list[i].id;
            Setting_FreeHandlerValue(&list[i], value, type);
            ++handled;
        }
    }
    EXPECT_EQ(handled, 18 + 4 + 1 + 60);
    EXPECT_EQ(FeatureGroup_Get(12, nullptr, nullptr, nullptr), 0);
}

TEST_F(Defaults, GroupsAndLookup) {
    const FeatureEntry* list = nullptr;
    int count = 0, store = 0;
    ASSERT_EQ(FeatureGroup_Get(11, &list, &count, &store), 1);
    EXPECT_EQ(count, 74);
    EXPECT_EQ(store, 1);
    EXPECT_EQ(list[71].id, 0x748);
    EXPECT_EQ(list[72].id, 0x748);
    const int sizes[12] = {74, 32, 76, 172, 23, 45, 34, 36, 27, 18, 95, 74};
    for (int g = 0; g < 12; ++g) {
        (void)FeatureGroup_Get(g, &list, &count, &store);  // every g names a group; the sizes are the check
        EXPECT_EQ(count, sizes[g]) << g;
    }
    EXPECT_NE(FeatureHandler_Find(0x13)->handler, nullptr);
    EXPECT_EQ(FeatureHandler_Find(0x14), nullptr);
    EXPECT_EQ(FeatureHandler_Find(0x15), nullptr);   // outside group 4's list
    EXPECT_EQ(FeatureHandler_Find(0x1600), nullptr);
    ASSERT_NE(FeatureHandler_Find(0x1729), nullptr);
    EXPECT_NE(FeatureHandler_Find(0x1729)->handler, nullptr);
}

TEST_F(Defaults, ValidityAndMergeChecks) {
    ASSERT_EQ(Devmode_FillDefaults(handle, dm.get(), pd.get(), u"P"), 1);
    struct Case {
        WORD id;
        SHORT value;
        int valid, merge;
    } cases[] = {
        {4, 212, 1, 1},  {4, 1548, 1, 1}, {4, 216, 0, 0},  {12, 0, 0, 0},  {12, 1000, 0, 1},
        {12, 999, 1, 1}, {18, 2, 0, 0},   {18, 1, 1, 1},   {7, 2, 1, 1},   {7, 3, 0, 0},
        {16, 4, 0, 0},   {16, 2, 1, 1},   {2, 1025, 1, 1}, {2, 1024, 0, 0},
    };
    for (const Case& c : cases) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(c.id, dm.get(), pd.get(), &kind, &size, &old), kDmaOk);
        UINT64 v = UINT64(UINT16(c.value));
        ASSERT_EQ(DrvDmaSetValue(c.id, dm.get(), pd.get(), kind, size, &v), kDmaOk);
        EXPECT_EQ(Setting_IsApplicable(handle, c.id, dm.get(), pd.get(), 2), c.valid) << c.id << "=" << c.value;
        EXPECT_EQ(Setting_IsApplicable(handle, c.id, dm.get(), pd.get(), 16), c.merge) << c.id << "=" << c.value;
        ASSERT_EQ(DrvDmaSetValue(c.id, dm.get(), pd.get(), kind, size, &old), kDmaOk);
    }
    EXPECT_EQ(Setting_IsApplicable(handle, 0x15, dm.get(), pd.get(), 2), 0);
}

// Requests 4 and 8: the list shapes and items the handlers give themselves.
TEST_F(Defaults, ListShapesAndItems) {
    auto shape = [&](WORD id, FeatureRequest& b) { return Feature_AnswerList(handle, id, kReqShape, &b); };
    auto item = [&](WORD id, FeatureRequest& b, WORD n) {
        FeatureRequest_FreeItem(&b);
        b.itemIndex = n;
        return Feature_AnswerList(handle, id, kReqItem, &b);
    };
    auto text = [](const FeatureRequest& b) { return model_fixture::text(b.itemText); };
    auto textValue = [](const FeatureRequest& b) {
        return b.itemType == 6 ? model_fixture::text(reinterpret_cast<const WCHAR*>(b.itemValue)) : u"<number>";
    };

    FeatureRequest paper{};
    ASSERT_EQ(shape(8, paper), 1);
    EXPECT_EQ(paper.controlKind, 2);
    EXPECT_EQ(paper.itemCount, 9);  // the description's options
    EXPECT_EQ(text(paper), u"Paper Size");
    ASSERT_EQ(item(8, paper, 0), 1);
    EXPECT_EQ(text(paper), u"A4");
    EXPECT_EQ(paper.itemValue, 9u);
    EXPECT_EQ(paper.itemType, 2);
    ASSERT_EQ(item(8, paper, 8), 1);
    EXPECT_EQ(paper.itemValue, 256u);
    EXPECT_EQ(item(8, paper, 9), 0);
    // With a paper list its entries are the items.
    auto* list = static_cast<PaperList*>(Mem_Alloc(sizeof(PaperList)));
    list->entries = static_cast<PaperEntry*>(Mem_Alloc(2 * sizeof(PaperEntry)));
    list->entries[0] = PaperEntry{9, u"A4", 210000, 297000, 9, 0, 0, 210000, 297000};
    list->entries[1] = PaperEntry{2, u"Letter Small", 215900, 279400, 512, 0, 0, 215900, 279400};
    list->descCount = 1;
    list->userCount = 1;
    handle->paperList = list;
    FeatureRequest_FreeItem(&paper);
    ASSERT_EQ(shape(8, paper), 1);
    EXPECT_EQ(paper.itemCount, 2);
    ASSERT_EQ(item(8, paper, 1), 1);
    EXPECT_EQ(text(paper), u"Letter Small");
    EXPECT_EQ(paper.itemValue, 512u);
    EXPECT_EQ(item(8, paper, 2), 0);
    FeatureRequest_FreeItem(&paper);

    FeatureRequest copies{};
    ASSERT_EQ(shape(12, copies), 1);
    EXPECT_EQ(copies.controlKind, 4);
    EXPECT_EQ(copies.itemCount, 3);
    const struct {
        const char16_t* text;
        UINT64 value;
    } range[] = {{u"1", 1}, {u"999", 999}, {u"1", 1}};
    for (WORD n = 0; n < 3; ++n) {
        ASSERT_EQ(item(12, copies, n), 1);
        EXPECT_EQ(text(copies), range[n].text);
        EXPECT_EQ(copies.itemValue, range[n].value);
    }
    EXPECT_EQ(item(12, copies, 3), 0);
    FeatureRequest_FreeItem(&copies);

    FeatureRequest stamps{};
    stamps.resources = ResModule_Get();
    stamps.stampNames = u"Draft\0Secret\0";
    stamps.stampCount = 2;
    ASSERT_EQ(shape(0x12A, stamps), 1);
    EXPECT_EQ(stamps.itemCount, 3);
    ASSERT_EQ(item(0x12A, stamps, 0), 1);
    EXPECT_EQ(text(stamps), u"(none)");
    EXPECT_EQ(textValue(stamps), u"");
    ASSERT_EQ(item(0x12A, stamps, 2), 1);
    EXPECT_EQ(text(stamps), u"Secret");
    EXPECT_EQ(textValue(stamps), u"Secret");
    EXPECT_EQ(item(0x12A, stamps, 3), 0);
    FeatureRequest_FreeItem(&stamps);

    const WCHAR* faces[] = {u"Arial", u"Courier New"};
    for (WORD id : {WORD(0x131), WORD(0x166)}) {
        FeatureRequest strings{};
        EXPECT_EQ(shape(id, strings), 0) << id;  // nothing to list
        strings.strings = faces;
        strings.stringCount = 2;
        ASSERT_EQ(shape(id, strings), 1);
        EXPECT_EQ(strings.itemCount, 2);
        ASSERT_EQ(item(id, strings, 1), 1);
        EXPECT_EQ(textValue(strings), u"Courier New");
        EXPECT_EQ(item(id, strings, 2), 0);
        FeatureRequest_FreeItem(&strings);
    }
    // Settings whose handlers do not claim the lists leave them to the description.
    FeatureRequest none{};
    for (WORD id : {WORD(7), WORD(16), WORD(0x1B7), WORD(0x7FFF)}) EXPECT_EQ(shape(id, none), -1) << id;
    EXPECT_EQ(Feature_AnswerList(handle, 12, kReqDefault, &none), -1);
}

TEST(TypedValues, CompareAndFormat) {
    SHORT a = -2, b = 3;
    WORD ua = 0xFFFE, ub = 3;
    EXPECT_EQ(Value_Compare(2, &a, &b), -1);
    EXPECT_EQ(Value_Compare(3, &ua, &ub), 1);
    EXPECT_EQ(Value_Compare(6, u"abc", u"abd"), -1);
    EXPECT_EQ(Value_Compare(6, u"abc", u"abc"), 0);
    float f = 1;
    EXPECT_EQ(Value_Compare(7, &f, &f), 2);
    EXPECT_EQ(Value_Compare(9, &f, &f), 2);
    EXPECT_EQ(Value_Compare(1, &f, nullptr), 2);
    WCHAR text[32];
    EXPECT_EQ(std::u16string(Value_FormatNumber(2, &a, text)), u"-2");
    EXPECT_EQ(Value_FormatNumber(9, &a, text), nullptr);
    EXPECT_EQ(Value_ReadLong(&ua, 3), 0xFFFE);
    EXPECT_EQ(Value_ReadLong(&ua, 2), -2);
    DWORD slot = 0xFFFFFFFF;
    ASSERT_EQ(Value_Copy(8, &slot, &ub), 1);
    EXPECT_EQ(slot, 3u);
    EXPECT_EQ(Value_Copy(7, &slot, &f), 0);
}

TEST(TypedValues, ColorCodes) {
    DWORD rgb = 1;
    EXPECT_EQ(ColorCode_ToRgb(8, &rgb, -1), 0);
    ASSERT_EQ(ColorCode_ToRgb(0, &rgb, 6), 1);
    EXPECT_EQ(rgb, 0u);
    ASSERT_EQ(ColorCode_ToRgb(1, &rgb, -1), 1);
    EXPECT_EQ(rgb, 0x0033FFu);
    EXPECT_EQ(ColorCode_ToRgb(0, &rgb, -1), 0);
}

}  // namespace
