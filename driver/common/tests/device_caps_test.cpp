// The capabilities answers over the M714e printer and over a small description with papers of
// unlike extents, a tray its rules shut and two combined resolutions.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "constraint_fixture.h"
#include "device_caps.h"
#include "drvmem.h"
#include "paper_list.h"

using namespace constraint_fixture;

namespace {

constexpr DWORD kAll = kCapsHaveDescription | kCapsHaveDevmode | kCapsHavePrinterData;
constexpr WORD kCapNup = 33;

std::u16string name(const WCHAR* text) { return std::u16string(text); }

}  // namespace

class Caps : public ModelSettings {
protected:
    LONG ask(WORD index, void* out = nullptr, DWORD flags = kAll, DddHandle* handle = nullptr) {
        return DeviceCaps_Dispatch(printer, index, out, flags, dm.get(), pd.get(), handle ? handle : description);
    }
    // Asks for the count, then for the array of `per` elements an entry.
    template <typename T>
    std::vector<T> array(WORD index, DddHandle* handle = nullptr, size_t per = 1) {
        const LONG n = ask(index, nullptr, kAll, handle);
        if (n <= 0) return {};
        const size_t count = size_t(n) * per;
        std::vector<T> out(count);
        EXPECT_EQ(ask(index, out.data(), kAll, handle), n);
        return out;
    }
    std::vector<std::u16string> names(WORD index, WORD units, DddHandle* handle = nullptr) {
        const LONG n = ask(index, nullptr, kAll, handle);
        std::vector<WCHAR> buf(size_t(n > 0 ? n : 0) * units, WCHAR(0xFFFF));
        if (n > 0) {
            EXPECT_EQ(ask(index, buf.data(), kAll, handle), n);
        }
        std::vector<std::u16string> out;
        for (LONG i = 0; i < n; ++i) out.push_back(name(buf.data() + i * units));
        return out;
    }
};

TEST_F(Caps, EveryRowOnTheModel) {
    set(4103, 1);
    set(4101, 1);
    set(5134, 1);
    const struct {
        WORD index;
        LONG answer;
    } rows[] = {
        {kCapNup, -1},
        {0, -1},
        {kCapTrueType, 6},
        {kCapVersion, LONG(get(2))},
        {kCapDriver, LONG(get(0x102))},
        {kCapSize, LONG(get(4))},
        {kCapExtra, LONG(get(5))},
        {kCapFields, LONG(dm->pub.dmFields)},
        {kCapCopies, 999},
        {kCapDuplex, 1},
        {kCapOrientation, 90},
        {kCapFileDependencies, 0},
        {kCapColorDevice, 1},
        {kCapMediaReady, 9},
        {kCapPrintRate, 35},
        {kCapPrintRatePpm, 35},
        {kCapPrintRateUnit, 1},
        {kCapStaple, 1},
        {kCapCollate, 1},  // the host's default version is 6.0
        {kCapEnumResolutions, 2},  // 600 and 1200 dpi, its resolution setting's two choices
        {kCapBins, 4},
        {kCapBinNames, 4},
        {kCapMinExtent, (2100 << 16) | 1048},  // widths and heights apart
        {kCapMaxExtent, (3556 << 16) | 2159},
    };
    for (const auto& row : rows) EXPECT_EQ(ask(row.index), row.answer) << row.index;
    EXPECT_EQ(get(2), 0x401);
    set(4103, 0);
    EXPECT_EQ(ask(kCapDuplex), 0);
    set(5134, 2);
    EXPECT_EQ(ask(kCapStaple), 0);
    set(5134, 1);
    set(4101, 0);
    EXPECT_EQ(ask(kCapStaple), 0);
}

TEST_F(Caps, AnswersWithoutTheirBlocks) {
    const struct {
        WORD index;
        DWORD flags;
        LONG answer;
    } rows[] = {
        {kCapVersion, kCapsHaveDescription, 1280},
        {kCapDriver, kCapsHaveDescription, 4098},
        {kCapSize, 0, 220},
        {kCapExtra, 0, 1328},
        {kCapFields, 0, 0x1FF13},
        {kCapCopies, 0, 999},
        {kCapColorDevice, 0, -1},
        {kCapPrintRate, 0, -1},
        {kCapPrintRateUnit, 0, 1},
        {kCapMediaReady, 0, -1},
        {kCapEnumResolutions, 0, -1},
        {kCapPapers, kCapsHaveDescription | kCapsHaveDevmode, -1},
        {kCapPaperNames, kCapsHaveDevmode | kCapsHavePrinterData, -1},
        {kCapBins, kCapsHaveDescription | kCapsHavePrinterData, -1},
        {kCapMinExtent, kCapsHaveDescription, -1},
        {kCapDuplex, kCapsHaveDevmode, -1},
        {kCapStaple, kCapsHavePrinterData, -1},
        {kCapTrueType, 0, 6},
        {kCapOrientation, 0, 90},
    };
    for (const auto& row : rows) EXPECT_EQ(ask(row.index, nullptr, row.flags), row.answer) << row.index;
    DWORD fields = 0;
    ASSERT_EQ(Devmode_ComputeFields(description, &fields, 2), 1);
    EXPECT_EQ(ask(kCapFields, nullptr, kCapsHaveDescription), LONG(fields));
    // Without a description at all: the unit is still pages per minute.
    EXPECT_EQ(DeviceCaps_Dispatch(printer, kCapPrintRateUnit, nullptr, kAll, dm.get(), pd.get(), nullptr), 1);
    EXPECT_EQ(DeviceCaps_Dispatch(printer, kCapPapers, nullptr, kAll, dm.get(), pd.get(), nullptr), -1);
    EXPECT_EQ(DeviceCaps_Dispatch(printer, kCapCopies, nullptr, kAll, dm.get(), pd.get(), nullptr), 999);
}

TEST_F(Caps, PapersWithAndWithoutTheUserDefinedSize) {
    const std::vector<WORD> standard = {9, 1, 5, 11, 13, 7, 20, 27};
    set(0x1450, 0);
    EXPECT_EQ(array<WORD>(kCapPapers), standard);
    EXPECT_EQ(names(kCapPaperNames, kCapsPaperNameUnits),
              (std::vector<std::u16string>{u"A4", u"Letter", u"Legal", u"A5", u"B5 (JIS)", u"Executive",
                                           u"Envelope #10", u"Envelope DL"}));
    set(0x1450, 1);
    std::vector<WORD> withCustom = standard;
    withCustom.push_back(256);
    EXPECT_EQ(array<WORD>(kCapPapers), withCustom);
    auto sizes = array<LONG>(kCapPaperSize, nullptr, 2);  // two numbers a paper
    ASSERT_EQ(sizes.size(), 2 * 9u);
    EXPECT_EQ(sizes[0], 2100);
    EXPECT_EQ(sizes[1], 2970);
    EXPECT_EQ(sizes[2 * 8], 2100);  // the custom entry: the description's default size
    // A working custom paper inside the range reports its own size; outside it, the default.
    set(8, 256);
    set(10, 1500);
    set(9, 2000);
    sizes = array<LONG>(kCapPaperSize, nullptr, 2);
    EXPECT_EQ(sizes[2 * 8], 1500);
    EXPECT_EQ(sizes[2 * 8 + 1], 2000);
    set(9, 4000);
    sizes = array<LONG>(kCapPaperSize, nullptr, 2);
    EXPECT_EQ(sizes[2 * 8 + 1], 2970);
    // The list goes with the answer.
    EXPECT_FALSE(PaperList_Has(description));
}

TEST_F(Caps, MediaReadyNamesEveryPaperOption) {
    const auto ready = names(kCapMediaReady, kCapsPaperNameUnits);
    ASSERT_EQ(ready.size(), 9u);
    EXPECT_EQ(ready[0], u"A4");
    EXPECT_EQ(ready[8], u"Custom Paper Size");
}

TEST_F(Caps, BinsOfTheModel) {
    EXPECT_EQ(array<WORD>(kCapBins), (std::vector<WORD>{7, 1, 2, 4}));
    EXPECT_EQ(names(kCapBinNames, kCapsBinNameUnits),
              (std::vector<std::u16string>{u"Automatically Select", u"Tray 1", u"Tray 2", u"Multipurpose Tray"}));
    // Tray 2 missing raises a warning, not a refusal: it stays listed.
    set(4097, 0);
    EXPECT_EQ(ask(kCapBins), 4);
}

// The DC_COLLATE answer follows the platform's version, asked once a process, so the old
// system's answer is taken in a process of its own.
TEST_F(Caps, CollateOnAnOlderPlatform) {
    if (!m714e::test::isChild()) {
        pid_t child = m714e::test::spawnChild("Caps.CollateOnAnOlderPlatform", {"M714E_WINVER=5.0"});
        ASSERT_GT(child, 0);
        EXPECT_EQ(m714e::test::waitChild(child), 0);
        return;
    }
    EXPECT_EQ(ask(kCapCollate), -1);
}

class CapsFixture : public Caps {
protected:
    void SetUp() override {
        Caps::SetUp();
        std::filesystem::copy_file(std::filesystem::path(M714E_FIXTURE_DIR) / "CAPS.DDD",
                                   model_fixture::hostDriverDir() / "CAPS.DDD",
                                   std::filesystem::copy_options::overwrite_existing);
        other = model_fixture::addPrinterFor(u"Capabilities Printer", u"CAPS.DDD");
        ASSERT_NE(other, nullptr);
        caps = Ddd_Open(other);
        ASSERT_NE(caps, nullptr);
    }
    void TearDown() override {
        if (caps) Ddd_Close(caps);
        if (other) {
            DeletePrinter(other);
            ClosePrinter(other);
        }
        Caps::TearDown();
    }
    HANDLE other = nullptr;
    DddHandle* caps = nullptr;
};

TEST_F(CapsFixture, ExtentsOfTwoPapers) {
    set(0x1450, 1);  // the custom size never counts towards the extents
    EXPECT_EQ(ask(kCapMinExtent, nullptr, kAll, caps), (1480 << 16) | 1000);
    EXPECT_EQ(ask(kCapMaxExtent, nullptr, kAll, caps), (2970 << 16) | 2100);
    EXPECT_EQ(ask(kCapPapers, nullptr, kAll, caps), 3);
    set(0x1450, 0);
    EXPECT_EQ(array<WORD>(kCapPapers, caps), (std::vector<WORD>{9, 11}));
}

TEST_F(CapsFixture, ABinTheRulesRefuseIsNotListed) {
    EXPECT_EQ(array<WORD>(kCapBins, caps), (std::vector<WORD>{7, 1}));
    EXPECT_EQ(names(kCapBinNames, kCapsBinNameUnits, caps),
              (std::vector<std::u16string>{u"Automatically Select", u"Tray 1"}));
}

TEST_F(CapsFixture, ResolutionPairsAndEntries) {
    EXPECT_EQ(array<LONG>(kCapEnumResolutions, caps, 2), (std::vector<LONG>{600, 600, 1200, 600}));
    EXPECT_EQ(ask(kCapColorDevice, nullptr, kAll, caps), 1);  // kind 18 is a colour device
    EXPECT_EQ(ask(kCapCopies, nullptr, kAll, caps), 99);
    EXPECT_EQ(ask(kCapPrintRatePpm, nullptr, kAll, caps), 42);
}

TEST_F(CapsFixture, BinOptionsOfBothSources) {
    WORD count = 0;
    CapsBinOption* options = nullptr;
    ASSERT_EQ(Bins_ReadOptions(caps, 13, &count, &options), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(options[2].value, 2);
    BinEntries_Free(count, options);
    ASSERT_EQ(Bins_ReadOptions(caps, 0x109, &count, &options), 1);  // the description has none
    EXPECT_EQ(count, 0);
    EXPECT_EQ(options, nullptr);
    EXPECT_EQ(Bins_ReadOptions(caps, 8, &count, &options), 0);
    CapsBin* bins = nullptr;
    ASSERT_EQ(Bins_Enum(printer, caps, dm.get(), pd.get(), &count, &bins), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(name(bins[0].name), u"Automatically Select");
    Mem_Free(bins);
}
