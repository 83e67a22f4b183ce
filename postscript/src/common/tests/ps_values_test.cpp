// The per-printer values over a spooler printer of the M714e's PPD: defaults by source, buffer
// sizes, per-user subkeys, ports, the disabled-features bit, the job account record and the
// coding of stored passcodes, and the clean-up of stale per-user entries.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ps_core_fixture.h"
#include "ps_pdvalue.h"

namespace {

using pstest::DriverFiles;
using WString = std::basic_string<WCHAR>;

TEST_F(DriverFiles, DefaultsBySourceAndBufferSizes) {
    PrinterDataValue values(printer);
    DWORD owner = 0;
    EXPECT_TRUE(values.GetDword(WTEXT("OEMSpecifyJobOwner"), &owner, kPdPrinter));
    EXPECT_EQ(owner, 7u);
    owner = 0;
    EXPECT_TRUE(values.GetDword(WTEXT("OEMSpecifyJobOwner"), &owner, kPdUser));
    EXPECT_EQ(owner, 7u);
    EXPECT_EQ(values.GetSpecifyJobOwner(kPdPrinter), 7u);
    WCHAR name[32] = {};
    EXPECT_FALSE(values.GetText(WTEXT("OEMJobOwnerName"), name, 20, kPdPrinter)) << "UnknownUser needs 24 bytes";
    EXPECT_TRUE(values.GetText(WTEXT("OEMJobOwnerName"), name, 24, kPdPrinter));
    EXPECT_EQ(WString(name), WTEXT("UnknownUser"));
    // A stored value of another type reads as the default.
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("OEMSpecifyJobOwner")), REG_SZ,
                              reinterpret_cast<BYTE*>(const_cast<WCHAR*>(WTEXT("3"))), 4),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(values.GetSpecifyJobOwner(kPdPrinter), 7u);
    EXPECT_TRUE(values.SetDword(WTEXT("OEMDisablePSFeatures"), 0x80000000u, kPdPrinter));
    EXPECT_TRUE(values.IsPSFeaturesDisabled(0));
    EXPECT_TRUE(values.IsPSFeaturesDisabled(1));
}

TEST_F(DriverFiles, PerUserSubkeysAndTheStaleEntryCleanUp) {
    GUID id{};
    ASSERT_TRUE(EnsurePrinterId(printer, &id));
    PrinterDataValue values(printer);
    ASSERT_TRUE(values.SetDword(WTEXT("Sub\\Name"), 5, kPdUser));
    WCHAR root[MAX_PATH] = {}, idText[64] = {};
    ASSERT_TRUE(UserEntriesKey(root, MAX_PATH));
    ASSERT_TRUE(values.GetText(WTEXT("OEMPrinterID"), idText, sizeof idText, kPdPrinter));
    const WString entry = WString(root) + WTEXT("\\") + idText;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (entry + WTEXT("\\Sub")).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD v = 0, type = 0, size = sizeof v;
    EXPECT_EQ(RegQueryValueExW(key, WTEXT("Name"), nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 5u);
    RegCloseKey(key);

    // Entries of a removed local printer go; a connection's stays; the live printer's stays.
    auto makeEntry = [&](const WCHAR* name, DWORD attributes) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (WString(root) + WTEXT("\\") + name).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(k, nullptr, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&attributes), sizeof attributes),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    };
    makeEntry(WTEXT("00000000-1111-4222-8333-444444444444"), PRINTER_ATTRIBUTE_LOCAL);
    makeEntry(WTEXT("00000000-1111-4222-8333-555555555555"), PRINTER_ATTRIBUTE_NETWORK);
    ASSERT_TRUE(DeleteUserEntry(nullptr));
    auto exists = [&](const WString& path) {
        HKEY k = nullptr;
        const bool there = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS;
        if (k) RegCloseKey(k);
        return there;
    };
    EXPECT_FALSE(exists(WString(root) + WTEXT("\\00000000-1111-4222-8333-444444444444")));
    EXPECT_TRUE(exists(WString(root) + WTEXT("\\00000000-1111-4222-8333-555555555555")));
    EXPECT_TRUE(exists(entry));
    ASSERT_TRUE(DeleteUserEntry(printer));
    EXPECT_FALSE(exists(entry));
}

TEST_F(DriverFiles, PortsAndTheirProtocol) {
    struct Port {
        const WCHAR* name;
        BOOL network;
    };
    for (const Port& p : {Port{WTEXT("IP_10.0.0.5"), TRUE}, Port{WTEXT("USB001"), FALSE}, Port{WTEXT("USB1"), TRUE},
                          Port{WTEXT("\\\\server\\queue"), FALSE}, Port{WTEXT("LPT1:"), FALSE}, Port{WTEXT("LPT:"), TRUE}})
        EXPECT_EQ(IsNetworkPort(p.name), p.network) << std::string(p.name, p.name + wcslen(p.name));
    EXPECT_TRUE(RecordCheckedPort(printer, WTEXT("NE01")));
    EXPECT_FALSE(RecordCheckedPort(printer, WTEXT("ne01")));
    EXPECT_TRUE(RecordCheckedPort(printer, WTEXT("USB001")));
}

TEST_F(DriverFiles, JobAccountRecordAndCodedPasscodes) {
    // Everything logged: no passcode may show in the log.
    CoreTerminate();
    pstest::setDriverDword(WTEXT("DebugLevel"), 1);
    ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr)));
    // A user id of 40 characters keeps its first 32.
    const std::basic_string<WCHAR> forty(40, WCHAR('u'));
    std::basic_string<WCHAR> multi = WString(WTEXT("UserId=")) + forty;
    multi.push_back(0);
    multi += WTEXT("AccountId=acc");
    multi.push_back(0);
    multi.push_back(0);
    JobAccountInfo record{};
    ParseJobAccountInfo(reinterpret_cast<const BYTE*>(multi.data()), DWORD(multi.size() * sizeof(WCHAR)), &record, FALSE);
    EXPECT_EQ(WString(record.userId), forty.substr(0, 32));
    EXPECT_EQ(WString(record.accountId), WTEXT("acc"));

    WCHAR coded[128] = {}, back[64] = {};
    ASSERT_TRUE(EncodeStoredText(WTEXT(""), coded, 128));
    EXPECT_EQ(WString(coded), WTEXT(""));
    ASSERT_TRUE(EncodeStoredText(WTEXT("4711pass"), coded, 128));
    EXPECT_EQ(WString(coded).find(WTEXT("4711")), WString::npos);
    ASSERT_TRUE(DecodeStoredText(coded, back, 64));
    EXPECT_EQ(WString(back), WTEXT("4711pass"));

    // Stored through the accessor with the model's coding bit, the passcode is not in the data.
    PrinterDataValue values(printer);
    ASSERT_TRUE(values.SetCapabilityBits(kCapCodedPasscodes));
    ASSERT_TRUE(values.SetSecret(WTEXT("OEMSecurePrintPIN"), WTEXT("9876"), kPdPrinter));
    WCHAR raw[128] = {};
    ASSERT_TRUE(values.GetText(WTEXT("OEMSecurePrintPIN"), raw, sizeof raw, kPdPrinter));
    EXPECT_NE(WString(raw), WTEXT("9876"));
    WCHAR pin[32] = {};
    ASSERT_TRUE(values.GetSecret(WTEXT("OEMSecurePrintPIN"), pin, sizeof pin, kPdPrinter));
    EXPECT_EQ(WString(pin), WTEXT("9876"));
    WCHAR small[3] = {};
    EXPECT_FALSE(values.GetSecret(WTEXT("OEMSecurePrintPIN"), small, sizeof small, kPdPrinter));
    const std::string log = pstest::readLog();
    EXPECT_EQ(log.find("9876"), std::string::npos) << log;
    EXPECT_EQ(log.find("4711"), std::string::npos) << log;
}

}  // namespace
