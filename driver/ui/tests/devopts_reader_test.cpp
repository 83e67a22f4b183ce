// The option reader over a local printer's "CV_" data: the values drvui works out itself, the
// sizes a value must have, and the tray block refused when its count does not fit its bytes.
#include "devopts_fixture.h"
#include "setting_names.h"

using namespace devopts_fixture;

namespace {

class Reader : public LocalPrinter {
protected:
    bool readLong(const char16_t* name, WORD index, LONG* out) {
        return DevConfig_GetOptionValue(kReadInteger, printer, nullptr, name, index, out) == 1;
    }
    bool readBool(const char16_t* name, SHORT* out) {
        return DevConfig_GetOptionValue(kReadBoolean, printer, nullptr, name, 0, out) == 1;
    }
    bool readText(const char16_t* name, WORD index, std::u16string* out) {
        WCHAR text[kOptionTextChars] = {};
        if (DevConfig_GetOptionValue(kReadText, printer, nullptr, name, index, text) != 1) return false;
        *out = text;
        return true;
    }
};

TEST_F(Reader, ExtraTrayFlagsFollowTheTrayCount) {
    struct Case {
        DWORD trays;
        SHORT ex1, ex2;
    } cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 1}, {5, 1, 1}, {6, 0, 1}};
    for (const Case& c : cases) {
        setTrayCount(c.trays);
        SHORT ex1 = -1, ex2 = -1;
        ASSERT_TRUE(readBool(u"EMU_InTrayEx1", &ex1)) << c.trays;
        ASSERT_TRUE(readBool(u"EMU_InTrayEx2", &ex2)) << c.trays;
        EXPECT_EQ(ex1, c.ex1) << c.trays;
        EXPECT_EQ(ex2, c.ex2) << c.trays;
    }
    // Without a tray block there is no count, and so no flag.
    ASSERT_EQ(DeletePrinterDataW(printer, const_cast<LPWSTR>(u"CV_InputTray")), DWORD(ERROR_SUCCESS));
    SHORT ex1 = -1;
    EXPECT_FALSE(readBool(u"EMU_InTrayEx1", &ex1));
}

TEST_F(Reader, CapacityLevelOfEachTray) {
    struct Case {
        DWORD capacityClass, variant;
        LONG first, second;  // the level of the tray as tray 1 and as tray 2
    } cases[] = {
        {3, 0, 3, 0},  // 250 sheets
        {3, 1, 4, 1},  // 250 sheets, the "(L)" model
        {4, 0, 5, 1},  // 500 sheets
        {4, 1, 5, 1},
        {7, 0, 0, 0},  // a capacity without a level
    };
    for (const Case& c : cases) {
        setTrays({{1, c.capacityClass, c.variant, 1, 0, 2970, 2100, 3},
                  {2, c.capacityClass, c.variant, 1, 0, 2970, 2100, 3}});
        LONG level = -1;
        ASSERT_TRUE(readLong(u"EMU_InputTrayMaxCapacityLevel", 0, &level));
        EXPECT_EQ(level, c.first) << c.capacityClass << " " << c.variant;
        ASSERT_TRUE(readLong(u"EMU_InputTrayMaxCapacityLevel", 1, &level));
        EXPECT_EQ(level, c.second) << c.capacityClass << " " << c.variant;
    }
    // A tray the block does not list has no capacity, as the first tray and as the second.
    setTrays({{3, 4, 0, 1, 0, 2970, 2100, 3}});
    for (WORD index : {0, 1}) {
        LONG level = -1;
        ASSERT_TRUE(readLong(u"EMU_InputTrayMaxCapacityLevel", index, &level));
        EXPECT_EQ(level, 0) << index;
    }
}

TEST_F(Reader, ValuesNeedExactlyTheSizeOfTheirType) {
    const BYTE bytes[520] = {1, 0, 0, 0};
    struct Case {
        WORD readType;
        DWORD size;
        bool read;
    } cases[] = {
        {kReadBoolean, 2, true},  {kReadBoolean, 4, false}, {kReadBoolean, 1, false},
        {kReadInteger, 4, true},  {kReadInteger, 2, false}, {kReadInteger, 8, false},
        {kReadUInteger, 4, true}, {kReadUInteger, 3, false},
        {kReadText, 512, true},   {kReadText, 510, false},  {kReadText, 514, false},
        {2, 2, false},  // not a read type
    };
    for (const Case& c : cases) {
        setCv(u"Probe", bytes, c.size);
        BYTE out[512] = {};
        EXPECT_EQ(DevConfig_GetOptionValue(c.readType, printer, nullptr, u"Probe", 0, out) == 1, c.read)
            << c.readType << " " << c.size;
    }
    EXPECT_EQ(DevConfig_GetOptionValue(kReadInteger, printer, nullptr, u"Missing", 0, nullptr), 0);
    LONG out = 0;
    EXPECT_EQ(DevConfig_GetOptionValue(kReadInteger, printer, nullptr, u"Missing", 0, &out), 0);
}

TEST_F(Reader, TextsEndWithinTheirValue) {
    setCvText(u"Name", u"M714e");
    std::u16string text;
    ASSERT_TRUE(readText(u"Name", 0, &text));
    EXPECT_EQ(text, u"M714e");
    // 256 characters and no terminator: refused, not read on past the value.
    std::vector<WCHAR> full(256, WCHAR('x'));
    setCv(u"Name", full.data(), 512);
    EXPECT_FALSE(readText(u"Name", 0, &text));
}

TEST_F(Reader, TrayBlockCountMustFitItsBytes) {
    const TrayTableEntry one{1, 3, 0, 14, 0, 2970, 2100, 3}, two{2, 4, 0, 99, 0, 2100, 1480, 2};
    LONG count = -1;
    setTrays({one, two});
    ASSERT_TRUE(readLong(u"NumberOfInputTray", 0, &count));
    EXPECT_EQ(count, 2);
    // A count that says more entries than the bytes hold, or the invalid mark: no tray at all.
    for (DWORD forged : {DWORD(3), DWORD(0xFFFFFFFF), DWORD(0x08000001), DWORD(0x80000000)}) {
        setTrays({one, two}, forged);
        EXPECT_FALSE(readLong(u"NumberOfInputTray", 0, &count)) << forged;
        LONG number = -1;
        EXPECT_FALSE(readLong(u"InputTrayIndex", 1, &number)) << forged;
    }
    // A block shorter than its count field.
    setCv(u"InputTray", "\x01\x00", 2);
    EXPECT_FALSE(readLong(u"NumberOfInputTray", 0, &count));
    // More trays than the settings have rows for: twenty are taken.
    std::vector<TrayTableEntry> many(25, one);
    setTrays(many);
    ASSERT_TRUE(readLong(u"NumberOfInputTray", 0, &count));
    EXPECT_EQ(count, 20);
    LONG number = -1;
    EXPECT_FALSE(readLong(u"InputTrayIndex", 20, &number));
}

TEST_F(Reader, TrayFieldsAndMediaNames) {
    setTrays({{1, 3, 0, 14, 0, 2970, 2100, 3}, {2, 4, 0, 99, 0, 2100, 1480, 2}, {3, 4, 0, 30, 0, 1, 2, 1}});
    struct Case {
        const char16_t* name;
        WORD index;
        LONG value;
    } numbers[] = {
        {u"InputTrayIndex", 0, 1},          {u"InputTrayIndex", 1, 2},
        {u"InputTrayMediaDirection", 0, 3}, {u"InputTrayMediaDirection", 1, 2},
        {u"InputTrayMediaDimFeedDirChosen", 0, 2970}, {u"InputTrayMediaDimXFeedDirChosen", 1, 1480},
    };
    for (const Case& c : numbers) {
        LONG v = -1;
        ASSERT_TRUE(readLong(c.name, c.index, &v)) << std::u16string(c.name).size();
        EXPECT_EQ(v, c.value);
    }
    std::u16string media;
    ASSERT_TRUE(readText(u"InputTrayMediaType", 0, &media));
    EXPECT_EQ(media, u"postcard");
    ASSERT_TRUE(readText(u"InputTrayMediaType", 1, &media));
    EXPECT_EQ(media, u"Anything") << "a code the table lacks";
    ASSERT_TRUE(readText(u"InputTrayMediaType", 2, &media));
    EXPECT_EQ(media, u"postcard(reverse)");
    // An index past the count, and a tray option read as another type.
    LONG v = 0;
    EXPECT_FALSE(readLong(u"InputTrayIndex", 3, &v));
    EXPECT_FALSE(readText(u"InputTrayIndex", 0, &media));
    EXPECT_FALSE(readLong(u"InputTrayMediaType", 0, &v));
}

TEST_F(Reader, CommunityOfALocalPrinterIsEmpty) {
    OptionSetting s{};
    ASSERT_EQ(DevConfig_GetCommunityName(printer, nullptr, &s), 1);
    EXPECT_EQ(s.functionId, kFidCommunity);
    EXPECT_EQ(s.valueType, 6);
    EXPECT_EQ(s.size, 2u);
    EXPECT_EQ(*reinterpret_cast<const WCHAR*>(UINT_PTR(s.value)), 0);
    OptionSetting_Clear(&s);
}

}  // namespace
