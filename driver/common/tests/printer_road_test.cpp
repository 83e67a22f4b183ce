// The driver's own steps on the road an application's job takes over an installed M714e
// printer, which only the driver's code can check: the description read through the printer,
// the printer's data stored apart from the user's settings, an application's device mode taken
// into the driver's and checked against the description's rules, another driver's device mode
// merged and converted for the spooler, and the paper list against the spooler's forms.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devmode_convert.h"
#include "devmode_merge.h"
#include "devmode_upgrade.h"
#include "devmode_validation.h"
#include "dmatable.h"
#include "drvmem.h"
#include "drvservices.h"
#include "feature_defaults.h"
#include "paper_list.h"
#include "printer_fixture.h"
#include "printer_store.h"

using namespace printer_fixture;

namespace {

constexpr WORD kTray2 = 0x1001, kUserText = 0x1409, kResolutionX = 20, kResolutionY = 21;
constexpr WORD kPaperRecords = 10;  // the description's record kind of papers

UINT64 number(WORD id, PrinterDataBlock* block) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    return DrvDmaGetValue(id, nullptr, block, &kind, &size, &value) == kDmaOk ? value : ~UINT64(0);
}

std::u16string text(WORD id, PrinterDataBlock* block) {
    WORD kind = 0;
    INT32 size = 0;
    const WCHAR* value = nullptr;
    return DrvDmaGetValue(id, nullptr, block, &kind, &size, &value) == kDmaOk && value ? value : u"(unreadable)";
}

}  // namespace

class PrinterRoad : public ModelPrinter {};

TEST_F(PrinterRoad, TheDescriptionOpensThroughThePrinter) {
    int err = 0;
    WCHAR* model = Ddd_GetHeaderName(description, &err);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(std::u16string(model), u"Corvane M714e PCL XL");
    GlobalFree(model);
    EXPECT_EQ(Ddd_CurrentFormatVersion(), 5632);
}

// A printer-wide setting (Tray 2 installed) goes to the printer's data with the user fields at
// their defaults, a user's text setting to the user's own store, and both come back in the
// next block GetUpgradedPrinterData gives.
TEST_F(PrinterRoad, ThePrintersDataKeepsTheUsersSettingsApart) {
    auto block = std::make_unique<PrinterDataBlock>();
    DWORD size = 0;
    ASSERT_TRUE(GetUpgradedPrinterData(printer, nullptr, &size));
    ASSERT_EQ(size, kPrinterDataSize);
    ASSERT_TRUE(GetUpgradedPrinterData(printer, reinterpret_cast<BYTE*>(block.get()), &size));
    const DWORD installed = 1;
    const char16_t* userText = u"Accounts";
    ASSERT_EQ(DrvDmaSetValue(kTray2, nullptr, block.get(), kDmaKindBit, 4, &installed), kDmaOk);
    ASSERT_EQ(DrvDmaSetValue(kUserText, nullptr, block.get(), kDmaKindText,
                             INT32((std::char_traits<char16_t>::length(userText) + 1) * 2), &userText),
              kDmaOk);
    BYTE record[kUserSettingBytes];
    ASSERT_TRUE(Printer_UpdateSettings(printer, block.get(), description, 1));
    ASSERT_TRUE(UserSetting_FromPrinterData(description, block.get(), record));
    ASSERT_TRUE(UserSetting_Save(printer, description, record, 0));

    auto stored = std::make_unique<PrinterDataBlock>();
    DWORD storedSize = kPrinterDataSize;
    ASSERT_TRUE(PrinterData_GetSized(printer, kSizedPrinterData, stored.get(), &storedSize));
    EXPECT_EQ(text(kUserText, stored.get()), u"") << "the user's setting was stored with the printer's";

    auto back = std::make_unique<PrinterDataBlock>();
    size = kPrinterDataSize;
    ASSERT_TRUE(GetUpgradedPrinterData(printer, reinterpret_cast<BYTE*>(back.get()), &size));
    EXPECT_EQ(number(kTray2, back.get()), installed);
    EXPECT_EQ(text(kUserText, back.get()), userText);
}

// The printer's own device mode in current form, with an application's two copies, is taken
// into the driver's working form whole, passes the job check, and at the user's 600 dpi is one
// the description's rules accept without a change.
TEST_F(PrinterRoad, AnApplicationsDeviceModeIsTakenForTheJobUnchanged) {
    auto own = std::make_unique<DrvDevmode>();
    int made = 0;
    WORD sizeWord = 0;
    PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, own.get(), &sizeWord, &made);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(made, 1);
    Mem_Free(info);
    std::vector<BYTE> app(kDrvShortSize);
    std::memcpy(app.data(), own.get(), app.size());
    auto* pub = reinterpret_cast<DrvPublicMode*>(app.data());
    pub->dmCopies = 2;
    pub->dmFields |= kDmCopies;
    auto job = std::make_unique<DrvDevmode>();
    ASSERT_EQ(Devmode_Upgrade(app.data(), DWORD(app.size()), job.get(), kPrinter, description), kUpgradeCopied);
    EXPECT_EQ(DevQuery_CheckJob(job.get()), 1);
    EXPECT_EQ(job->pub.dmCopies, 2);

    const SHORT dpi = 600;
    ASSERT_EQ(DrvDmaSetValue(kResolutionX, job.get(), nullptr, kDmaKindShort, 2, &dpi), kDmaOk);
    ASSERT_EQ(DrvDmaSetValue(kResolutionY, job.get(), nullptr, kDmaKindShort, 2, &dpi), kDmaOk);
    auto block = std::make_unique<PrinterDataBlock>();
    ASSERT_EQ(PrinterData_GetUpgraded(printer, block.get(), description), 1);
    const DWORD units[2] = {0, 0};  // millimetres
    WCHAR* notice = nullptr;
    EXPECT_EQ(Constraint_Run(1, nullptr, printer, description, job.get(), nullptr, block.get(), 712, units, &notice), 3)
        << (notice ? std::string(notice, notice + std::char_traits<char16_t>::length(notice)) : std::string());
    Mem_Free(notice);
}

// Another driver's device mode (A4, two copies, duplex on the long edge) merged into this
// driver's defaults under the validity request and converted for the spooler keeps all three.
TEST_F(PrinterRoad, AnotherDriversDeviceModeIsMergedAndConverted) {
    DrvPublicMode foreign{};
    const std::u16string otherDriver = u"Other Vendor Laser";
    std::memcpy(foreign.dmDeviceName, otherDriver.c_str(), otherDriver.size() * sizeof(char16_t));
    foreign.dmSpecVersion = 0x401;
    foreign.dmSize = WORD(sizeof foreign);
    foreign.dmFields = kDmPaperSize | kDmCopies | kDmDuplex;
    foreign.dmPaperSize = 9;  // the system's A4
    foreign.dmCopies = 2;
    foreign.dmDuplex = 2;
    auto block = std::make_unique<PrinterDataBlock>();
    ASSERT_EQ(PrinterData_GetUpgraded(printer, block.get(), description), 1);
    auto merged = std::make_unique<DrvDevmode>();
    ASSERT_EQ(Devmode_FillDefaults(description, merged.get(), nullptr, kPrinter), 1);
    ASSERT_EQ(Devmode_MergeWithRules(description, merged.get(), &foreign, sizeof foreign, block.get(), printer,
                                     kReqValid),
              1);
    EXPECT_EQ(Devmode_IsOwn(description, merged.get(), block.get()), 1);
    auto spooler = std::make_unique<DrvDevmode>();
    DWORD size = DWORD(kDrvShortSize);
    ASSERT_EQ(Devmode_Convert(kPrinter, description, merged.get(), DWORD(kDrvShortSize), spooler.get(), &size,
                              kConvertDevmode),
              kConvertUnchanged);
    EXPECT_EQ(size, 1548u);
    EXPECT_EQ(spooler->pub.dmPaperSize, 9);
    EXPECT_EQ(std::u16string(spooler->pub.dmFormName), u"A4");
    EXPECT_EQ(spooler->pub.dmCopies, 2);
    EXPECT_EQ(spooler->pub.dmDuplex, 2);
}

// The paper list from the description's papers and the spooler's forms: under the merge
// profile the list is the description's own ten papers, each the spooler's built-in form.
TEST_F(PrinterRoad, ThePaperListStandsBesideTheSpoolersForms) {
    auto block = std::make_unique<PrinterDataBlock>();
    ASSERT_EQ(PrinterData_GetUpgraded(printer, block.get(), description), 1);
    ASSERT_EQ(PaperList_Load(printer, description, block.get()), 1);
    FORM_INFO_1W* forms = nullptr;
    DWORD needed = 0, formCount = 0;
    ASSERT_EQ(Forms_Enum(printer, &forms, &needed, &formCount), 1);
    Mem_Free(forms);
    EXPECT_EQ(formCount, 118u);
    EXPECT_EQ(Ddd_GetCount(description->main, kPaperRecords), 10);
    EXPECT_FALSE(PaperList_Has(description));
    WCHAR* form = nullptr;
    ASSERT_EQ(Forms_GetName(printer, 1, &form), 1);
    EXPECT_EQ(std::u16string(form), u"Letter");
    Mem_Free(form);
}

