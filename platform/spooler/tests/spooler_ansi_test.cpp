// The spooler's ANSI calls: texts through the ANSI code page, answers laid out with ANSI texts
// and sizes, and the device mode 64 bytes shorter in its CHAR layout.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "spool_test_util.h"

using namespace spooltest;

namespace {

LPSTR a(const char* s) { return const_cast<LPSTR>(s); }

// A DEVMODEA: dmDeviceName (32 CHARs), dmSize at 36, dmDriverExtra at 38, dmFields at 40,
// dmCopies at 54, dmFormName (32 CHARs) at 70, driver bytes after the public part.
std::vector<BYTE> devmodeA(WORD extra, BYTE fill, SHORT copies, WORD size = 156) {
    std::vector<BYTE> dm(size_t(size) + extra, 0);
    std::memset(dm.data() + size, fill, extra);
    std::memcpy(dm.data(), "Office Printer", 14);
    std::memcpy(dm.data() + 70, "A4", 2);
    const WORD version = 0x0401;
    std::memcpy(dm.data() + 32, &version, 2);
    std::memcpy(dm.data() + 36, &size, 2);
    std::memcpy(dm.data() + 38, &extra, 2);
    const DWORD fields = 0x100 | 0x10000;  // dmCopies, dmFormName
    std::memcpy(dm.data() + 40, &fields, 4);
    std::memcpy(dm.data() + 54, &copies, 2);
    const DWORD mediaType = 0x01020304;  // past the form name: the layouts' common tail
    std::memcpy(dm.data() + 132, &mediaType, 4);
    return dm;
}

std::vector<BYTE> printerA(HANDLE h) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterA(h, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    EXPECT_FALSE(GetPrinterA(h, 2, buf.data(), needed - 1, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_TRUE(GetPrinterA(h, 2, buf.data(), needed, &needed)) << GetLastError();
    return buf;
}

}  // namespace

TEST_F(InstalledPrinter, OpenPrinterAConvertsTheName) {
    struct Case {
        const char* name;
        DWORD access;
        bool opens;
    };
    const Case cases[] = {{"Office Printer", 0, true}, {"office printer", PRINTER_ALL_ACCESS, true},
                          {"Nobody", 0, false}, {"", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE h = nullptr;
        PRINTER_DEFAULTSA defaults{nullptr, nullptr, c.access};
        EXPECT_EQ(OpenPrinterA(a(c.name), &h, &defaults), c.opens ? TRUE : FALSE);
        if (c.opens) {
            ASSERT_NE(h, nullptr);
            ClosePrinter(h);
        } else {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
        }
    }
}

TEST_F(InstalledPrinter, AnsiNamesGoThroughTheCodePage) {
    // "Café" in code page 1252, the host's ANSI page unless told otherwise.
    setenv("M714E_ACP", "1252", 1);
    HANDLE cafe = addPrinter(u"Caf\u00e9");
    ASSERT_NE(cafe, nullptr);
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterA(a("Caf\xe9"), &h, nullptr)) << GetLastError();
    std::vector<BYTE> buf = printerA(h);
    EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_2A*>(buf.data())->pPrinterName, "Caf\xe9");
    ClosePrinter(h);
    DeletePrinter(cafe);
    ClosePrinter(cafe);
    unsetenv("M714E_ACP");
}

TEST_F(InstalledPrinter, DriverAnswersInAnsi) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    const std::string staging = "C:\\Windows\\System32\\spool\\drivers\\x64";
    EXPECT_EQ(needed, DWORD(staging.size() + 1));
    std::vector<BYTE> dir(needed);
    ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, a("Windows x64"), 1, dir.data(), needed, &needed));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dir.data())), staging);
    EXPECT_FALSE(GetPrinterDriverDirectoryA(nullptr, a("Windows NT x86"), 1, dir.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ENVIRONMENT));

    EXPECT_FALSE(GetPrinterDriverA(added, nullptr, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    DWORD neededW = 0;
    GetPrinterDriverW(added, nullptr, 3, nullptr, 0, &neededW);
    // Every text's characters take a byte instead of two; the structures are alike in size.
    EXPECT_EQ(needed, (neededW - sizeof(DRIVER_INFO_3W)) / 2 + sizeof(DRIVER_INFO_3A));
    std::vector<BYTE> buf(needed);
    EXPECT_FALSE(GetPrinterDriverA(added, nullptr, 3, buf.data(), needed - 1, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_TRUE(GetPrinterDriverA(added, nullptr, 3, buf.data(), needed, &needed));
    const auto* info = reinterpret_cast<const DRIVER_INFO_3A*>(buf.data());
    EXPECT_EQ(info->cVersion, 3u);
    EXPECT_STREQ(info->pName, "Test Driver PCL XL");
    EXPECT_STREQ(info->pEnvironment, "Windows x64");
    EXPECT_STREQ(info->pDriverPath, "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvrender.dll");
    EXPECT_STREQ(info->pDataFile, "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\M714E.DDD");
    EXPECT_STREQ(info->pConfigFile, "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvui.dll");
    EXPECT_STREQ(info->pDefaultDataType, "RAW");
    const std::string list(info->pDependentFiles,
                           static_cast<size_t>(reinterpret_cast<const char*>(buf.data()) + needed - info->pDependentFiles));
    const std::string expected = std::string("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\M714ERES.DDD") + '\0' +
                                 "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\modeaccess.dll" + '\0' + '\0';
    EXPECT_EQ(list.substr(0, expected.size()), expected);
    EXPECT_FALSE(GetPrinterDriverA(added, nullptr, 2, buf.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(InstalledPrinter, PrinterLevelTwoRoundTripsInAnsi) {
    std::vector<BYTE> before = printerA(added);
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(before.data());
    EXPECT_STREQ(info->pPrinterName, "Office Printer");
    EXPECT_STREQ(info->pLocation, "Room 2.14");
    EXPECT_EQ(info->pDevMode, nullptr);

    std::vector<BYTE> dm = devmodeA(1328, 0x5A, 3);
    info->pDevMode = reinterpret_cast<LPDEVMODEA>(dm.data());
    info->pComment = a("third floor");
    ASSERT_TRUE(SetPrinterA(added, 2, before.data(), 0)) << GetLastError();

    std::vector<BYTE> after = printerA(added);
    const auto* read = reinterpret_cast<const PRINTER_INFO_2A*>(after.data());
    EXPECT_STREQ(read->pComment, "third floor");
    ASSERT_NE(read->pDevMode, nullptr);
    EXPECT_EQ(std::memcmp(read->pDevMode, dm.data(), dm.size()), 0);

    // The W view: 64 bytes longer, the same fields and driver bytes.
    DWORD needed = 0;
    GetPrinterW(added, 2, nullptr, 0, &needed);
    std::vector<BYTE> w(needed);
    ASSERT_TRUE(GetPrinterW(added, 2, w.data(), needed, &needed));
    const BYTE* dmW = reinterpret_cast<const BYTE*>(reinterpret_cast<PRINTER_INFO_2W*>(w.data())->pDevMode);
    WORD sizeW = 0;
    std::memcpy(&sizeW, dmW + 68, 2);
    EXPECT_EQ(sizeW, 220);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dmW)), kPrinter);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dmW + 102)), u"A4");
    EXPECT_EQ(std::memcmp(dmW + 86, dm.data() + 54, 2), 0);
    EXPECT_EQ(std::memcmp(dmW + 196, dm.data() + 132, 4), 0);  // dmMediaType
    EXPECT_EQ(std::memcmp(dmW + 220, dm.data() + 156, 1328), 0);
}

TEST_F(InstalledPrinter, DocumentPropertiesAInTheShorterLayout) {
    const LONG sizeW = DocumentPropertiesW(nullptr, added, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(DocumentPropertiesA(nullptr, added, nullptr, nullptr, nullptr, 0), sizeW - 64);
    EXPECT_EQ(DocumentPropertiesA(nullptr, nullptr, a("Office Printer"), nullptr, nullptr, 0), sizeW - 64);

    // A device mode of the printer's own layout comes whole.
    std::vector<BYTE> printerDefault = devmodeA(16, 0x11, 1);
    std::vector<BYTE> p2 = printerA(added);
    reinterpret_cast<PRINTER_INFO_2A*>(p2.data())->pDevMode = reinterpret_cast<LPDEVMODEA>(printerDefault.data());
    ASSERT_TRUE(SetPrinterA(added, 2, p2.data(), 0));
    EXPECT_EQ(DocumentPropertiesA(nullptr, added, nullptr, nullptr, nullptr, 0), LONG(printerDefault.size()));
    std::vector<BYTE> mine = devmodeA(16, 0x22, 5);
    std::vector<BYTE> out(mine.size(), 0xEE);
    ASSERT_EQ(DocumentPropertiesA(nullptr, added, nullptr, reinterpret_cast<PDEVMODEA>(out.data()),
                                  reinterpret_cast<PDEVMODEA>(mine.data()), DM_IN_BUFFER | DM_OUT_BUFFER | DM_OUT_DEFAULT),
              IDOK);
    WORD size = 0;
    std::memcpy(&size, out.data() + 36, 2);
    EXPECT_EQ(size, 156);
    EXPECT_EQ(out, mine);
    EXPECT_EQ(DocumentPropertiesA(nullptr, added, nullptr, nullptr, nullptr, 0), LONG(mine.size()));
    EXPECT_EQ(DocumentPropertiesW(nullptr, added, nullptr, nullptr, nullptr, 0), LONG(mine.size() + 64));

    // A DEVMODEA whose dmSize claims more than a DEVMODEA's public part, or less than dmFields.
    for (WORD bad : {WORD(220), WORD(40)}) {
        SCOPED_TRACE(bad);
        std::vector<BYTE> claims = devmodeA(0, 0, 1, 156);
        std::memcpy(claims.data() + 36, &bad, 2);
        EXPECT_EQ(DocumentPropertiesA(nullptr, added, nullptr, reinterpret_cast<PDEVMODEA>(out.data()),
                                      reinterpret_cast<PDEVMODEA>(claims.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
                  -1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        std::vector<BYTE> p = printerA(added);
        reinterpret_cast<PRINTER_INFO_2A*>(p.data())->pDevMode = reinterpret_cast<LPDEVMODEA>(claims.data());
        EXPECT_FALSE(SetPrinterA(added, 2, p.data(), 0));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(DocumentPropertiesA(nullptr, added, nullptr, nullptr, nullptr, DM_OUT_BUFFER), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The user's own goes with the case.
    PRINTER_INFO_9W clear{nullptr};
    EXPECT_TRUE(SetPrinterW(added, 9, reinterpret_cast<LPBYTE>(&clear), 0));
}
