// Records of other releases: how a device mode or printer data block is classified, what the
// upgrade from a recent release fixes, the printer's current block through
// GetUpgradedPrinterData, and the check of a job's device mode.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devmode_convert.h"
#include "devmode_upgrade.h"
#include "dmatable.h"
#include "printer_info.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "printer_fixture.h"
#include "printer_store.h"
#include "priv_blocks.h"

using namespace printer_fixture;

namespace {

UINT64 get(WORD id, DrvDevmode* dm, PrinterDataBlock* pd) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    EXPECT_EQ(DrvDmaGetValue(id, dm, pd, &kind, &size, &v), kDmaOk) << std::hex << id;
    if (size == 1) v &= 0xFF;
    if (size == 2) v &= 0xFFFF;
    if (size == 4) v &= 0xFFFFFFFFu;
    return v;
}

void set(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, UINT64 v) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    ASSERT_EQ(DrvDmaGetValue(id, dm, pd, &kind, &size, &old), kDmaOk) << std::hex << id;
    ASSERT_EQ(DrvDmaSetValue(id, dm, pd, kind, size, &v), kDmaOk) << std::hex << id;
}

// The records these cases hand the upgrades are the fuzz target's seeds (scripts/fuzz-upgrades.sh
// names the folder): 'D' and a device mode's bytes, or 'P' and a printer data block.
void keepSeed(const std::string& name, char kind, const void* bytes, size_t size) {
    const char* dir = std::getenv("M714E_UPGRADE_SEEDS_OUT");
    if (!dir) return;
    std::string file = name;
    std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    std::ofstream out(std::string(dir) + "/" + file, std::ios::binary | std::ios::trunc);
    out.put(kind);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
}

}  // namespace

class Upgrades : public ModelPrinter {
protected:
    void SetUp() override {
        ModelPrinter::SetUp();
        ASSERT_EQ(Devmode_FillDefaults(description, defaults.get(), nullptr, kPrinter), 1);
        ASSERT_EQ(Devmode_FillDefaults(description, nullptr, block.get(), u"DummyName"), 1);
        revision = WORD(get(0x102, defaults.get(), nullptr));
        ASSERT_GT(revision, 1);
    }
    // The defaults as a device mode of an earlier revision and the given format.
    std::unique_ptr<DrvDevmode> earlier(WORD format) {
        auto dm = std::make_unique<DrvDevmode>(*defaults);
        std::memcpy(reinterpret_cast<BYTE*>(dm.get()) + 220, &format, 2);
        WORD older = WORD(revision - 1);
        std::memcpy(reinterpret_cast<BYTE*>(dm.get()) + 222, &older, 2);
        return dm;
    }
    std::unique_ptr<DrvDevmode> defaults = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> block = std::make_unique<PrinterDataBlock>();
    WORD revision = 0;
};

// The handler lookup the migration resets through: defaults without a device name, a block or
// the profile; a setting the description lacks is reported and left as the record holds it.
TEST_F(Upgrades, HandlerDefaultsAndTheirWrite) {
    const struct {
        WORD id;
        int found;
        WORD type;
        LONG number;  // for numbers
    } cases[] = {{4, 1, 3, 220}, {2, 1, 3, 1025}, {0x200B, 1, 3, 4098}, {0x103, 1, 6, 0}, {0x1406, 2, 0, 0},
                 {0x7FFF, -1, 0, 0}};
    for (const auto& c : cases) {
        WORD type = 0;
        INT32 size = 0;
        void* value = nullptr;
        EXPECT_EQ(Setting_GetByHandler(description, c.id, &type, &size, &value), c.found) << std::hex << c.id;
        if (c.found == 1) {
            EXPECT_EQ(type, c.type) << std::hex << c.id;
            if (type != 6) {
                EXPECT_EQ(Value_ReadLong(value, type), c.number) << std::hex << c.id;
            }
        } else {
            EXPECT_EQ(value, nullptr);
        }
        Setting_FreeByHandler(c.id, value, type);
    }
    auto pd = std::make_unique<PrinterDataBlock>();
    set(0x1406, nullptr, pd.get(), 5);
    EXPECT_EQ(Setting_ApplyHandler(description, nullptr, 0x1406, pd.get()), 1);
    EXPECT_EQ(get(0x1406, nullptr, pd.get()), 5u);  // no default: nothing written
    EXPECT_EQ(Setting_ApplyHandler(description, nullptr, 0x200B, pd.get()), 1);
    EXPECT_EQ(get(0x200B, nullptr, pd.get()), 4098u);
}

TEST_F(Upgrades, DeviceModeClassification) {
    struct Case {
        const char* what;
        void (*change)(BYTE* dm, WORD revision);
        DWORD bytes;
        int result;
    };
    const Case cases[] = {
        {"the current release", [](BYTE*, WORD) {}, kDrvShortSize, kUpgradeCopied},
        {"the spooled form", [](BYTE* p, WORD) { WORD e = 5236; std::memcpy(p + 70, &e, 2); }, kDrvSpooledSize,
         kUpgradeCopied},
        {"dmDriverExtra of neither form", [](BYTE* p, WORD) { WORD e = 2000; std::memcpy(p + 70, &e, 2); },
         kDrvWorkingSize, kUpgradeDefaults},
        {"dmDriverExtra 68", [](BYTE* p, WORD) { WORD e = 68; std::memcpy(p + 70, &e, 2); }, kDrvShortSize,
         kUpgradeDefaults},
        {"a newer revision", [](BYTE* p, WORD r) { WORD n = WORD(r + 1); std::memcpy(p + 222, &n, 2); },
         kDrvShortSize, kUpgradeDefaults},
        {"same revision, other format", [](BYTE* p, WORD) { WORD f = 20751; std::memcpy(p + 220, &f, 2); },
         kDrvShortSize, kUpgradeDefaults},
        {"another model", [](BYTE* p, WORD) { std::memcpy(p + 224, u"Other", 12); }, kDrvShortSize, kUpgradeDefaults},
        {"another dmSpecVersion", [](BYTE* p, WORD) { WORD v = 0x400; std::memcpy(p + 64, &v, 2); }, kDrvShortSize,
         kUpgradeDefaults},
        {"fewer bytes than it claims", [](BYTE*, WORD) {}, 600, kUpgradeDefaults},
        {"too short for its header", [](BYTE*, WORD) {}, 100, kUpgradeDefaults},
        {"an old layout", [](BYTE* p, WORD r) {
             WORD f = 0x3002, o = WORD(r - 1);
             std::memcpy(p + 220, &f, 2);
             std::memcpy(p + 222, &o, 2);
         }, kDrvShortSize, kUpgradeDefaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The caller's bytes end where the case says: past them lies nothing to read.
        std::vector<BYTE> bytes(c.bytes);
        std::memcpy(bytes.data(), defaults.get(), std::min<size_t>(c.bytes, kDrvWorkingSize));
        if (c.bytes >= 300) c.change(bytes.data(), revision);
        const WORD copies = 7;
        if (c.bytes >= 100) std::memcpy(bytes.data() + 86, &copies, 2);  // dmCopies, to tell copies from defaults
        keepSeed(std::string("devmode ") + c.what, 'D', bytes.data(), bytes.size());
        auto out = std::make_unique<DrvDevmode>();
        ASSERT_EQ(Devmode_Upgrade(bytes.data(), c.bytes, out.get(), kPrinter, description), c.result);
        EXPECT_EQ(out->pub.dmCopies, c.result == kUpgradeCopied ? 7 : defaults->pub.dmCopies);
        EXPECT_EQ(std::memcmp(out->priv + 4, defaults->priv + 4, 64), 0);  // the model name
    }
    EXPECT_EQ(Devmode_Upgrade(nullptr, 0, defaults.get(), kPrinter, nullptr), kUpgradeFailed);
}

TEST_F(Upgrades, RecentDeviceModesKeepTheirSettingsAndGetTheirFixes) {
    // The printer holds printer-wide values that the oldest recent releases kept there.
    set(0x1613, nullptr, block.get(), 1);
    set(0x1611, nullptr, block.get(), 1);
    ASSERT_EQ(PrinterData_WriteSized(printer, block.get(), kPrinterDataSize, kSizedPrinterData), 1);
    std::vector<BYTE> ndev(kDrvNdevSize, 0);
    ASSERT_EQ(Ndev_LoadDefaults(printer, ndev.data()), 1);
    std::vector<BYTE> tmb(30, 9);
    ASSERT_EQ(PrivBlocks_Save(printer, description, nullptr, kStorePrinterData, nullptr, 0, ndev.data(), tmb.data(),
                              DWORD(tmb.size())),
              1);

    struct Case {
        WORD format;
        bool fixesCDF;
    };
    for (const Case& c : {Case{0x5004, true}, Case{0x5005, false}}) {
        SCOPED_TRACE(c.format);
        auto old = earlier(c.format);
        set(0x51C, old.get(), nullptr, 1);
        set(0x51F, old.get(), nullptr, 1);
        set(0x51A, old.get(), nullptr, 0);
        set(0x51D, old.get(), nullptr, 1);
        old->pub.dmCopies = 3;
        keepSeed("devmode recent " + std::to_string(c.format), 'D', old.get(), kDrvShortSize);
        auto out = std::make_unique<DrvDevmode>();
        ASSERT_EQ(Devmode_Upgrade(old.get(), kDrvShortSize, out.get(), kPrinter, description), kUpgradeDone);
        EXPECT_EQ(out->pub.dmCopies, 3);                       // the old settings stay
        EXPECT_EQ(get(0x102, out.get(), nullptr), revision);  // in the current revision and format
        EXPECT_EQ(get(0x101, out.get(), nullptr), get(0x101, defaults.get(), nullptr));
        if (c.fixesCDF) {
            EXPECT_EQ(get(0x1C6, out.get(), nullptr), 3u);
            EXPECT_EQ(get(0x1C7, out.get(), nullptr), 2u);
            EXPECT_EQ(get(0x1C8, out.get(), nullptr), 1u);
            EXPECT_EQ(get(0x534, out.get(), nullptr), 1u);
        } else {
            EXPECT_EQ(get(0x1C6, out.get(), nullptr), get(0x1C6, old.get(), nullptr));
            EXPECT_EQ(get(0x1C8, out.get(), nullptr), get(0x1C8, old.get(), nullptr));
        }
    }
    // Fix F wrote the private blocks back, the tray block with them.
    void* tmbBack = nullptr;
    DWORD tmbSize = 0;
    std::vector<BYTE> ndevBack(kDrvNdevSize);
    ASSERT_EQ(PrivBlocks_Load(printer, description, nullptr, kStorePrinterData, nullptr, ndevBack.data(), &tmbBack,
                              &tmbSize),
              1);
    EXPECT_EQ(tmbSize, tmb.size());
    Mem_Free(tmbBack);

    // Without the printer to move the values from, the upgrade gives the defaults.
    auto orphan = earlier(0x5004);
    auto out = std::make_unique<DrvDevmode>();
    EXPECT_EQ(Devmode_Upgrade(orphan.get(), kDrvShortSize, out.get(), u"No Such Printer", description),
              kUpgradeDefaults);
}

TEST_F(Upgrades, PrinterDataBlockClassificationAndFixes) {
    auto out = std::make_unique<PrinterDataBlock>();
    EXPECT_EQ(PrinterData_Upgrade(block.get(), out.get(), description), kUpgradeCopied);
    const WORD blockRevision = WORD(get(0x200B, nullptr, block.get()));
    ASSERT_EQ(blockRevision, kBlockCurrentRevision);

    auto other = std::make_unique<PrinterDataBlock>(*block);
    set(0x1411, nullptr, other.get(), get(0x1411, nullptr, block.get()) + 1);
    EXPECT_EQ(PrinterData_Upgrade(other.get(), out.get(), description), kUpgradeDefaults);
    auto newer = std::make_unique<PrinterDataBlock>(*block);
    set(0x200B, nullptr, newer.get(), blockRevision + 1);
    EXPECT_EQ(PrinterData_Upgrade(newer.get(), out.get(), description), kUpgradeDefaults);

    // A recent block: its values stay, and the fixes of its format run.
    auto recent = std::make_unique<PrinterDataBlock>(*block);
    set(0x200B, nullptr, recent.get(), blockRevision - 1);
    set(0x200C, nullptr, recent.get(), 20482);
    set(0x1426, nullptr, recent.get(), 0);
    set(0x1407, nullptr, recent.get(), 1);
    set(0x1001, nullptr, recent.get(), 1);
    set(0x1613, nullptr, recent.get(), 1);
    keepSeed("printer data current", 'P', block.get(), sizeof *block);
    keepSeed("printer data recent", 'P', recent.get(), sizeof *recent);
    ASSERT_EQ(PrinterData_Upgrade(recent.get(), out.get(), description), kUpgradeDone);
    EXPECT_EQ(get(0x200B, nullptr, out.get()), blockRevision);
    EXPECT_EQ(get(0x200C, nullptr, out.get()), get(0x200C, nullptr, block.get()));
    EXPECT_EQ(get(0x1613, nullptr, out.get()), 1u);
    EXPECT_EQ(get(0x1426, nullptr, out.get()), get(0x1426, nullptr, block.get()));
    EXPECT_EQ(get(0x1407, nullptr, out.get()), 7u);
    EXPECT_EQ(get(0x142B, nullptr, out.get()), 0u);
    EXPECT_EQ(get(0x110A, nullptr, out.get()), 1u);

    // A block of the older layout: its user entries move to their current places.
    auto oldLayout = std::make_unique<PrinterDataBlock>(*block);
    set(0x200B, nullptr, oldLayout.get(), blockRevision - 1);
    set(0x200C, nullptr, oldLayout.get(), 0x4006);
    const WORD number = 321;
    std::memcpy(oldLayout->bytes + 1608 + 34 * 2, &number, 2);
    std::memcpy(oldLayout->bytes + 1608 + 34 * 2 + 4, u"Entry", 12);
    keepSeed("printer data old layout", 'P', oldLayout.get(), sizeof *oldLayout);
    ASSERT_EQ(PrinterData_Upgrade(oldLayout.get(), out.get(), description), kUpgradeDone);
    EXPECT_EQ(get(0x1703, nullptr, out.get()), number);
    WORD kind = 0;
    INT32 size = 0;
    const WCHAR* text = nullptr;
    ASSERT_EQ(DrvDmaGetValue(0x172B, nullptr, out.get(), &kind, &size, &text), kDmaOk);
    EXPECT_EQ(std::u16string(text), u"Entry");
}

TEST_F(Upgrades, GetUpgradedPrinterDataProtocol) {
    DWORD size = 0;
    EXPECT_FALSE(GetUpgradedPrinterData(printer, nullptr, nullptr));
    ASSERT_TRUE(GetUpgradedPrinterData(printer, nullptr, &size));
    EXPECT_EQ(size, kPrinterDataSize);
    size = 5;
    EXPECT_FALSE(GetUpgradedPrinterData(printer, nullptr, &size));
    std::vector<BYTE> buffer(kPrinterDataSize + 1);
    size = kPrinterDataSize - 1;
    EXPECT_FALSE(GetUpgradedPrinterData(printer, buffer.data(), &size));
    // Without stored data: the description's block under "DummyName", from an odd address too.
    size = kPrinterDataSize;
    ASSERT_TRUE(GetUpgradedPrinterData(printer, buffer.data() + 1, &size));
    EXPECT_EQ(std::memcmp(buffer.data() + 1, block.get(), kPrinterDataSize), 0);

    // A stored block of the current revision is used as it is, whatever its model code, with
    // the user's own settings laid over it; the printer gets its identity.
    auto stored = std::make_unique<PrinterDataBlock>(*block);
    set(0x1411, nullptr, stored.get(), 4242);
    set(0x1613, nullptr, stored.get(), 1);
    ASSERT_EQ(PrinterData_WriteSized(printer, stored.get(), kPrinterDataSize, kSizedPrinterData), 1);
    BYTE record[kUserSettingBytes];
    UserSetting_Defaults(description, record);
    std::memcpy(record + 74, u"My Dept", 16);
    ASSERT_EQ(UserSetting_Save(printer, description, record, 0), 1);
    auto out = std::make_unique<PrinterDataBlock>();
    ASSERT_EQ(PrinterData_GetUpgraded(printer, out.get(), description), 1);
    EXPECT_EQ(get(0x1411, nullptr, out.get()), 4242u);
    EXPECT_EQ(get(0x1613, nullptr, out.get()), 1u);
    WORD kind = 0;
    INT32 textSize = 0;
    const WCHAR* text = nullptr;
    ASSERT_EQ(DrvDmaGetValue(0x1409, nullptr, out.get(), &kind, &textSize, &text), kDmaOk);
    EXPECT_EQ(std::u16string(text), u"My Dept");
    BYTE id[kPrnIdBytes];
    EXPECT_EQ(PrnId_Read(printer, id), 1);

    // A damaged stored value is treated as absent.
    for (const char16_t* chunk : {u"PrinterData3", u"PrinterData#3"}) DeletePrinterDataW(printer, const_cast<LPWSTR>(chunk));
    ASSERT_EQ(PrinterData_GetUpgraded(printer, out.get(), description), 1);
    EXPECT_EQ(std::memcmp(out.get(), block.get(), kPrinterDataSize), 0);
}

TEST_F(Upgrades, ReadingWithoutTheRightToWriteMakesNoIdentity) {
    ASSERT_EQ(PrinterData_WriteSized(printer, block.get(), kPrinterDataSize, kSizedPrinterData), 1);
    setenv("M714E_ADMIN", "0", 1);
    HANDLE user = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(user, nullptr);
    auto out = std::make_unique<PrinterDataBlock>();
    ASSERT_EQ(PrinterData_GetUpgraded(user, out.get(), description), 1);
    BYTE id[kPrnIdBytes];
    EXPECT_EQ(PrnId_Read(user, id), 0);
    ClosePrinter(user);
    unsetenv("M714E_ADMIN");
}

TEST_F(Upgrades, OldBlocksMoveTheirUserPartIntoTheUsersStoreOnce) {
    auto old = std::make_unique<PrinterDataBlock>(*block);
    set(0x200C, nullptr, old.get(), 16388);
    const WCHAR* name = u"Old User";
    ASSERT_EQ(DrvDmaSetValue(0x141E, nullptr, old.get(), kDmaKindText, 18, &name), kDmaOk);
    ASSERT_EQ(PrinterData_WriteSized(printer, old.get(), kPrinterDataSize, kSizedPrinterData), 1);
    EXPECT_EQ(UserSetting_Exists(printer, description), 0);
    auto out = std::make_unique<PrinterDataBlock>();
    ASSERT_EQ(PrinterData_GetUpgraded(printer, out.get(), description), 1);
    ASSERT_EQ(UserSetting_Exists(printer, description), 1);
    BYTE record[kUserSettingBytes];
    ASSERT_EQ(UserSetting_Load(printer, description, record, 0, 0), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(record + 432)), u"Old User");
}

TEST_F(Upgrades, DeviceModeOfTheJobAndOfThePrinter) {
    EXPECT_EQ(DevQuery_CheckJob(nullptr), 0);
    EXPECT_EQ(DevQuery_CheckJob(defaults.get()), 1);
    auto odd = std::make_unique<DrvDevmode>(*defaults);
    odd->pub.dmDriverExtra = 1000;
    EXPECT_EQ(DevQuery_CheckJob(odd.get()), 0);

    // No device mode stored: the defaults under the printer's name.
    auto dst = std::make_unique<DrvDevmode>();
    int ok = 0;
    WORD sizeWord = 0;
    auto* info = Devmode_ForPrinter(printer, description, dst.get(), &sizeWord, &ok);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(info->pDevMode, reinterpret_cast<LPDEVMODEW>(dst.get()));
    EXPECT_EQ(std::u16string(dst->pub.dmDeviceName), kPrinter);
    Mem_Free(info);
    // The printer's own device mode, kept by the spooler, comes back with its settings.
    auto mine = std::make_unique<DrvDevmode>(*defaults);
    mine->pub.dmCopies = 9;
    auto* current = reinterpret_cast<PRINTER_INFO_2W*>(Printer_GetInfo(printer, 2));
    ASSERT_NE(current, nullptr);
    mine->pub.dmDriverExtra = kDmExtraShort;
    current->pDevMode = reinterpret_cast<LPDEVMODEW>(mine.get());
    ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(current), 0));
    Mem_Free(current);
    info = Devmode_ForPrinter(printer, description, dst.get(), &sizeWord, &ok);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(dst->pub.dmCopies, 9);
    Mem_Free(info);
}

TEST_F(Upgrades, BlockFixesByFormat) {
    const WORD blockRevision = WORD(get(0x200B, nullptr, block.get()));
    // Resetting 0x1407 writes the description's default through its handler; without one the
    // old value stays.
    WORD type1407 = 0;
    INT32 size1407 = 0;
    void* value1407 = nullptr;
    const int found1407 = Setting_GetByHandler(description, 0x1407, &type1407, &size1407, &value1407);
    const UINT64 default1407 = found1407 == 1 ? UINT64(Value_ReadLong(value1407, type1407)) : 5;
    Setting_FreeByHandler(0x1407, value1407, type1407);
    const UINT64 default110A = get(0x110A, nullptr, block.get());
    struct Case {
        WORD format;
        UINT64 old1407;
        UINT64 want1407, want142B, want143A;
        UINT64 old1001, want110A;
    };
    const UINT64 keep = ~0ull;  // the old value, carried over
    const Case cases[] = {
        {20495, 1, 7, 0, keep, 1, 1},
        {20495, 5, default1407, 1, 7, 0, 0},
        {20495, 6, 6, 1, keep, 1, 1},
        {20496, 1, 1, keep, keep, 1, 1},
        {20543, 2, 2, keep, keep, 1, 1},
        {20544, 2, 2, keep, keep, 1, default110A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.old1407);
        auto old = std::make_unique<PrinterDataBlock>(*block);
        set(0x200B, nullptr, old.get(), blockRevision - 1);
        set(0x200C, nullptr, old.get(), c.format);
        set(0x1005, nullptr, old.get(), 0);
        set(0x1407, nullptr, old.get(), c.old1407);
        set(0x1001, nullptr, old.get(), c.old1001);
        set(0x110A, nullptr, old.get(), default110A);
        set(0x143A, nullptr, old.get(), 3);
        set(0x142B, nullptr, old.get(), 0);
        auto out = std::make_unique<PrinterDataBlock>();
        ASSERT_EQ(PrinterData_Upgrade(old.get(), out.get(), description), kUpgradeDone);
        EXPECT_EQ(get(0x1407, nullptr, out.get()), c.want1407);
        EXPECT_EQ(get(0x142B, nullptr, out.get()), c.want142B == keep ? 0u : c.want142B);
        EXPECT_EQ(get(0x143A, nullptr, out.get()), c.want143A == keep ? 3u : c.want143A);
        EXPECT_EQ(get(0x110A, nullptr, out.get()), c.want110A);
    }
}

namespace {

// The printer's stored default device mode, set as the store holds it (as a damaged store
// would), past the spooler's checks on SetPrinterW.
void storeDefaultDevmode(const std::vector<BYTE>& bytes) {
    const std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + std::u16string(kPrinter);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(key);
}

void storeUsersDevmode(const std::vector<BYTE>& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Printers\\DevModePerUser", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, kPrinter, 0, REG_BINARY, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace

// Device modes whose sizes disagree with their bytes, handed to the driver or found in the
// spooler's store: every reader refuses them or falls back to the defaults, and none reads
// past the bytes (each case lies in a buffer of exactly its length, under ASan).
TEST_F(Upgrades, DamagedDeviceModesThroughEveryReader) {
    struct Case {
        const char* what;
        DWORD bytes;
        WORD driverExtra;  // 0: the defaults' own
    };
    const Case cases[] = {
        {"empty", 0, 0},
        {"10 bytes", 10, 0},
        {"70 bytes, dmDriverExtra cut off", 70, 0},
        {"76 bytes, through dmFields", 76, 0},
        {"1547 bytes of the short form", 1547, 0},
        {"1548 bytes claiming dmDriverExtra 0xFFFF", 1548, 0xFFFF},
        {"5432 bytes claiming the spooled form's tail", 5432, kDmExtraSpooled},
    };
    const SHORT defaultCopies = defaults->pub.dmCopies;
    ASSERT_NE(defaultCopies, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> image(kDrvWorkingSize);
        std::memcpy(image.data(), defaults.get(), kDrvWorkingSize);
        if (c.driverExtra) std::memcpy(image.data() + 70, &c.driverExtra, 2);
        const WORD copies = 7;
        std::memcpy(image.data() + 86, &copies, 2);
        image.resize(c.bytes);

        auto out = std::make_unique<DrvDevmode>();
        EXPECT_EQ(Devmode_Upgrade(image.data(), c.bytes, out.get(), kPrinter, description), kUpgradeDefaults);
        EXPECT_EQ(out->pub.dmSize, defaults->pub.dmSize);
        EXPECT_EQ(out->pub.dmDriverExtra, defaults->pub.dmDriverExtra);
        EXPECT_EQ(out->pub.dmCopies, defaultCopies);
        if (c.driverExtra == 0xFFFF) {
            std::vector<BYTE> job(kDrvWorkingSize);
            std::memcpy(job.data(), image.data(), c.bytes);
            EXPECT_EQ(DevQuery_CheckJob(reinterpret_cast<DrvDevmode*>(job.data())), 0);
        }

        // Stored as the printer's device mode: the spooler hands out none, and the driver's
        // reader of it builds the defaults.
        storeDefaultDevmode(image);
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
        EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode, nullptr);
        int ok = 0;
        WORD sizeWord = 0;
        PRINTER_INFO_2W* own = Devmode_ForPrinter(printer, description, out.get(), &sizeWord, &ok);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(out->pub.dmDriverExtra, defaults->pub.dmDriverExtra);
        EXPECT_EQ(out->pub.dmCopies, defaultCopies);
        Mem_Free(own);

        // Stored as the user's device mode too: level 2, which answers the user's own first,
        // and level 9 hand out none, and the driver's reader builds the defaults again.
        storeUsersDevmode(image);
        for (DWORD level : {2u, 9u}) {
            GetPrinterW(printer, level, nullptr, 0, &needed);
            std::vector<BYTE> users(needed);
            ASSERT_TRUE(GetPrinterW(printer, level, users.data(), needed, &needed)) << level;
            EXPECT_EQ(level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(users.data())->pDevMode
                                 : reinterpret_cast<PRINTER_INFO_9W*>(users.data())->pDevMode,
                      nullptr)
                << level;
        }
        own = Devmode_ForPrinter(printer, description, out.get(), &sizeWord, &ok);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(out->pub.dmCopies, defaultCopies);
        Mem_Free(own);
    }
}
