// The installable-options query's parts over the M714e description: the option query records'
// mapping methods fed from a local printer's data, the tray rules' conditions, the paper,
// orientation and media of a device tray, the local-port test and the id lists.
#include "devopts_fixture.h"

#include "ddd_access.h"
#include "drvmem.h"
#include "setting_names.h"
#include "stamp_defaults.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

// Function IDs of the model's option query records.
constexpr WORD kIdGeneration = 4353, kIdTrayConfig = 4354, kIdMemoryClass = 4355, kIdInTray = 4357,
               kIdUnits = 4360, kIdDuplex = 4103, kIdFaxUnit = 4125, kIdLargeTray2 = 4097;

class Mapping : public LocalPrinter {
protected:
    void TearDown() override {
        for (auto* r : records) {
            DddValue* v = &r->head;
            (void)DddValue_Free(&v, -1);
        }
        LocalPrinter::TearDown();
    }
    const DddStringList* record(WORD id) {
        DddValue* v = nullptr;
        EXPECT_EQ(Ddd_GetRecordById(0, description->main, description->secondary, kDddKindStringList, id, &v), kDddOk);
        records.push_back(reinterpret_cast<DddStringList*>(v));
        return records.back();
    }
    // The setting a record gives now: its value, or -1 for none.
    INT64 mapped(WORD id) {
        OptionSetting s{};
        if (!OptionQuery_Read(record(id), printer, nullptr, &s)) return -1;
        EXPECT_NE(s.functionId, 0);
        const INT64 v = INT64(s.value);
        OptionSetting_Clear(&s);
        return v;
    }
    std::vector<DddStringList*> records;
};

TEST_F(Mapping, VersionTakesTheFirstGreaterKeyOrTheLastEntry) {
    struct Case {
        LONG major, minor, build;
        INT64 result;
    } cases[] = {{1, 1, 9, 1}, {1, 2, 0, 2}, {2, 0, 0, 3}, {2, 255, 255, 3}, {4, 0, 0, 3}, {0, 0, 0, 1}};
    for (const Case& c : cases) {
        setCvLong(u"PrinterRomVersionMajor", c.major);
        setCvLong(u"PrinterRomVersionMinor", c.minor);
        setCvLong(u"PrinterRomVersionBuild", c.build);
        EXPECT_EQ(mapped(1), c.result) << c.major << "." << c.minor << "." << c.build;
    }
    // One part missing: no setting.
    ASSERT_EQ(DeletePrinterDataW(printer, const_cast<LPWSTR>(u"CV_PrinterRomVersionMinor")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(mapped(1), -1);
}

TEST_F(Mapping, ExactNumbersThresholdsAndBytes) {
    struct Case {
        DWORD trays;
        INT64 exact, byte;  // records 2 (exact number) and 4 (exact number, byte result)
    } trayCases[] = {{2, 0, -1}, {3, 1, 1}, {4, 2, 2}, {5, -1, 3}, {6, -1, -1}};
    for (const Case& c : trayCases) {
        setTrayCount(c.trays);
        EXPECT_EQ(mapped(2), c.exact) << c.trays;
        EXPECT_EQ(mapped(4), c.byte) << c.trays;
    }
    struct Threshold {
        LONG megabytes;
        INT64 result;
    } memory[] = {{0, 0}, {64, 0}, {65, 1}, {128, 1}, {256, 2}, {4096, 2}};
    for (const Threshold& t : memory) {
        setCvLong(u"MemorySizeInMByte", t.megabytes);
        EXPECT_EQ(mapped(3), t.result) << t.megabytes;
    }
}

TEST_F(Mapping, BooleanSetsGiveTheirKeysResultOrZero) {
    struct Case {
        SHORT scanner, copier, fax;
        INT64 result;
    } cases[] = {{1, 1, 1, 3}, {1, 1, 0, 2}, {1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}};
    for (const Case& c : cases) {
        setCvBool(u"Scanner", c.scanner);
        setCvBool(u"Copier", c.copier);
        setCvBool(u"FAXUnit", c.fax);
        OptionSetting s{};
        ASSERT_EQ(OptionQuery_Read(record(5), printer, nullptr, &s), 1) << "a set matching no key still gives a setting";
        EXPECT_EQ(s.functionId, kIdUnits);
        EXPECT_EQ(INT64(s.value), c.result) << c.scanner << c.copier << c.fax;
    }
}

TEST_F(Mapping, TypedAndPlainReads) {
    for (SHORT duplex : {0, 1}) {
        setCvBool(u"DuplexModule", duplex);
        EXPECT_EQ(mapped(6), duplex);
        setCvBool(u"FAXUnit", duplex);
        EXPECT_EQ(mapped(7), duplex);
    }
    // A Boolean stored as four bytes is no Boolean: no setting.
    setCvLong(u"DuplexModule", 1);
    EXPECT_EQ(mapped(6), -1);
}

// Records a case builds: the methods' edges the model has no record for.
struct BuiltRecord {
    BuiltRecord(WORD readType, WORD flags, std::vector<const char16_t*> names, std::vector<DddTypedValue> values) {
        r.a = 1;
        r.b = 4356;
        r.elementKind = 8;
        r.width = 1;
        r.flag = BYTE(readType);
        r.attribute = flags;
        for (auto n : names) texts.emplace_back(n);
        for (auto& t : texts) pointers.push_back(const_cast<WCHAR*>(t.c_str()));
        r.strings = {WORD(pointers.size()), pointers.data()};
        items = std::move(values);
        r.values = {WORD(items.size()), items.data()};
    }
    DddStringList r{};
    std::vector<std::u16string> texts;
    std::vector<WCHAR*> pointers;
    std::vector<DddTypedValue> items;
};

DddTypedValue longValue(const LONG* v) { return DddTypedValue{4, 4, 1, 0, 0, v}; }
DddTypedValue wordValue(const WORD* v) { return DddTypedValue{3, 2, 1, 0, 0, v}; }

TEST_F(Mapping, TablesThatCannotMapFailTheirRecord) {
    setCvLong(u"Probe", 5);
    const LONG five = 5;
    const WORD one = 1;
    struct Case {
        const char* what;
        BuiltRecord record;
    } cases[] = {
        {"empty table", BuiltRecord(129, 0x080, {u"Probe"}, {})},
        {"odd table", BuiltRecord(129, 0x080, {u"Probe"}, {longValue(&five), wordValue(&one), longValue(&five)})},
        {"two names for one number", BuiltRecord(129, 0x080, {u"Probe", u"Probe"}, {longValue(&five), wordValue(&one)})},
        {"version of one name", BuiltRecord(129, 0x040, {u"Probe"}, {longValue(&five), wordValue(&one)})},
        {"typed key of a word", BuiltRecord(129, 0x800, {u"Probe"}, {wordValue(&one), wordValue(&one)})},
        {"no method", BuiltRecord(129, 0, {u"Probe"}, {longValue(&five), wordValue(&one)})},
        {"plain read of two names", BuiltRecord(4, 0, {u"Probe", u"Probe"}, {})},
        {"thirty-three Booleans", BuiltRecord(129, 0x400, std::vector<const char16_t*>(33, u"Probe"),
                                              {longValue(&five), wordValue(&one)})},
    };
    for (auto& c : cases) {
        OptionSetting s{};
        EXPECT_EQ(OptionQuery_Read(&c.record.r, printer, nullptr, &s), 0) << c.what;
        EXPECT_EQ(s.functionId, 0) << c.what;
    }
    // The same table maps once it has its pair.
    BuiltRecord exact(129, 0x080, {u"Probe"}, {longValue(&five), wordValue(&one)});
    OptionSetting s{};
    ASSERT_EQ(OptionQuery_Read(&exact.r, printer, nullptr, &s), 1);
    EXPECT_EQ(s.value, 1u);
    // Flag 0x008 keeps the setting but not the value read.
    BuiltRecord discarded(4, 0x008, {u"Probe"}, {});
    ASSERT_EQ(OptionQuery_Read(&discarded.r, printer, nullptr, &s), 1);
    EXPECT_EQ(s.functionId, 4356);
    EXPECT_EQ(s.value, 0u);
}

TEST_F(Mapping, GroupThreeRecordsAreTheRuleInputs) {
    setTrays({{1, 3, 0, 1, 0, 2794, 2159, 3}, {2, 4, 0, 1, 0, 2970, 2100, 3}, {3, 3, 0, 2, 0, 2794, 2159, 3}});
    setCvLong(u"MemorySizeInMByte", 128);
    OptionSettingList inputs{}, others{};
    ASSERT_EQ(OptionQuery_ReadAll(description, printer, nullptr, &inputs, &others), 1);
    ASSERT_EQ(inputs.count, 1);
    EXPECT_EQ(inputs.items[0].functionId, kIdLargeTray2);
    EXPECT_EQ(inputs.items[0].value, 1u) << "the 500-sheet tray 2";
    std::vector<WORD> ids;
    for (WORD i = 0; i < others.count; ++i) ids.push_back(others.items[i].functionId);
    // The version parts and the unit flags are not in the data: those records give nothing.
    EXPECT_EQ(ids, (std::vector<WORD>{kIdTrayConfig, kIdMemoryClass, kIdInTray}));
    (void)kIdGeneration, (void)kIdDuplex, (void)kIdFaxUnit;
    DevConfigQuery* holder = static_cast<DevConfigQuery*>(Mem_Alloc(sizeof(DevConfigQuery)));
    holder->ruleInputs = inputs;
    holder->others = others;
    EXPECT_EQ(DevConfigQuery_Destroy(holder), 1);
    EXPECT_EQ(DevConfigQuery_Destroy(nullptr), 0);
}

// --- tray rules ---

struct Conditions {
    // Each condition: setting 4356 (a word) compared equal with `value`, and its connector.
    explicit Conditions(std::vector<std::pair<WORD, BYTE>> given) {
        values.reserve(given.size());
        for (auto& [value, connector] : given) {
            values.push_back(value);
            DddCondition c{};
            c.item.op = 1;
            c.item.functionId = 4356;
            c.item.value = wordValue(&values.back());
            c.connector = connector;
            items.push_back(c);
        }
        list = {WORD(items.size()), items.data()};
    }
    std::vector<WORD> values;
    std::vector<DddCondition> items;
    DddConditionList list{};
};

// The rule input 4356 holding `value` (a word).
struct Input {
    explicit Input(WORD value) : setting{4356, 3, 2, value} { list = {1, &setting}; }
    OptionSetting setting;
    OptionSettingList list{};
};

TEST(TrayRule, AlternativesTermsAndTheirEnds) {
    // A condition holds when its value is 1: (A or B) and C is A with connector 2, B, C ending
    // the term with connector 3 or 4; a second term after it is the rule's other way to hold.
    struct Case {
        std::vector<std::pair<WORD, BYTE>> conditions;
        bool holds;
    } cases[] = {
        {{{1, 2}, {1, 1}, {1, 3}}, true},    // A, B, C
        {{{1, 2}, {0, 1}, {1, 3}}, true},    // A, C
        {{{0, 2}, {1, 1}, {1, 4}}, true},    // B, C
        {{{0, 2}, {0, 1}, {1, 3}}, false},   // C alone
        {{{1, 2}, {1, 1}, {0, 3}}, false},   // A and B without C
        {{{0, 2}, {1, 1}, {0, 4}}, false},
        {{{0, 2}, {0, 1}, {1, 3}, {1, 1}, {1, 4}}, true},  // the first term fails, the second holds
        {{{1, 1}, {0, 3}, {0, 1}, {1, 4}}, false},
        {{{1, 1}, {1, 1}}, true},             // all of one term, no end marker
        {{{1, 1}, {0, 1}}, false},
        {{}, true},                           // no conditions
    };
    Input input(1);
    for (const Case& c : cases) {
        Conditions conditions(c.conditions);
        int holds = -1;
        ASSERT_EQ(TrayRule_Evaluate(&conditions.list, &input.list, &holds), 1);
        EXPECT_EQ(holds == 1, c.holds) << testing::PrintToString(c.conditions);
    }
}

TEST(TrayRule, ComparisonsAndErrors) {
    struct Case {
        BYTE op;
        WORD condition, setting;
        int result;  // 1 holds, 0 does not, -1 the rule is in error
    } cases[] = {
        {1, 5, 5, 1},  {1, 5, 4, 0},  {2, 5, 4, 1},  {3, 5, 4, 1},  {3, 4, 5, 0}, {4, 5, 5, 1}, {5, 4, 5, 1},
        {6, 5, 5, 1},  {6, 6, 5, 0},  {7, 5, 5, 1},  {12, 5, 5, 1}, {0, 5, 5, -1}, {9, 5, 5, -1}, {13, 5, 5, -1},
        {255, 5, 5, -1},
    };
    for (const Case& c : cases) {
        Conditions conditions({{c.condition, 1}});
        conditions.items[0].item.op = c.op;
        Input input(c.setting);
        int holds = -1;
        const int ok = TrayRule_Evaluate(&conditions.list, &input.list, &holds);
        EXPECT_EQ(ok ? holds : -1, c.result) << int(c.op) << " " << c.condition << " " << c.setting;
    }
    // A condition over an input that is not there, or of another type or size, is an error; a
    // condition without a value is false.
    Conditions missing({{1, 1}});
    missing.items[0].item.functionId = 4357;
    Input input(1);
    int holds = -1;
    EXPECT_EQ(TrayRule_Evaluate(&missing.list, &input.list, &holds), 0);
    Input wide(1);
    wide.setting.size = 4;
    Conditions one({{1, 1}});
    EXPECT_EQ(TrayRule_Evaluate(&one.list, &wide.list, &holds), 0);
    wide.setting.valueType = 5;
    EXPECT_EQ(TrayRule_Evaluate(&one.list, &wide.list, &holds), 0);
    Conditions empty({{1, 1}});
    empty.items[0].item.value.count = 0;
    ASSERT_EQ(TrayRule_Evaluate(&empty.list, &input.list, &holds), 1);
    EXPECT_EQ(holds, 0);
}

// --- trays over the model ---

class Trays : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        largeTray2 = OptionSetting{kIdLargeTray2, 1, 4, 1};
        inputs = {1, &largeTray2};
        facts = TrayFacts_Read(description, &inputs);
        ASSERT_NE(facts, nullptr);
    }
    void TearDown() override {
        TrayFacts_Free(facts);
        SheetOverPrinter::TearDown();
    }
    static DeviceTray tray(INT64 feed, INT64 crossFeed, LONG direction = 3, const char16_t* media = u"stationery") {
        DeviceTray t{1, direction, feed, crossFeed, {}};
        std::u16string(media).copy(t.mediaName, kOptionTextChars - 1);
        return t;
    }
    WORD paper(WORD trayCode, const DeviceTray& t, WORD* width = nullptr, WORD* length = nullptr) {
        WORD w = 0, l = 0;
        const WORD code = TrayPaper_Code(facts, trayCode, &t, WORD(rows.size()), rows.data(), &w, &l);
        if (width) *width = w;
        if (length) *length = l;
        return code;
    }
    OptionSetting largeTray2{};
    OptionSettingList inputs{};
    TrayFacts* facts = nullptr;
    std::vector<TrayRow> rows;
};

TEST_F(Trays, RulesGiveEachTrayCodeItsDeviceTray) {
    EXPECT_EQ(TrayRules_DeviceIndex(description, 1, &inputs), 1);
    EXPECT_EQ(TrayRules_DeviceIndex(description, 2, &inputs), 2);
    EXPECT_EQ(TrayRules_DeviceIndex(description, 3, &inputs), 3);
    EXPECT_EQ(TrayRules_DeviceIndex(description, 4, &inputs), 0) << "the manual tray is no device tray";
    // With a small tray 2 the second rule holds: tray 3 is the second device tray.
    largeTray2.value = 0;
    EXPECT_EQ(TrayRules_DeviceIndex(description, 2, &inputs), 0);
    EXPECT_EQ(TrayRules_DeviceIndex(description, 3, &inputs), 2);
    // Without the input the first rule is in error: no tray is placed.
    EXPECT_EQ(TrayRules_DeviceIndex(description, 1, nullptr), 0);
}

TEST_F(Trays, PaperSizesWithinTheTolerances) {
    // A4 (2100 x 2970): tray 2 takes it, tray 1 does not.
    struct Case {
        WORD trayCode;
        INT64 feed, crossFeed;
        WORD code;
    } cases[] = {
        {2, 297000, 210000, 9},     // exactly 100 times
        {2, 210000, 297000, 9},     // either way round
        {2, 297000, 210900, 9},     // 900 larger: the pass of tolerance 1000
        {2, 297000, 211000, 9},
        {2, 297000, 211001, 275},   // 1001 larger: not A4, a custom size inside tray 2's limits
        {2, 297000, 209001, 9},
        {1, 297000, 210000, 275},   // tray 1 does not take A4: that pass finds nothing
        {1, 279400, 215900, 1},     // Letter
        {2, 148000, 210000, 11},    // A5
        {2, 500000, 210000, 273},   // longer than tray 2 takes
        {2, 297000, 100000, 273},   // narrower
    };
    for (const Case& c : cases) {
        WORD width = 0, length = 0;
        EXPECT_EQ(paper(c.trayCode, tray(c.feed, c.crossFeed), &width, &length), c.code)
            << c.trayCode << " " << c.feed << "x" << c.crossFeed;
        EXPECT_EQ(width, WORD(std::min(c.feed, c.crossFeed) / 100));
        EXPECT_EQ(length, WORD(std::max(c.feed, c.crossFeed) / 100));
    }
    // A negative dimension: no paper and no custom size.
    for (auto t : {tray(-1, 210000), tray(297000, -297000)}) {
        WORD width = 9, length = 9;
        EXPECT_EQ(paper(2, t, &width, &length), kPaperCodeNone);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(length, 0);
    }
}

TEST_F(Trays, UserSizeRowsComeBeforeTheCustomSize) {
    rows = {{262, 1000, 2000}, {263, 1600, 2500}};
    EXPECT_EQ(paper(2, tray(250000, 160000)), 263);
    EXPECT_EQ(paper(2, tray(251000, 161000)), 263);
    EXPECT_EQ(paper(2, tray(251001, 160000)), 275);
    EXPECT_EQ(paper(2, tray(297000, 210000)), 9) << "a paper size first";
}

TEST_F(Trays, OrientationByDirectionAndBitThirtyOne) {
    struct Case {
        LONG direction;
        INT64 feed, crossFeed;
        WORD clear, set;  // the orientation with bit 31 clear and set
    } cases[] = {
        {1, 100, 200, 2, 1}, {1, 200, 100, 1, 2}, {1, 100, 100, 2, 2},
        {2, 100, 200, 2, 1}, {3, 100, 200, 1, 2}, {0, 100, 200, 1, 1}, {4, 100, 200, 1, 1},
    };
    for (const Case& c : cases) {
        const DeviceTray t = tray(c.feed, c.crossFeed, c.direction);
        EXPECT_EQ(TrayOrientation(&t, false), c.clear) << c.direction << " " << c.feed;
        EXPECT_EQ(TrayOrientation(&t, true), c.set) << c.direction << " " << c.feed;
    }
}

TEST_F(Trays, MediaByNameAndUserMediaWithTheirNames) {
    struct Case {
        const char16_t* medium;
        WORD code;
        const char16_t* name;
    } cases[] = {
        {u"stationery", 1, u""},
        {u"transparency", 2, u""},
        {u"Custom2(My card)", 14, u"My card"},
        {u"Custom2(My card", 28, u""},
        {u"Custom2()", 14, u""},
        {u"Custom2", 28, u""},
        {u"Custom5(A(B)", 17, u"A(B"},
        {u"Stationery", 28, u""},
        {u"", 28, u""},
    };
    for (const Case& c : cases) {
        WCHAR name[kOptionTextChars] = {u'?'};
        EXPECT_EQ(TrayMedia_Code(facts, c.medium, name), c.code) << std::string(c.medium, c.medium + 3);
        EXPECT_EQ(std::u16string(name), c.name);
    }
}

TEST_F(Trays, EachDeviceTrayGivesItsSixSettings) {
    std::vector<DeviceTray> trays = {tray(279400, 215900, 3), tray(297000, 210000, 2, u"Custom2(My card)"),
                                     tray(-5, 1, 1, u"labels")};
    trays[1].index = 2;
    trays[2].index = 7;  // a device tray no definition stands for
    OptionSettingList out{};
    ASSERT_EQ(TraySettings_Build(facts, false, trays.data(), WORD(trays.size()), 0, nullptr, &out), 1);
    ASSERT_EQ(out.count, 18);
    auto at = [&](int i) { return std::make_pair(out.items[i].functionId, WORD(out.items[i].value)); };
    using P = std::pair<WORD, WORD>;
    // Tray code 1's settings 6145, 6160, 6175, 6190, 6205; tray code 2's one higher... per Paper_MapToIds.
    WORD ids1[5] = {}, ids2[5] = {};
    ASSERT_TRUE(Paper_MapToIds(1, ids1));
    ASSERT_TRUE(Paper_MapToIds(2, ids2));
    EXPECT_EQ(at(0), P(ids1[0], 1));
    EXPECT_EQ(at(1), P(ids1[1], 1));
    EXPECT_EQ(at(2), P(ids1[2], 1));
    EXPECT_EQ(at(3), P(ids1[3], 2159));
    EXPECT_EQ(at(4), P(ids1[4], 2794));
    EXPECT_EQ(at(5).first, 0) << "no user medium";
    EXPECT_EQ(at(6), P(ids2[0], 9));
    EXPECT_EQ(at(7), P(ids2[1], 2));
    EXPECT_EQ(at(8), P(ids2[2], 14));
    EXPECT_EQ(out.items[11].functionId, 6402);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(UINT_PTR(out.items[11].value))), u"My card");
    EXPECT_EQ(out.items[11].size, 16u);
    for (int i = 12; i < 18; ++i) EXPECT_EQ(out.items[i].functionId, 0) << i;
    for (int i = 0; i < 11; ++i) {
        if (out.items[i].functionId) {
            EXPECT_EQ(out.items[i].valueType, 3) << i;
        }
    }
    DevConfigQuery* holder = static_cast<DevConfigQuery*>(Mem_Alloc(sizeof(DevConfigQuery)));
    holder->traySettings = out;
    EXPECT_EQ(DevConfigQuery_Destroy(holder), 1);
}

// --- small services ---

TEST(InstallOptionsIds, ListsTouchingTheOptions) {
    struct Case {
        std::vector<WORD> ids;
        int touches;
    } cases[] = {
        {{6150, 0}, 1}, {{6300, 0}, 0}, {{4097, 0}, 1}, {{4362, 0}, 1}, {{4363, 0}, 0}, {{6401, 0}, 1},
        {{6410, 0}, 1}, {{6411, 0}, 0}, {{6264, 0}, 1}, {{6265, 0}, 0}, {{5154, 0}, 1}, {{5158, 0}, 1},
        {{5125, 0}, 1}, {{5126, 0}, 0}, {{8, 9, 6175, 0}, 1}, {{8, 0, 6175, 0}, 0}, {{0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(InstallOptions_TouchesIds(c.ids.data()), c.touches) << c.ids[0];
    EXPECT_EQ(InstallOptions_TouchesIds(nullptr), 0);
}

TEST(InstallOptionsIds, MediaNameIdsAndTraySettingIds) {
    for (WORD code = 0; code < 40; ++code) {
        WORD id = 0;
        const bool user = code >= 13 && code <= 17;
        EXPECT_EQ(TrayIndex_GetStringId(code, &id), user ? 1 : 0) << code;
        if (user) {
            EXPECT_EQ(id, 6401 + code - 13);
        }
    }
    WORD paper = 0, orientation = 0, media = 0;
    ASSERT_EQ(TrayCode_GetSettingIds(1, &paper, &orientation, &media), 1);
    EXPECT_EQ(paper, 6145);
    EXPECT_EQ(orientation, 6160);
    EXPECT_EQ(media, 6175);
    ASSERT_EQ(TrayCode_GetSettingIds(273, &paper, &orientation, &media), 1);
    EXPECT_EQ(paper, 6220);
    EXPECT_EQ(TrayCode_GetSettingIds(4, &paper, &orientation, &media), 0);
}

TEST_F(SheetOverPrinter, UserSizeRowsOfThePrinterSettings) {
    WORD count = 0;
    ASSERT_EQ(InputTrayTable_Read(&count, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(count, 20);
    set(kFidUserPaperWidth + 2, 1234);
    set(kFidUserPaperHeight + 2, 2345);
    struct Case {
        WORD row, code;
    } cases[] = {{1, 262}, {3, 264}, {5, 266}, {6, 287}, {20, 301}};
    for (const Case& c : cases) {
        WORD row = c.row, code = 0, a = 0, b = 0;
        WCHAR* name = nullptr;
        ASSERT_EQ(InputTrayTable_Read(&row, pd.get(), &code, &a, &b, &name), 1) << c.row;
        EXPECT_EQ(code, c.code);
        if (c.row == 3) {
            EXPECT_EQ(a, 1234);
            EXPECT_EQ(b, 2345);
        }
    }
    for (WORD bad : {WORD(21), WORD(0xFFFF)}) {
        WORD row = bad, code = 0;
        EXPECT_EQ(InputTrayTable_Read(&row, pd.get(), &code, nullptr, nullptr, nullptr), 0);
    }
    WORD row = 0, code = 0;
    EXPECT_EQ(InputTrayTable_Read(&row, pd.get(), &code, nullptr, nullptr, nullptr), 0) << "row 0 with an output";
}

TEST_F(SheetOverPrinter, LocalPortsAreExactAndBidirectional) {
    struct Case {
        const char16_t* port;
        bool bidi;
        int local;
    } cases[] = {
        {u"USB001", true, 1},  {u"USB001", false, 0}, {u"LPT1:", true, 1},    {u"LPT3:", true, 1},
        {u"lpt1:", true, 0},   {u"LPT1", true, 0},    {u"LPT4:", true, 0},    {u"usb001", true, 0},
        {u"IP_192.0.2.10", true, 0}, {u"FILE:", true, 0}, {u"DIDIV1", true, 0},
    };
    for (const Case& c : cases) {
        PRINTER_INFO_2W info{};
        info.pPortName = const_cast<LPWSTR>(c.port);
        info.Attributes = c.bidi ? PRINTER_ATTRIBUTE_ENABLE_BIDI : 0;
        EXPECT_EQ(Port_IsLocal(description, &info), c.local) << std::string(c.port, c.port + 5) << c.bidi;
        setPort(c.port, c.bidi);
        EXPECT_EQ(Port_IsLocalForPrinter(printer, description), c.local);
    }
    EXPECT_EQ(Port_IsLocal(description, nullptr), 0);
    // "DIDIV" ports are local only where the description says so.
    DddHandle* caps = openCapsModel();
    ASSERT_NE(caps, nullptr);
    for (const char16_t* port : {u"DIDIV1", u"DIDIV", u"USB001"}) {
        PRINTER_INFO_2W info{};
        info.pPortName = const_cast<LPWSTR>(port);
        info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
        EXPECT_EQ(Port_IsLocal(caps, &info), 1);
        info.Attributes = 0;
        EXPECT_EQ(Port_IsLocal(caps, &info), 0);
    }
    PRINTER_INFO_2W info{};
    info.pPortName = const_cast<LPWSTR>(u"DIDI1");
    info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    EXPECT_EQ(Port_IsLocal(caps, &info), 0);
    Ddd_Close(caps);
}

TEST(DottedAddress, FourNumbersFromZeroTo255) {
    struct Case {
        const char* text;
        int ok;
    } cases[] = {
        {"192.0.2.10", 1}, {"0.0.0.0", 1},   {"255.255.255.255", 1}, {"256.0.0.1", 0},  {"1.2.3", 0},
        {"1.2.3.4.5", 0},  {"1.2.3.4 ", 0},  {"192.0.2.10 /x", 0},   {"a.b.c.d", 0},    {"1..2.3", 0},
        {"", 0},           {"0001.2.3.4", 0}, {"1.2.3.4/", 0},       {"-1.2.3.4", 0},   {"example.com", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Address_IsDottedQuad(c.text), c.ok) << c.text;
    EXPECT_EQ(Address_IsDottedQuad(nullptr), 0);
}

}  // namespace
