// Settings and options of the description: ID classification, option lookup, defaults with
// their regional rules, and the paper helpers, over the compiled M714e description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ddd_settings.h"
#include "drv_platform.h"
#include "drvmem.h"
#include "model_fixture.h"
#include "test_child.h"

using model_fixture::ModelDescription;
using model_fixture::text;

TEST(SettingIdClassify, Table) {
    struct Case {
        WORD id, value, kind, record;
    } cases[] = {
        {1, 0, 1, 1},           {259, 0, 1, 259},      {274, 0, 4, 274},     {275, 0, 4, 274},
        {276, 0, 4, 274},       {277, 0, 4, 274},      {278, 0, 4, 278},     {285, 0, 4, 282},
        {286, 0, 4, 286},       {4097, 0, 3, 4097},    {4128, 0, 3, 4128},   {4129, 0, 4, 4129},
        {4130, 0, 3, 4130},     {4362, 0, 3, 4362},    {4363, 0, 4, 4363},   {0x8001, 9, 10, 9},
        {0x8002, 3, 5, 3},      {0x8003, 2, 6, 2},     {0x800B, 7, 19, 7},   {8, 5, 4, 8},
    };
    for (const Case& c : cases) {
        SettingRecordRef r = SettingId_Classify(c.id, c.value);
        EXPECT_EQ(r.kind, c.kind) << c.id;
        EXPECT_EQ(r.id, c.record) << c.id;
    }
    EXPECT_EQ(SettingId_ToMaskBit(4097), 0);
    EXPECT_EQ(SettingId_ToMaskBit(4097 + 33), 1);
    EXPECT_EQ(SettingId_ToMaskBit(4097 + 64), -1);
    EXPECT_EQ(SettingId_ToMaskBit(4096), -1);
}

TEST(SizeMatch, Orientations) {
    struct Case {
        LONG w1, h1, w2, h2;
        int match;
    } cases[] = {
        {2100, 2970, 2970, 2100, 1},  // A4 turned
        {2100, 2970, 2111, 2970, 0},  // 1.1 mm off
        {2100, 2970, 2110, 2960, 1},  // exactly 1 mm off in both
        {2970, 2100, 2965, 2105, 1},  // both landscape
        {2000, 2000, 2005, 1995, 1},  // square: compared turned
        {2000, 2000, 2000, 2011, 0},
        {2159, 2794, 2100, 2970, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Size_Match(c.w1, c.h1, c.w2, c.h2), c.match) << c.w1 << "x" << c.h1 << " " << c.w2 << "x" << c.h2;
}

TEST(TypedValue, Sizes) {
    const BYTE types[] = {1, 2, 3, 4, 5, 7, 8, 9, 10};
    const DWORD sizes[] = {4, 2, 2, 4, 4, 0, 1, 92, 4};
    for (size_t i = 0; i < sizeof types; ++i) EXPECT_EQ(TypedValue_Size(types[i], nullptr), sizes[i]) << int(types[i]);
    EXPECT_EQ(TypedValue_Size(6, u"abc"), 8u);
}

TEST_F(ModelDescription, RangeIdsShareTheirRecordAndTextsFollowValues) {
    WCHAR* a = nullptr;
    WCHAR* b = nullptr;
    ASSERT_EQ(Ddd_GetSettingText(handle->main, handle->secondary, 275, nullptr, &a), kDddOk);
    ASSERT_EQ(Ddd_GetSettingText(handle->main, handle->secondary, 276, nullptr, &b), kDddOk);
    EXPECT_EQ(text(a), text(b));
    Mem_Free(a);
    Mem_Free(b);

    WORD letter = 1;
    WCHAR* name = nullptr;
    ASSERT_EQ(Ddd_GetSettingText(handle->main, handle->secondary, 8, &letter, &name), kDddOk);
    EXPECT_EQ(text(name), u"Letter");
    Mem_Free(name);

    WORD missing = 4242;
    EXPECT_EQ(Ddd_GetSettingText(handle->main, handle->secondary, 8, &missing, &name), kDddNotFound);
    EXPECT_EQ(name, nullptr);

    // The header IDs answer with the model name.
    ASSERT_EQ(Ddd_GetSettingText(handle->main, handle->secondary, 1, nullptr, &name), kDddOk);
    EXPECT_FALSE(text(name).empty());
    Mem_Free(name);
}

TEST_F(ModelDescription, OptionsMatchByTheirOwnType) {
    // Setting 24 holds 32-bit values, 320 16-bit words, 1281 one-bit values.
    DWORD thick = 257;
    WORD twoStaples = 2;
    DWORD on = 1;
    EXPECT_EQ(Feature_IsChoice(handle, 24, &thick), 1);
    EXPECT_EQ(Feature_IsChoice(handle, 320, &twoStaples), 1);
    EXPECT_EQ(Feature_IsChoice(handle, 1281, &on), 1);
    DWORD absent = 260;
    EXPECT_EQ(Feature_IsChoice(handle, 24, &absent), 0);
    EXPECT_EQ(Feature_IsChoice(handle, 0x8001, &thick), 0);  // not a setting

    WCHAR* name = nullptr;
    void* value = nullptr;
    BYTE type = 0;
    ASSERT_EQ(Ddd_GetOptionValue(handle->main, handle->secondary, 24, 2, &name, &value, &type), kDddOk);
    EXPECT_EQ(text(name), u"Thick");
    EXPECT_EQ(type, 5);
    EXPECT_EQ(*static_cast<DWORD*>(value), 257u);
    Mem_Free(name);
    Mem_Free(value);
    EXPECT_EQ(Ddd_GetOptionValue(handle->main, handle->secondary, 24, 5, &name, &value, &type), kDddNotFound);
    EXPECT_EQ(name, nullptr);
}

TEST_F(ModelDescription, DefaultsReadStraightFromTheFile) {
    void* value = nullptr;
    BYTE type = 0;
    ASSERT_EQ(Ddd_GetDefaultValue(handle->main, handle->secondary, 15, &value, &type), kDddOk);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(*static_cast<SHORT*>(value), 2);  // default option 2, "Color"
    Mem_Free(value);
    EXPECT_EQ(Ddd_GetDefaultValue(handle->main, handle->secondary, 0x8001, &value, &type), kDddBad);
    EXPECT_EQ(Ddd_GetDefaultValue(handle->main, handle->secondary, 4444, &value, &type), kDddNotFound);
    EXPECT_EQ(value, nullptr);

    int err = -1;
    UINT64 slot = 0;
    EXPECT_EQ(Feature_GetValue(handle, 4444, &slot, &type, &err), 0);
    EXPECT_EQ(err, 2);
}

// The regional paper rule: country 1 (the host's default locale) turns the paper defaults to
// Letter; Germany (49) keeps what the description stores.
TEST_F(ModelDescription, PaperDefaultFollowsLetterCountries) {
    void* value = nullptr;
    BYTE type = 0;
    ASSERT_EQ(Ddd_GetSettingValue(handle->main, handle->secondary, 8, &value, &type), kDddOk);
    EXPECT_EQ(*static_cast<WORD*>(value), 1);
    Mem_Free(value);
    ASSERT_EQ(Ddd_GetSettingValue(handle->main, handle->secondary, 327, &value, &type), kDddOk);
    EXPECT_EQ(*static_cast<WORD*>(value), 3);
    Mem_Free(value);
}

// The paper region is settled once per process, so the German user is asked in a process of
// its own.
TEST_F(ModelDescription, PaperDefaultStaysOutsideLetterCountries) {
    if (!m714e::test::isChild()) {
        pid_t child = m714e::test::spawnChild("ModelDescription.PaperDefaultStaysOutsideLetterCountries",
                                              {"M714E_LOCALE=0407"});
        ASSERT_GT(child, 0);
        EXPECT_EQ(m714e::test::waitChild(child), 0);
        return;
    }
    void* value = nullptr;
    BYTE type = 0;
    ASSERT_EQ(Ddd_GetSettingValue(handle->main, handle->secondary, 8, &value, &type), kDddOk);
    EXPECT_EQ(*static_cast<WORD*>(value), 9);
    Mem_Free(value);
    int err = 0;
    LONG w = 0, h = 0;
    ASSERT_EQ(Feature_GetDefaultPaperSize(handle, 8, &w, &h, &err), 1);
    EXPECT_EQ(w, 2100);
    EXPECT_EQ(h, 2970);
    WCHAR* name = Feature_GetDefaultName(handle, 8, &err);
    EXPECT_EQ(text(name), u"A4");
    Mem_Free(name);
}

TEST_F(ModelDescription, ExportFolderDefaultEndsWithBackslash) {
    void* value = nullptr;
    BYTE type = 0;
    ASSERT_EQ(Ddd_GetSettingValue(handle->main, handle->secondary, 1829, &value, &type), kDddOk);
    ASSERT_EQ(type, 6);
    WCHAR* expected = Path_GetSpecialFolderSlash();
    EXPECT_EQ(text(static_cast<WCHAR*>(value)), expected ? text(expected) : u"C:\\Users\\Public\\Documents");
    Mem_Free(expected);
    Mem_Free(value);
}

TEST_F(ModelDescription, PaperOptionsFoundByCodeSizeAndExactName) {
    struct Case {
        int mode;
        PaperInfo query;
        WORD code;  // 0: not found
    } cases[] = {
        {1, {1, 0, 0, nullptr}, 1},
        {2, {0, 2970, 2100, nullptr}, 9},
        {2, {0, 2164, 2799, nullptr}, 1},
        {3, {0, 0, 0, const_cast<WCHAR*>(u"A4")}, 9},
        {3, {0, 0, 0, const_cast<WCHAR*>(u"a4")}, 0},
        {1, {77, 0, 0, nullptr}, 0},
    };
    for (const Case& c : cases) {
        PaperInfo found{};
        int err = -1;
        int ok = Paper_FindOption(handle, 8, c.mode, &c.query, &found, &err);
        EXPECT_EQ(ok, c.code ? 1 : 0) << c.mode;
        EXPECT_EQ(err, c.code ? 0 : 2) << c.mode;
        if (c.code) {
            EXPECT_EQ(found.code, c.code);
        }
        PaperInfo_Free(&found);
    }
    PaperInfo noName{};
    PaperInfo found{};
    int err = 0;
    EXPECT_EQ(Paper_FindOption(handle, 8, 3, &noName, &found, &err), 0);
    EXPECT_EQ(err, 1);
}

TEST_F(ModelDescription, PaperSizesAndCustomRange) {
    int err = 0;
    LONG w = 0, h = 0, w2 = 0, h2 = 0;
    WORD letter = 1;
    ASSERT_EQ(Feature_GetPaperSize(handle, 8, &letter, &w, &h, &w2, &h2, &err), 1);
    EXPECT_EQ(w, 2159);
    EXPECT_EQ(h, 2794);
    LONG minW = 0, minH = 0, maxW = 0, maxH = 0;
    ASSERT_EQ(Paper_GetCustomRange(handle, 262, &minW, &minH, &maxW, &maxH), 1);
    EXPECT_EQ(minW, 762);
    EXPECT_EQ(minH, 1270);
    EXPECT_EQ(maxW, 2159);
    EXPECT_EQ(maxH, 3556);
    EXPECT_EQ(Paper_GetCustomRange(handle, 4242, &minW, &minH, &maxW, &maxH), 0);
}

TEST_F(ModelDescription, EntriesForCopiesAndHiddenSettings) {
    EXPECT_EQ(Ddd_GetMaxCopies(handle->main), 999);
    // Entry 12 is 0xF: settings 4097-4100 have their bit set.
    EXPECT_EQ(Ddd_IsSettingBitClear(handle->main, handle->secondary, 4097), 0);
    EXPECT_EQ(Ddd_IsSettingBitClear(handle->main, handle->secondary, 4101), 1);
    EXPECT_EQ(Ddd_IsSettingBitClear(handle->main, handle->secondary, 4097 + 32), 0);
    EXPECT_EQ(Ddd_IsSettingBitClear(handle->main, handle->secondary, 8), 1);
}

namespace {

using model_fixture::ModelDescription;

// The width of a packed device-independent bitmap.
LONG dibWidth(const DddImage* image) {
    DWORD headerSize = 0;
    LONG width = 0;
    std::memcpy(&headerSize, image->data, 4);
    std::memcpy(&width, image->data + 4, 4);
    return headerSize == 40 ? width : -1;
}

TEST_F(ModelDescription, OptionInformationWithIcons) {
    struct Case {
        WORD id, n;
        const char16_t* name;
        BYTE type;
        LONG value;   // types 2 and 3
        bool icon;
    } cases[] = {
        {7, 0, u"Orientation", 0, 0, true},  // the setting itself: no value
        {7, 2, u"Landscape", 2, 2, true},
        {8, 1, u"A4", 2, 9, false},
    };
    for (const Case& c : cases) {
        DddOptionInfo* info = nullptr;
        int err = -1;
        ASSERT_EQ(Feature_GetChoices(handle, c.id, c.n, &info, &err), 1) << c.id << "/" << c.n;
        EXPECT_EQ(err, 0);
        const void* value = nullptr;
        const WCHAR* name = nullptr;
        BYTE type = 9;
        const DddImage* icon = nullptr;
        ASSERT_EQ(Feature_ChoicesFields(info, &value, &name, &type, &icon), 1);
        EXPECT_EQ(model_fixture::text(name), c.name);
        EXPECT_EQ(type, c.type);
        if (c.type) {
            SHORT choice = 0;  // values lie packed in the record
            std::memcpy(&choice, value, sizeof(choice));
            EXPECT_EQ(choice, c.value);
        } else {
            EXPECT_EQ(value, nullptr);
        }
        EXPECT_EQ(icon != nullptr, c.icon);
        if (icon) {
            EXPECT_EQ(dibWidth(icon), 16);
            EXPECT_GT(icon->size, 40u);
        }
        Feature_ReleaseChoices(&info);
        EXPECT_EQ(info, nullptr);
    }
    DddOptionInfo* info = nullptr;
    int err = 0;
    EXPECT_EQ(Feature_GetChoices(handle, 7, 3, &info, &err), 0);  // beyond the options
    EXPECT_EQ(err, 2);
    EXPECT_EQ(Feature_GetChoices(handle, 0x8001, 0, &info, &err), 0);  // not a setting
    EXPECT_EQ(Feature_ChoicesFields(nullptr, nullptr, nullptr, nullptr, nullptr), 0);

    // Source, bin and paper records give their identifier as the value.
    DddValue* paper = nullptr;
    ASSERT_EQ(Ddd_GetRecord(0, handle->main, handle->secondary, 10, 20, 0, &paper), kDddOk);
    WCHAR* name = nullptr;
    void* value = nullptr;
    BYTE type = 0;
    ASSERT_EQ(DddValue_CopyTextAndValue(handle->main, handle->secondary, paper, &name, &value, &type), kDddOk);
    EXPECT_EQ(model_fixture::text(name), u"Envelope #10");
    EXPECT_EQ(type, 3);
    EXPECT_EQ(*static_cast<WORD*>(value), 20);
    Mem_Free(name);
    Mem_Free(value);
    DddImage* image = nullptr;
    EXPECT_EQ(Ddd_GetIcon(handle->main, handle->secondary, paper, &image), kDddBad);  // papers have none
    DddValue_Free(&paper, -1);
}

TEST_F(ModelDescription, DescriptorAndDefault) {
    BYTE control = 0;
    WORD count = 0;
    const WCHAR* name = nullptr;
    DddValue* record = nullptr;
    int err = -1;
    ASSERT_EQ(Feature_GetDescriptor(handle, 8, &control, &count, &name, &record, &err), 1);
    EXPECT_EQ(control, 2);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(model_fixture::text(name), u"Paper Size");
    Feature_ReleaseDescriptor(record);
    EXPECT_EQ(Feature_GetDescriptor(handle, 0x7ABC, &control, &count, &name, &record, &err), 0);
    EXPECT_EQ(err, 2);
    void* value = nullptr;
    ASSERT_EQ(Feature_GetDefaultValue(handle, 7, &value, &err), 1);
    EXPECT_EQ(*static_cast<SHORT*>(value), 1);  // portrait, before any regional rule
    Mem_Free(value);
}

TEST_F(ModelDescription, PerKindAccessors) {
    auto read = [&](WORD kind, WORD id, int full = 0) {
        DddValue* v = nullptr;
        EXPECT_EQ(Ddd_GetRecord(full, handle->main, handle->secondary, kind, id, 0, &v), kDddOk) << kind;
        return v;
    };
    WORD a = 0, b = 0;
    DddValue* source = read(5, 1);
    EXPECT_EQ(DddValue_GetRangeMin(source, &a, &b), kDddOk);
    EXPECT_EQ(a, 1480);
    EXPECT_EQ(b, 2100);
    EXPECT_EQ(DddValue_GetRangeMax(source, &a, &b), kDddOk);
    EXPECT_EQ(b, 3556);
    EXPECT_EQ(DddValue_GetItem(source, 1, &a), kDddOk);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(DddValue_GetItemId(source, 5, &a), kDddOk);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(DddValue_GetItem(source, 6, &a), kDddNotFound);
    EXPECT_EQ(DddValue_GetType10Data(source, &a, &b), kDddBad);  // another kind

    DddValue* paper = read(10, 256);
    EXPECT_EQ(DddValue_GetType10Data(paper, &a, &b), kDddOk);
    EXPECT_EQ(a, 2100);
    EXPECT_EQ(DddValue_GetType10Margins(paper, &a, &b), kDddOk);
    EXPECT_EQ(b, 2886);
    DddPair first{}, second{};
    EXPECT_EQ(DddValue_GetType10Lists(paper, &first, &second), kDddOk);
    EXPECT_EQ(second.b, 42);
    EXPECT_EQ(DddValue_GetType10ListA(paper, &a, &b), kDddOk);
    EXPECT_EQ(a, 762);
    EXPECT_EQ(DddValue_GetType10ListB(paper, &a, &b), kDddOk);
    EXPECT_EQ(b, 3556);

    DddValue* font = read(11, 1, 1);
    const WCHAR* text = nullptr;
    EXPECT_EQ(DddValue_GetListEntry(font, 1, &text), kDddOk);
    EXPECT_EQ(model_fixture::text(text), u"Times");
    const BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(DddValue_GetType11Data(font, &data, &size), kDddOk);
    EXPECT_GT(size, 0u);
    WORD count = 0;
    EXPECT_EQ(DddValue_GetItemCount(font, &count), kDddOk);
    EXPECT_EQ(count, 2);  // the PCL XL font name and its symbol set

    DddValue* list = read(22, 1);
    EXPECT_EQ(DddValue_GetStringAt(list, 3, &text), kDddOk);
    EXPECT_EQ(model_fixture::text(text), u"PrinterRomVersionBuild");
    EXPECT_EQ(DddValue_GetStringAt(list, 4, &text), kDddNotFound);
    EXPECT_EQ(DddValue_GetStringAt(list, 0, &text), kDddBad);
    BYTE type = 0;
    const void* value = nullptr;
    EXPECT_EQ(DddValue_GetItemAt(list, 2, &type, &value), kDddOk);
    EXPECT_EQ(type, 5);
    DWORD item = 0;  // items lie packed in the record, at any alignment
    std::memcpy(&item, value, sizeof(item));
    EXPECT_EQ(item, 0x020000u);

    DddValue* command = read(15, 2);
    WORD functionId = 0, flags = 9;
    EXPECT_EQ(DddValue_GetType15Data(command, &functionId, &flags), kDddOk);
    EXPECT_EQ(functionId, 0);  // a fixed text alone: no setting's value follows it
    EXPECT_EQ(flags, 0);
    const WCHAR* fixed = nullptr;
    EXPECT_EQ(DddValue_GetType15Text(command, &text, &fixed), kDddOk);
    EXPECT_EQ(model_fixture::text(fixed), u"COLOR");

    DddValue* preset = read(21, 2);
    EXPECT_EQ(DddValue_GetType21Count(preset, &count), kDddOk);
    EXPECT_EQ(count, 2);
    WORD numbers[3] = {};
    EXPECT_EQ(DddValue_GetType21Item(preset, 1, numbers, &value), kDddOk);
    EXPECT_EQ(numbers[0], 16);
    EXPECT_EQ(numbers[1], 2);
    SHORT presetValue = 0;
    std::memcpy(&presetValue, value, sizeof(presetValue));
    EXPECT_EQ(presetValue, 3);

    DddValue* panel = read(9, 1);
    DddImage* picture = nullptr;
    ASSERT_EQ(DddValue_GetType9Fields(handle->main, handle->secondary, panel, &a, &b, &picture), kDddOk);
    EXPECT_EQ(a, 120);
    EXPECT_EQ(b, 80);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(dibWidth(picture), 96);
    DddValue* p = &picture->head;
    DddValue_Free(&p, 522);

    for (DddValue* v : {source, paper, font, list, command, preset, panel}) DddValue_Free(&v, -1);
}

}  // namespace
