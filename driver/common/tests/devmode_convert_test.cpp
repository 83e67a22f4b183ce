// The spooler's conversion over the M714e printer (sizes, modes and the default with the
// printer's paper) and the sheets' fax recipients saved as the DFAX001 block and loaded back.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devmode_convert.h"
#include "drvmem.h"
#include "drvservices.h"
#include "faxlines.h"
#include "feature_defaults.h"
#include "printer_fixture.h"
#include "priv_blocks.h"

using namespace printer_fixture;

class Convert : public ModelPrinter {};

TEST_F(Convert, SizesAndModes) {
    auto in = std::make_unique<DrvDevmode>();
    auto out = std::make_unique<DrvDevmode>();
    ASSERT_EQ(Devmode_FillDefaults(description, in.get(), nullptr, kPrinter), 1);
    DWORD size = 1000;
    SetLastError(0);
    EXPECT_EQ(Devmode_Convert(kPrinter, description, in.get(), kDrvShortSize, out.get(), &size, kConvertDevmode),
              kConvertTooSmall);
    EXPECT_EQ(size, 1548u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    EXPECT_EQ(Devmode_Convert(kPrinter, description, in.get(), kDrvShortSize, out.get(), nullptr, kConvertDevmode),
              kConvertFailed);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    for (DWORD given : {DWORD(0), DWORD(1548), DWORD(5432)}) {
        size = given;
        EXPECT_EQ(Devmode_Convert(kPrinter, description, in.get(), kDrvShortSize, out.get(), &size, 2), kConvertFailed);
    }
    size = 1548;
    EXPECT_EQ(Devmode_Convert(kPrinter, nullptr, in.get(), kDrvShortSize, out.get(), &size, kConvertDevmode),
              kConvertFailed);
    EXPECT_EQ(Devmode_Convert(kPrinter, description, nullptr, 0, out.get(), &size, kConvertDevmode), kConvertFailed);
    // A current device mode comes through unchanged.
    size = 5432;
    EXPECT_EQ(Devmode_Convert(kPrinter, description, in.get(), kDrvShortSize, out.get(), &size, kConvertDevmode),
              kConvertUnchanged);
    EXPECT_EQ(size, 1548u);
    EXPECT_EQ(std::memcmp(in.get(), out.get(), kDrvShortSize), 0);
}

TEST_F(Convert, DefaultTakesThePrintersPaper) {
    std::vector<BYTE> room(kDrvWorkingSize, 0xCD);
    auto* out = reinterpret_cast<DrvDevmode*>(room.data());
    DWORD size = 1548;
    EXPECT_EQ(Devmode_Convert(kPrinter, description, nullptr, 0, out, &size, kConvertDefault), kConvertDefaults);
    EXPECT_EQ(size, 1548u);
    EXPECT_EQ(out->pub.dmSize, 220);
    EXPECT_EQ(out->pub.dmDriverExtra, 1328);
    // The description's default paper carries the spooler's name of the form with its code.
    FORM_INFO_1W* form = nullptr;
    ASSERT_EQ(Forms_GetByIndex(printer, WORD(out->pub.dmPaperSize), &form), 1);
    EXPECT_EQ(std::u16string(out->pub.dmFormName), std::u16string(form->pName));
    Mem_Free(form);
    EXPECT_EQ(out->pub.dmFields & 0x10000u, 0x10000u);
    for (size_t i = kDrvShortSize; i < room.size(); ++i) ASSERT_EQ(room[i], 0xCD) << i;  // only the short form
    // A printer that does not open: the defaults are written but the answer is a failure.
    EXPECT_EQ(Devmode_Convert(u"No Such Printer", description, nullptr, 0, out, &size, kConvertDefault), kConvertFailed);
    EXPECT_EQ(out->pub.dmSize, 220);
}

namespace {

struct Recipients {
    DirectFaxInfo fax{};
    Recipients() { fax.recipients = UiList_Create(); }
    ~Recipients() {
        UiListNode* cursor = nullptr;
        for (void* d = UiList_First(fax.recipients, &cursor); d; d = UiList_Next(cursor, &cursor)) Mem_Free(d);
        UiList_Destroy(&fax.recipients);
    }
    // Pushes a record whose number is `number`: the list is then walked newest first.
    void push(const char16_t* number) {
        auto* r = static_cast<FaxAddressRecord*>(Mem_Alloc(sizeof(FaxAddressRecord)));
        std::memcpy(r->number, number, std::char_traits<char16_t>::length(number) * 2);
        ASSERT_EQ(UiList_Push(fax.recipients, 0, 0, r), 1);
    }
    std::u16string order() {
        std::u16string s;
        UiListNode* cursor = nullptr;
        for (void* d = UiList_First(fax.recipients, &cursor); d; d = UiList_Next(cursor, &cursor))
            s += static_cast<FaxAddressRecord*>(d)->number;
        return s;
    }
};

std::u16string blockOrder(const BYTE* block, WORD n) {
    std::u16string s;
    for (WORD k = 0; k < n; ++k) s += reinterpret_cast<const FaxAddressRecord*>(block + 1442 + 742 * k)->number;
    return s;
}

}  // namespace

TEST_F(Convert, FaxListSavedReversedAndLoadedInOrder) {
    Recipients sheet;
    for (const char16_t* n : {u"C", u"B", u"A"}) sheet.push(n);
    ASSERT_EQ(sheet.order(), u"ABC");
    std::memcpy(sheet.fax.firstText, u"Subject", 16);
    std::memcpy(sheet.fax.secondText, u"Second text", 24);

    BYTE* block = nullptr;
    WORD length = 0;
    ASSERT_EQ(FaxList_ToBlock(3, &sheet.fax, &block, &length), 1);
    EXPECT_EQ(length, 1442 + 3 * 742);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block)), u"DFAX001");
    EXPECT_EQ(DfaxBlock_Count(block), 3);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block + 18)), u"Subject");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block + 100)), u"Second text");
    EXPECT_EQ(blockOrder(block, 3), u"CBA");
    Mem_Free(block);
    EXPECT_EQ(FaxList_ToBlock(4, &sheet.fax, &block, &length), 0);  // the list holds three

    auto ndev = std::make_unique<DrvDevmode>();
    ASSERT_EQ(Ndev_LoadDefaults(printer, ndev->ndev), 1);
    const BYTE tmb[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(Devmode_SaveWithUi(printer, description, nullptr, kStorePrinterData, &sheet.fax, ndev->ndev, tmb, 8), 1);

    Recipients loaded;
    std::vector<BYTE> ndevBack(kDrvNdevSize);
    void* tmbBack = nullptr;
    DWORD tmbSize = 0;
    ASSERT_EQ(Devmode_LoadWithUi(printer, description, nullptr, kStorePrinterData, &loaded.fax, ndevBack.data(),
                                 &tmbBack, &tmbSize),
              1);
    EXPECT_EQ(loaded.order(), u"ABC");
    EXPECT_EQ(std::u16string(loaded.fax.firstText), u"Subject");
    EXPECT_EQ(std::u16string(loaded.fax.secondText), u"Second text");
    EXPECT_EQ(std::memcmp(ndevBack.data(), ndev->ndev, kDrvNdevSize), 0);
    EXPECT_EQ(tmbSize, 8u);
    Mem_Free(tmbBack);

    // Neither printer nor path, or no NdevData: nothing is done.
    EXPECT_EQ(Devmode_SaveWithUi(nullptr, description, nullptr, kStorePrinterData, &sheet.fax, ndev->ndev, tmb, 8), 0);
    EXPECT_EQ(Devmode_LoadWithUi(printer, description, nullptr, kStorePrinterData, &loaded.fax, nullptr, nullptr,
                                 nullptr),
              0);
}

TEST_F(Convert, FaxListLimits) {
    Recipients sheet;
    BYTE* block = nullptr;
    WORD length = 0;
    ASSERT_EQ(FaxList_ToBlock(0, &sheet.fax, &block, &length), 1);
    EXPECT_EQ(length, 1442);
    EXPECT_EQ(DfaxBlock_Count(block), 0);
    EXPECT_EQ(Mem_GetSize(block), 1442u);
    Mem_Free(block);

    for (int i = 0; i < 87; ++i) sheet.push(u"5550100");
    ASSERT_EQ(FaxList_ToBlock(86, &sheet.fax, &block, &length), 1);
    EXPECT_EQ(length, 65254);
    Mem_Free(block);
    EXPECT_EQ(FaxList_ToBlock(87, &sheet.fax, &block, &length), 0);
    EXPECT_EQ(block, nullptr);
    auto ndev = std::make_unique<DrvDevmode>();
    const BYTE tmb[4] = {};
    EXPECT_EQ(Devmode_SaveWithUi(printer, description, nullptr, kStorePrinterData, &sheet.fax, ndev->ndev, tmb, 4), 0);

    // A block claiming three recipients that holds two: the two pushed stay, the load fails.
    Recipients partial;
    for (const char16_t* n : {u"Y", u"X"}) partial.push(n);
    ASSERT_EQ(FaxList_ToBlock(2, &partial.fax, &block, &length), 1);
    const WORD claimed = 3;
    std::memcpy(block + 16, &claimed, 2);
    Recipients into;
    EXPECT_EQ(FaxList_FromBlock(block, &into.fax), 0);
    EXPECT_EQ(into.order(), u"XY");
    Mem_Free(block);
}
