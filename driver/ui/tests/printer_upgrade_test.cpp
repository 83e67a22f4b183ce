// The printer upgrade over the M714e printer of the simulated spooler: the level and argument
// checks before any printer is opened, the printer ID kept or made, the description's forms the
// spooler lost added again, the job-owner tool's support value by the description's capability,
// and a support value that cannot be written failing the upgrade before the font substitution
// default is stored.
#include "devopts_fixture.h"

#include <winddiui.h>

#include <array>
#include <set>
#include <string>

#include "printer_store.h"
#include "printer_upgrade.h"
#include "spool_testing.h"

using namespace devopts_fixture;

namespace {

constexpr const char16_t* kSupportValue = u"SupportJobOwnerTool";

class PrinterUpgrade : public SheetOverPrinter {
protected:
    void TearDown() override {
        plat::spooler::refuseDataValue(nullptr);
        if (model) Ddd_Close(model);
        SheetOverPrinter::TearDown();
    }
    BOOL upgrade(DWORD level = 1) {
        DRIVER_UPGRADE_INFO_1 info{const_cast<LPWSTR>(printer_fixture::kPrinter), nullptr};
        return Printer_Upgrade(level, reinterpret_cast<LPBYTE>(&info));
    }
    // The printer's value of the name, or -1 when it has none.
    LONG64 dataValue(const char16_t* name) {
        DWORD type = 0, value = 0, needed = 0;
        const DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&value),
                                         sizeof value, &needed);
        return rc == ERROR_SUCCESS && type == REG_DWORD ? LONG64(value) : -1;
    }
    void setValue(const char16_t* name, DWORD value) {
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                                  sizeof value),
                  DWORD(ERROR_SUCCESS));
    }
    std::set<std::u16string> printerForms() {
        DWORD needed = 0, count = 0;
        (void)EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed);
        std::set<std::u16string> names;
        if (!needed || !EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count)) return names;
        const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
            if (forms[i].Flags == FORM_PRINTER) names.insert(forms[i].pName);
        return names;
    }
    // The M714e without the job-owner tool's capability (bit 43).
    DddHandle* withoutOwnerTool() {
        namespace fs = std::filesystem;
        fs::copy_file(M714E_NO_OWNER_TOOL_MODEL, model_fixture::hostDriverDir() / "M714ENOOWNER.DDD",
                      fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((std::u16string(model_fixture::kDriverDir) + u"M714ENOOWNER.DDD").c_str());
        return model;
    }
    DddHandle* model = nullptr;
};

TEST_F(PrinterUpgrade, ABadLevelOrNoInfoOpensNothing) {
    for (DWORD level : {0u, 2u, 3u}) {
        const unsigned long opens = plat::spooler::openPrinterCalls();
        SetLastError(0);
        EXPECT_FALSE(upgrade(level)) << level;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(plat::spooler::openPrinterCalls(), opens) << "level " << level << " opened a printer";
    }
    const unsigned long opens = plat::spooler::openPrinterCalls();
    SetLastError(0);
    EXPECT_FALSE(Printer_Upgrade(1, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(plat::spooler::openPrinterCalls(), opens);
    DRIVER_UPGRADE_INFO_1 unknown{const_cast<LPWSTR>(u"No Such Printer"), nullptr};
    SetLastError(0);
    EXPECT_FALSE(Printer_Upgrade(1, reinterpret_cast<LPBYTE>(&unknown)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(PrinterUpgrade, ThePrinterIdIsKeptOrMade) {
    std::array<BYTE, kPrnIdBytes> before{}, after{};
    ASSERT_EQ(PrnId_Create(printer, before.data()), 1);
    ASSERT_EQ(PrnId_Write(printer, before.data()), 1);
    ASSERT_EQ(PrnId_Read(printer, before.data()), 1);
    ASSERT_TRUE(upgrade());
    ASSERT_EQ(PrnId_Read(printer, after.data()), 1);
    EXPECT_EQ(after, before) << "an existing ID is kept";

    ASSERT_EQ(DeletePrinterDataW(printer, const_cast<LPWSTR>(u"PRNID")), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(PrnId_Read(printer, after.data()), 0);
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(PrnId_Read(printer, after.data()), 1) << "a missing ID is made";
}

TEST_F(PrinterUpgrade, TheDescriptionsFormsTheSpoolerLostAreThereAgain) {
    ASSERT_TRUE(upgrade());
    const std::set<std::u16string> forms = printerForms();
    ASSERT_FALSE(forms.empty());
    for (const std::u16string& name : forms) ASSERT_TRUE(DeleteFormW(printer, const_cast<LPWSTR>(name.c_str())));
    ASSERT_TRUE(printerForms().empty());
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(printerForms(), forms);
}

TEST_F(PrinterUpgrade, TheOwnerToolsSupportFollowsTheCapability) {
    setValue(kSupportValue, 7);
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(dataValue(kSupportValue), 1) << "the M714e has the capability";
    ASSERT_NE(withoutOwnerTool(), nullptr);
    EXPECT_EQ(JobOwnerTool_UpdateSupport(printer, model, 1), 1);
    EXPECT_EQ(dataValue(kSupportValue), 0);
    // Without the full flag only the font substitution default is made.
    setValue(kSupportValue, 7);
    EXPECT_EQ(JobOwnerTool_UpdateSupport(printer, description, 0), 1);
    EXPECT_EQ(dataValue(kSupportValue), 7);
    EXPECT_EQ(JobOwnerTool_UpdateSupport(nullptr, description, 1), 0);
    EXPECT_EQ(JobOwnerTool_UpdateSupport(printer, nullptr, 1), 0);
}

TEST_F(PrinterUpgrade, ASupportValueThatCannotBeWrittenFailsBeforeTheFontDefault) {
    ASSERT_EQ(PrinterData_DeleteSized(printer, kSizedFontSub), 1);
    ASSERT_EQ(FontSub_Load(printer), nullptr) << "no font substitution list to start with";
    plat::spooler::refuseDataValue(kSupportValue);
    EXPECT_FALSE(upgrade());
    WCHAR* list = FontSub_Load(printer);
    EXPECT_EQ(list, nullptr) << "the font substitution default is not stored";
    Mem_Free(list);
    plat::spooler::refuseDataValue(nullptr);
    EXPECT_TRUE(upgrade());
    list = FontSub_Load(printer);
    EXPECT_NE(list, nullptr) << "and is once the value can be written";
    Mem_Free(list);
}

}  // namespace
