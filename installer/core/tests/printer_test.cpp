// Printer over the spooler: name forms that answer failure instead of throwing, handles that a
// hold keeps open, level 5 made from level 2, printer data with and without a CRC, the driver's
// model facts, the print processor and republishing.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Printer.h"
#include "RegistryKey.h"
#include "SetupSettings.h"
#include "printer_test_helpers.h"
#include "setupcore_test_helpers.h"
#include "spool_testing.h"

using namespace setupcore_test;

namespace {

const WCHAR kQueue[] = WTEXT("Setup Queue");
const WCHAR kMissing[] = WTEXT("No Such Queue");

DWORD rawSet(HANDLE h, const WCHAR* value, DWORD type, const void* data, DWORD size) {
    return SetPrinterDataW(h, const_cast<LPWSTR>(value), type, static_cast<LPBYTE>(const_cast<void*>(data)), size);
}

DWORD rawSetText(HANDLE h, const WCHAR* value, const WString& text) {
    return rawSet(h, value, REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(WCHAR)));
}

// Makes this process's spooler refuse a record level for the length of a scope.
class RefusedLevel {
public:
    explicit RefusedLevel(DWORD level) { plat::spooler::refuseInfoLevel(level); }
    ~RefusedLevel() { plat::spooler::refuseInfoLevel(0); }
};

TEST(PrinterNameForms, AnswerFailureWhenTheQueueDoesNotOpen) {
    const BYTE bytes[] = {1, 2, 3};
    struct Case {
        const char* operation;
        std::function<bool(Printer&)> failed;
    };
    const Case cases[] = {
        {"GetPrinterInfo", [](Printer& p) { return p.GetPrinterInfo(kMissing, 2) == nullptr; }},
        {"SetPrinterInfo", [](Printer& p) { return !p.SetPrinterInfo(kMissing, 2, nullptr, 0); }},
        {"IsRemotePrinterConnection", [](Printer& p) { return !p.IsRemotePrinterConnection(kMissing); }},
        {"IsLocallyInstalledPrinter", [](Printer& p) { return !p.IsLocallyInstalledPrinter(kMissing); }},
        {"RepublishInformation", [](Printer& p) { return !p.RepublishInformation(kMissing); }},
        {"GetPrinterDataExW", [](Printer& p) { return p.GetPrinterDataExW(kMissing, Printer::kDriverDataKey, WTEXT("v")) == nullptr; }},
        {"GetPrinterDataW", [](Printer& p) { return p.GetPrinterDataW(kMissing, WTEXT("v")) == nullptr; }},
        {"SetPrinterDataExW", [&](Printer& p) { return !p.SetPrinterDataExW(kMissing, WTEXT("DsDriver"), WTEXT("v"), REG_BINARY, bytes, 3); }},
        {"SetPrinterDataW", [&](Printer& p) { return !p.SetPrinterDataW(kMissing, WTEXT("v"), REG_BINARY, bytes, 3); }},
        {"DeletePrinterDataW", [](Printer& p) { return !p.DeletePrinterDataW(kMissing, WTEXT("v")); }},
        {"SetCrc32PrinterData", [&](Printer& p) { return !p.SetCrc32PrinterData(kMissing, WTEXT("v"), REG_BINARY, bytes, 3); }},
        {"GetCrc32PrinterData", [](Printer& p) { return p.GetCrc32PrinterData(kMissing, WTEXT("v")) == nullptr; }},
        {"GetPrintProcessorName", [](Printer& p) { CXString s(WTEXT("x")); return !p.GetPrintProcessorName(kMissing, s) && s.IsEmpty(); }},
        {"SetPrintProcessorName", [](Printer& p) { return !p.SetPrintProcessorName(kMissing, WTEXT("winprint")); }},
    };
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    for (const Case& c : cases) {
        Printer printer(kQueue, false);
        bool failed = false;
        EXPECT_EQ(thrownCode([&] { failed = c.failed(printer); }), "") << c.operation;
        EXPECT_TRUE(failed) << c.operation;
        // The object's own queue is untouched by the temporary one.
        EXPECT_TRUE(printer.IsValidHandle()) << c.operation;
    }
    EXPECT_EQ(thrownCode([] { Printer p(kMissing, false); }), "013:000");
    EXPECT_EQ(thrownCode([] { Printer p(kMissing, true); }), "013:000");
    EXPECT_EQ(thrownCode([] { Printer().CreateGreatestAccessHandleAllowed(kMissing); }), "013:000");
}

TEST(PrinterNameForms, ReadAndWriteThroughATemporaryQueue) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    Printer printer;
    const BYTE bytes[] = {7, 8, 9};
    ASSERT_TRUE(printer.SetPrinterDataW(kQueue, WTEXT("Value"), REG_BINARY, bytes, 3));
    const BYTE* read = printer.GetPrinterDataW(kQueue, WTEXT("Value"));
    ASSERT_NE(read, nullptr);
    // What the temporary read is kept by this object.
    EXPECT_EQ(printer.GetPrinterDataSize(), 3u);
    EXPECT_EQ(read[2], 9);
    EXPECT_FALSE(printer.IsValidHandle());
    CXString processor;
    EXPECT_TRUE(printer.GetPrintProcessorName(kQueue, processor));
    EXPECT_EQ(text(processor), WString(WTEXT("winprint")));
}

TEST(PrinterHandles, AnAttachedHandleOutlivesTheObject) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    {
        Printer printer(queue.handle());
        EXPECT_EQ(printer.GetPrinterHandle(false), queue.handle());
        printer.ClosePrinterHandle();
        EXPECT_EQ(printer.GetPrinterHandle(false), queue.handle());
    }
    EXPECT_TRUE(handleIsOpen(queue.handle()));
}

TEST(PrinterHandles, AHeldHandleIsNeitherClosedNorReplaced) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    Printer printer(kQueue, false);
    const HANDLE held = printer.GetPrinterHandle(true);
    ASSERT_TRUE(Printer::IsValidHandle(held));
    printer.ClosePrinterHandle();
    EXPECT_TRUE(handleIsOpen(held));
    EXPECT_EQ(thrownCode([&] { printer.SetPrinterHandle(queue.handle(), 0); }), "013:000");
    EXPECT_EQ(printer.GetPrinterHandle(false), held);
    EXPECT_EQ(thrownCode([&] { printer.CreateHandle(kQueue); }), "013:000");
    EXPECT_EQ(printer.GetPrinterHandle(false), held);
    // Once the hold is given back the object closes its handle again.
    printer.ReleasePrinterHandle();
    printer.ClosePrinterHandle();
    EXPECT_FALSE(handleIsOpen(held));
    EXPECT_EQ(printer.GetPrinterHandle(false), INVALID_HANDLE_VALUE);
}

TEST(PrinterHandles, ASecondHandleOfTheOwnOneIsTheCallers) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    Printer printer(kQueue, false);
    const HANDLE own = printer.GetPrinterHandle(false);
    const HANDLE second = printer.CreateAllAccessHandle();
    ASSERT_TRUE(Printer::IsValidHandle(second));
    EXPECT_NE(second, own);
    EXPECT_EQ(printer.GetPrinterHandle(false), own);
    // The second handle has all access: it may write what the own one may not.
    const BYTE bytes[] = {1};
    EXPECT_FALSE(printer.SetPrinterDataW(own, WTEXT("Value"), REG_BINARY, bytes, 1));
    EXPECT_TRUE(printer.SetPrinterDataW(second, WTEXT("Value"), REG_BINARY, bytes, 1));
    EXPECT_TRUE(handleIsOpen(second));
    EXPECT_TRUE(ClosePrinter(second));
}

TEST(PrinterHandles, ASecondHandleOfAnotherOneReplacesTheOwn) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    Printer printer(kQueue, false);
    const HANDLE before = printer.GetPrinterHandle(false);
    const HANDLE opened = printer.CreateHandle(queue.handle());
    EXPECT_EQ(printer.GetPrinterHandle(false), opened);
    EXPECT_FALSE(handleIsOpen(before));
    EXPECT_TRUE(handleIsOpen(queue.handle()));
}

TEST(PrinterInfo, LevelFiveIsMadeFromLevelTwoWhereTheSpoolerLacksIt) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    Printer printer(kQueue, false);
    const RefusedLevel refused(5);
    const auto* five = reinterpret_cast<const PRINTER_INFO_5W*>(printer.GetPrinterInfo(5));
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(printer.GetPrinterInfoLevel(), 5u);
    EXPECT_EQ(WString(five->pPrinterName), WString(kQueue));
    EXPECT_EQ(WString(five->pPortName), WString(WTEXT("LPT1:")));
    EXPECT_TRUE(five->Attributes & PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_EQ(five->DeviceNotSelectedTimeout, 0u);
    EXPECT_EQ(five->TransmissionRetryTimeout, 0u);
    // Another refused level has no such stand-in.
    const RefusedLevel refusedFour(4);
    EXPECT_EQ(printer.GetPrinterInfo(4), nullptr);
    EXPECT_EQ(printer.GetPrinterInfoPtr(), nullptr);
}

TEST(PrinterInfo, NamesPortServerAndPlace) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    Printer printer(kQueue, false);
    CXString name, port, key;
    EXPECT_TRUE(printer.GetPrinterName(name));
    EXPECT_EQ(text(name), WString(kQueue));
    EXPECT_TRUE(printer.GetPrinterPort(port));
    EXPECT_EQ(text(port), WString(WTEXT("LPT1:")));
    EXPECT_TRUE(printer.GetServerName().IsEmpty());
    EXPECT_TRUE(printer.IsLocallyInstalledPrinter());
    EXPECT_FALSE(printer.IsRemotePrinterConnection());
    EXPECT_TRUE(printer.GetPrinterNameInStandardFormForUseAsRegKey(key));
    EXPECT_EQ(text(key), WString(kQueue));
    EXPECT_EQ(printer.GetPrinterInfoLevel(), 1u);
    Printer closed;
    EXPECT_FALSE(closed.GetPrinterName(name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(closed.GetPrinterPort(port));
}

TEST(PrinterData, ValuesReadBackAndEmptyOnesReadAsMissing) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    Printer printer(kQueue, true);
    const BYTE number[] = {0x12, 0x34, 0x56, 0x78};
    ASSERT_TRUE(printer.SetPrinterDataW(WTEXT("Number"), REG_BINARY, number, 4));
    EXPECT_EQ(printer.GetPrinterDataType(), DWORD(REG_BINARY));
    ASSERT_TRUE(printer.SetPrinterDataW(WTEXT("Empty"), REG_BINARY, nullptr, 0));
    EXPECT_EQ(printer.GetPrinterDataW(WTEXT("Empty")), nullptr);
    EXPECT_EQ(printer.GetPrinterDataSize(), 0u);
    EXPECT_EQ(printer.GetPrinterDataType(), 0xFFFFFFFFu);
    ByteBuffer appended = bytes({0xAA});
    ASSERT_TRUE(printer.GetPrinterDataW(WTEXT("Number"), appended));
    EXPECT_EQ(appended, bytes({0xAA, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_FALSE(printer.GetPrinterDataW(WTEXT("Empty"), appended));
    EXPECT_EQ(appended.size(), 5u);

    ASSERT_NE(printer.GetPrinterDataW(WTEXT("Number")), nullptr);
    ASSERT_TRUE(printer.SetPrinterDataString(printer.GetPrinterHandle(false), WTEXT("Text"), CXString(WTEXT("M714e"))));
    // The string form leaves the data buffer as the last read or write left it.
    EXPECT_EQ(printer.GetPrinterDataSize(), 4u);
    EXPECT_EQ(text(printer.GetPrinterDataString(Printer::kDriverDataKey, WTEXT("Text"))), WString(WTEXT("M714e")));
    EXPECT_EQ(printer.GetPrinterDataType(), DWORD(REG_SZ));
    EXPECT_TRUE(printer.GetPrinterDataString(Printer::kDriverDataKey, WTEXT("Missing")).IsEmpty());
    // An odd count of bytes without a terminator: the appended null ends the text inside the
    // buffer (41 00 42 + 00 00), never past it.
    ASSERT_EQ(rawSet(printer.GetPrinterHandle(false), WTEXT("Odd"), REG_BINARY, "A\0B", 3), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(text(printer.GetPrinterDataString(Printer::kDriverDataKey, WTEXT("Odd"))), WString(WTEXT("AB")));

    ASSERT_NE(printer.GetPrinterDataW(WTEXT("Number")), nullptr);
    EXPECT_TRUE(printer.DeletePrinterDataW(WTEXT("Number")));
    EXPECT_EQ(printer.GetPrinterDataPtr(), nullptr);
    EXPECT_EQ(printer.GetPrinterDataW(WTEXT("Number")), nullptr);
    EXPECT_FALSE(printer.DeletePrinterDataW(WTEXT("Number")));
}

TEST(PrinterData, NamedKeysAreWrittenEnumeratedAndDeleted) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    Printer printer(kQueue, true);
    const HANDLE h = printer.GetPrinterHandle(false);
    const BYTE one = 1;
    ASSERT_TRUE(printer.SetPrinterDataExW(WTEXT("DsDriver"), WTEXT("printColor"), REG_BINARY, &one, 1));
    ASSERT_TRUE(printer.SetPrinterDataExW(WTEXT("DsDriver"), WTEXT("printDuplexSupported"), REG_BINARY, &one, 1));
    ASSERT_TRUE(printer.SetPrinterDataExW(WTEXT("DsDriver\\Sub"), WTEXT("x"), REG_BINARY, &one, 1));
    std::vector<CXString> names;
    printer.EnumPrinterDataExW(h, CXString(WTEXT("DsDriver")), names);
    std::vector<WString> got;
    for (const CXString& n : names) got.push_back(text(n));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<WString>{WTEXT("printColor"), WTEXT("printDuplexSupported")}));
    printer.EnumPrinterKeyW(h, CXString(WTEXT("DsDriver")), names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(text(names[0]), WString(WTEXT("Sub")));
    printer.EnumPrinterKeyW(h, CXString(), names);
    got.clear();
    for (const CXString& n : names) got.push_back(text(n));
    EXPECT_NE(std::find(got.begin(), got.end(), WString(WTEXT("DsDriver"))), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), WString(WTEXT("Jobs"))), got.end());
    printer.EnumPrinterDataExW(h, CXString(WTEXT("NoSuchKey")), names);
    EXPECT_TRUE(names.empty());

    ASSERT_NE(printer.GetPrinterDataExW(WTEXT("DsDriver"), WTEXT("printColor")), nullptr);
    EXPECT_TRUE(printer.DeletePrinterDataExW(h, WTEXT("DsDriver"), WTEXT("printColor")));
    EXPECT_EQ(printer.GetPrinterDataPtr(), nullptr);
    EXPECT_EQ(printer.GetPrinterDataExW(WTEXT("DsDriver"), WTEXT("printColor")), nullptr);
}

TEST(PrinterData, ACrcProtectedValueWithAChangedByteReadsAsMissing) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    const ByteBuffer payload = bytes({'1', '2', '3', '4', '5', '6', '7', '8', '9'});
    struct Case {
        const char* name;
        int flip;  // the stored byte changed, -1 for none
        DWORD keep;  // stored bytes kept, 0 for all
        bool reads;
    };
    const Case cases[] = {
        {"intact", -1, 0, true},       {"CRC byte changed", 1, 0, false}, {"payload byte changed", 7, 0, false},
        {"last byte changed", 12, 0, false}, {"three bytes", -1, 3, false},   {"CRC only", -1, 4, false},
    };
    for (const Case& c : cases) {
        Printer printer(kQueue, true);
        ASSERT_TRUE(printer.SetCrc32PrinterData(WTEXT("Protected"), REG_BINARY, payload.data(), DWORD(payload.size())));
        EXPECT_EQ(printer.GetPrinterDataType(), DWORD(REG_BINARY));
        // CRC-32 of "123456789" is CBF43926, stored little-endian before the payload.
        EXPECT_EQ(ByteBuffer(printer.GetPrinterDataPtr(), 4), bytes({0x26, 0x39, 0xF4, 0xCB})) << c.name;
        ByteBuffer stored;
        ASSERT_TRUE(printer.GetPrinterDataW(WTEXT("Protected"), stored));
        if (c.flip >= 0) stored[size_t(c.flip)] ^= 0x01;
        if (c.keep) stored.resize(c.keep);
        ASSERT_EQ(rawSet(printer.GetPrinterHandle(false), WTEXT("Protected"), REG_BINARY, stored.data(), DWORD(stored.size())),
                  DWORD(ERROR_SUCCESS));
        const BYTE* read = printer.GetCrc32PrinterData(WTEXT("Protected"));
        if (c.reads) {
            ASSERT_NE(read, nullptr) << c.name;
            EXPECT_EQ(ByteBuffer(read, printer.GetCrc32PrinterDataSize()), payload) << c.name;
        } else {
            EXPECT_EQ(read, nullptr) << c.name;
            // The failed test empties the data buffer too.
            EXPECT_EQ(printer.GetPrinterDataPtr(), nullptr) << c.name;
            EXPECT_EQ(printer.GetCrc32PrinterDataSize(), 0u) << c.name;
        }
    }
}

TEST(PrinterDriverFacts, ModelIdsAndVersionsAsTheDriverWritesThem) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    struct Case {
        const WCHAR* value;
        const WCHAR* stored;  // null: missing
        const char* code;     // of the read, "" when it reads
    };
    const WString longId(60, WCHAR('7'));  // more than the 100 bytes read
    const Case cases[] = {
        {WTEXT("xModelId"), nullptr, "013:000"},   {WTEXT("xModelId"), WTEXT(""), "013:000"},
        {WTEXT("xModelId"), WTEXT("0"), "013:000"}, {WTEXT("xModelId"), WTEXT("A"), "013:000"},
        {WTEXT("xModelId"), WTEXT("AB"), ""},       {WTEXT("xModelId"), WTEXT("M714e"), ""},
        {WTEXT("xProdUID"), nullptr, "013:000"},   {WTEXT("xProdUID"), WTEXT("12"), "013:000"},
        {WTEXT("xProdUID"), WTEXT("123"), ""},      {WTEXT("xProdUID"), WTEXT("1234"), ""},
        {WTEXT("xProdUID"), WTEXT("12345"), "013:000"}, {WTEXT("xProdUID"), longId.c_str(), "013:000"},
    };
    for (const Case& c : cases) {
        Printer printer(kQueue, true);
        printer.DeletePrinterDataW(c.value);
        if (c.stored) {
            ASSERT_EQ(rawSetText(printer.GetPrinterHandle(false), c.value, c.stored), DWORD(ERROR_SUCCESS));
        }
        CXString read;
        const bool model = WString(c.value) == WTEXT("xModelId");
        EXPECT_EQ(thrownCode([&] {
                      read = model ? printer.GetPrinterModelIdFromIniFile() : printer.GetPrinterProductUniqueIdFromIniFile();
                  }),
                  c.code)
            << narrow(CXString(c.value)) << " " << (c.stored ? narrow(CXString(c.stored)) : "missing");
        if (!*c.code) {
            EXPECT_EQ(text(read), WString(c.stored));
        }
    }
    const struct {
        const WCHAR* stored;
        LONG version;
    } versions[] = {{nullptr, 1}, {WTEXT("0"), 1}, {WTEXT("abc"), 1}, {WTEXT("7"), 7}, {WTEXT("12"), 12}};
    for (const auto& v : versions) {
        Printer printer(kQueue, true);
        printer.DeletePrinterDataW(WTEXT("xModelVersion"));
        if (v.stored) {
            ASSERT_EQ(rawSetText(printer.GetPrinterHandle(false), WTEXT("xModelVersion"), v.stored), DWORD(ERROR_SUCCESS));
        }
        EXPECT_EQ(printer.GetPrinterModelVersion(), v.version) << (v.stored ? narrow(CXString(v.stored)) : "missing");
    }
}

TEST(PrinterProcessor, IsReadSetAndComparedWithTheSetting) {
    InstalledQueue queue(kQueue);
    ASSERT_TRUE(queue.added());
    EXPECT_TRUE(Printer::IsPrintProcessorInstalled(WTEXT("WinPrint")));
    EXPECT_FALSE(Printer::IsPrintProcessorInstalled(SetupSettings::kOwnPrintProcessorDefault));
    // A use-only handle cannot write level 2: the processor goes in through a second handle.
    Printer printer(kQueue, false);
    const HANDLE h = printer.GetPrinterHandle(false);
    EXPECT_TRUE(printer.IsUsingWinPrintPrintProcessor(h));
    EXPECT_FALSE(printer.IsUsingZantoSkylarkPrintProcessor(h));
    ASSERT_TRUE(printer.SetPrintProcessorName(WTEXT("zantoSKYLARK")));
    EXPECT_FALSE(printer.IsUsingWinPrintPrintProcessor(h));
    EXPECT_TRUE(printer.IsUsingZantoSkylarkPrintProcessor(h));
    {
        RegistryKey machine(HKEY_LOCAL_MACHINE, false);
        RegistryKey settings = RegistryKey::CreateRegistryKey(machine, SetupSettings::kKey, KEY_WRITE, false);
        settings.SetStringValue(SetupSettings::kOwnPrintProcessorValue, WTEXT("SiteProcessor"));
    }
    EXPECT_FALSE(printer.IsUsingZantoSkylarkPrintProcessor(h));
    ASSERT_TRUE(printer.SetPrintProcessorName(h, WTEXT("SiteProcessor")));
    EXPECT_TRUE(printer.IsUsingZantoSkylarkPrintProcessor(h));
}

TEST(PrinterRepublish, OnlyASharedPublishedQueueForAnAdministrator) {
    struct Case {
        const char* name;
        DWORD attributes;
        const char* admin;
        bool republished;
    };
    const DWORD shared = PRINTER_ATTRIBUTE_SHARED, published = PRINTER_ATTRIBUTE_PUBLISHED;
    const Case cases[] = {
        {"shared and published", shared | published, "1", true},
        {"not published", shared, "1", false},
        {"not shared", published, "1", false},
        {"non-administrator", shared | published, "0", false},
        {"administrator not elevated", shared | published, "filtered", false},
    };
    for (const Case& c : cases) {
        InstalledQueue queue(kQueue, c.attributes);
        ASSERT_TRUE(queue.added());
        setenv("M714E_ADMIN", c.admin, 1);
        Printer printer(queue.handle());
        EXPECT_EQ(printer.RepublishInformation(), c.republished) << c.name;
        EXPECT_EQ(printer.RepublishInformation(kQueue), c.republished) << c.name;
        setenv("M714E_ADMIN", "1", 1);
    }
    Printer closed;
    EXPECT_FALSE(closed.RepublishInformation());
}

}  // namespace
