// Printer data and the printer's settings: values of each type read back as written, the size
// protocol, the access they need, the default device mode kept by SetPrinterW, and two
// processes writing printer data at once.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "spool_test_util.h"
#include "test_child.h"

using namespace spooltest;

namespace {

HANDLE open(DWORD access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &defaults)) << GetLastError();
    return h;
}

DWORD set(HANDLE h, const char16_t* name, DWORD type, const void* data, DWORD bytes) {
    return SetPrinterDataW(h, const_cast<LPWSTR>(name), type, static_cast<LPBYTE>(const_cast<void*>(data)), bytes);
}

std::vector<BYTE> get(HANDLE h, const char16_t* name, DWORD* type = nullptr) {
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(name), type, nullptr, 0, &needed), DWORD(ERROR_MORE_DATA));
    std::vector<BYTE> out(needed);
    EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(name), type, out.data(), needed, &needed), DWORD(ERROR_SUCCESS));
    out.resize(needed);
    return out;
}

// A device mode as the graphics area lays it out: dmSize at 68, dmDriverExtra at 70, with
// driver bytes after the public part.
std::vector<BYTE> devmode(WORD size, WORD extra, BYTE fill) {
    std::vector<BYTE> dm(std::max(size + extra, 72), fill);
    std::memcpy(dm.data() + 68, &size, 2);
    std::memcpy(dm.data() + 70, &extra, 2);
    return dm;
}

PRINTER_INFO_2W levelTwo(std::vector<BYTE>& storage, HANDLE h) {
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    storage.assign(needed, 0);
    EXPECT_TRUE(GetPrinterW(h, 2, storage.data(), needed, &needed)) << GetLastError();
    return *reinterpret_cast<PRINTER_INFO_2W*>(storage.data());
}

}  // namespace

TEST_F(InstalledPrinter, PrinterDataReadsBackAsWritten) {
    const DWORD number = 0xC0FFEE;
    const char16_t text[] = u"M714e";
    std::vector<BYTE> blob(5000);
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = BYTE(i * 7);
    struct Case {
        const char16_t* name;
        DWORD type;
        const void* data;
        DWORD bytes;
    };
    const Case cases[] = {
        {u"Number", REG_DWORD, &number, sizeof(number)},
        {u"Model", REG_SZ, text, sizeof(text)},
        {u"Blob", REG_BINARY, blob.data(), DWORD(blob.size())},
        {u"Empty", REG_BINARY, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        ASSERT_EQ(set(added, c.name, c.type, c.data, c.bytes), DWORD(ERROR_SUCCESS));
        DWORD type = 0;
        DWORD needed = 0;
        // A use handle reads what the administering one wrote.
        HANDLE reader = open(PRINTER_ACCESS_USE);
        if (c.bytes) {
            std::vector<BYTE> small(c.bytes - 1);
            EXPECT_EQ(GetPrinterDataW(reader, const_cast<LPWSTR>(c.name), &type, small.data(), c.bytes - 1, &needed),
                      DWORD(ERROR_MORE_DATA));
            EXPECT_EQ(needed, c.bytes);
            std::vector<BYTE> got = get(reader, c.name, &type);
            EXPECT_EQ(got, std::vector<BYTE>(static_cast<const BYTE*>(c.data), static_cast<const BYTE*>(c.data) + c.bytes));
        } else {
            EXPECT_EQ(GetPrinterDataW(reader, const_cast<LPWSTR>(c.name), &type, nullptr, 0, &needed),
                      DWORD(ERROR_SUCCESS));
            EXPECT_EQ(needed, 0u);
        }
        EXPECT_EQ(type, c.type);
        ClosePrinter(reader);
    }
    // Rewriting replaces, deleting removes.
    const DWORD other = 7;
    ASSERT_EQ(set(added, u"Blob", REG_DWORD, &other, sizeof(other)), DWORD(ERROR_SUCCESS));
    DWORD type = 0;
    EXPECT_EQ(get(added, u"Blob", &type).size(), sizeof(DWORD));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(DeletePrinterDataW(added, const_cast<LPWSTR>(u"Blob")), DWORD(ERROR_SUCCESS));
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterDataW(added, const_cast<LPWSTR>(u"Blob"), &type, nullptr, 0, &needed),
              DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(DeletePrinterDataW(added, const_cast<LPWSTR>(u"Blob")), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(InstalledPrinter, PrinterDataRefusals) {
    DWORD needed = 0, type = 0, number = 1;
    // A fresh printer has no data at all.
    EXPECT_EQ(GetPrinterDataW(added, const_cast<LPWSTR>(u"PRNID"), &type, nullptr, 0, &needed),
              DWORD(ERROR_FILE_NOT_FOUND));
    HANDLE user = open(PRINTER_ACCESS_USE);
    EXPECT_EQ(set(user, u"Number", REG_DWORD, &number, 4), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(DeletePrinterDataW(user, const_cast<LPWSTR>(u"Number")), DWORD(ERROR_ACCESS_DENIED));
    PRINTER_INFO_2W info{};
    std::vector<BYTE> storage;
    info = levelTwo(storage, user);
    EXPECT_FALSE(SetPrinterW(user, 2, reinterpret_cast<LPBYTE>(&info), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    ClosePrinter(user);
    EXPECT_EQ(set(added, nullptr, REG_DWORD, &number, 4), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(set(added, u"Number", REG_DWORD, nullptr, 4), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetPrinterDataW(added, const_cast<LPWSTR>(u"Number"), &type, nullptr, 0, nullptr),
              DWORD(ERROR_INVALID_PARAMETER));

    ASSERT_TRUE(DeletePrinter(added));
    EXPECT_EQ(set(added, u"Number", REG_DWORD, &number, 4), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(GetPrinterDataW(added, const_cast<LPWSTR>(u"Number"), &type, nullptr, 0, &needed),
              DWORD(ERROR_INVALID_PRINTER_NAME));
    ClosePrinter(added);
    added = nullptr;
    EXPECT_EQ(GetPrinterDataW(reinterpret_cast<HANDLE>(std::uintptr_t(0x77)), const_cast<LPWSTR>(u"Number"), &type,
                              nullptr, 0, &needed),
              DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(InstalledPrinter, KeyedPrinterDataStaysInItsKey) {
    BYTE one = 1, read = 0;
    DWORD type = 0, needed = 0;
    ASSERT_EQ(SetPrinterDataExW(added, u"DsDriver", u"printDuplexSupported", REG_BINARY, &one, 1), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(GetPrinterDataExW(added, u"DsDriver", u"printDuplexSupported", &type, &read, 1, &needed), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(needed, 1u);
    EXPECT_EQ(read, 1);
    // Not a value of the driver's own data, nor of another key.
    EXPECT_EQ(GetPrinterDataW(added, const_cast<LPWSTR>(u"printDuplexSupported"), &type, nullptr, 0, &needed),
              DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetPrinterDataExW(added, u"DsSpooler", u"printDuplexSupported", &type, &read, 1, &needed),
              DWORD(ERROR_FILE_NOT_FOUND));
    struct Refusal {
        HANDLE printer;
        const char16_t* key;
        const char16_t* value;
        DWORD error;
    };
    HANDLE user = open(PRINTER_ACCESS_USE);
    for (const Refusal& r : {Refusal{user, u"DsDriver", u"x", ERROR_ACCESS_DENIED},
                             Refusal{added, u"", u"x", ERROR_INVALID_PARAMETER},
                             Refusal{added, nullptr, u"x", ERROR_INVALID_PARAMETER},
                             Refusal{added, u"DsDriver", nullptr, ERROR_INVALID_PARAMETER}})
        EXPECT_EQ(SetPrinterDataExW(r.printer, r.key, r.value, REG_BINARY, &one, 1), r.error);
    ClosePrinter(user);
}

TEST_F(InstalledPrinter, KeyedValuesAndSubkeysAreEnumeratedInTheCallersBuffer) {
    const DWORD number = 0x01020304;
    const char16_t text[] = u"M714e";
    const BYTE odd[] = {9, 8, 7};
    ASSERT_EQ(SetPrinterDataExW(added, u"DsDriver", u"a", REG_BINARY, const_cast<BYTE*>(odd), 3), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(SetPrinterDataExW(added, u"DsDriver", u"number", REG_DWORD, reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&number)), 4),
              DWORD(ERROR_SUCCESS));
    ASSERT_EQ(SetPrinterDataExW(added, u"DsDriver", u"text", REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text)),
                                sizeof(text)),
              DWORD(ERROR_SUCCESS));
    ASSERT_EQ(SetPrinterDataExW(added, u"DsDriver\\Inner", u"x", REG_BINARY, const_cast<BYTE*>(odd), 1), DWORD(ERROR_SUCCESS));
    DWORD needed = 0, count = 9;
    ASSERT_EQ(EnumPrinterDataExW(added, u"DsDriver", nullptr, 0, &needed, &count), DWORD(ERROR_MORE_DATA));
    EXPECT_EQ(count, 0u);
    std::vector<BYTE> buf(needed);
    ASSERT_EQ(EnumPrinterDataExW(added, u"DsDriver", buf.data(), needed - 1, &needed, &count), DWORD(ERROR_MORE_DATA));
    ASSERT_EQ(EnumPrinterDataExW(added, u"DsDriver", buf.data(), needed, &needed, &count), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(count, 3u);
    const BYTE* end = buf.data() + buf.size();
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < count; ++i) {
        const auto& v = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(buf.data())[i];
        const std::u16string name(v.pValueName);
        names.push_back(name);
        EXPECT_EQ(v.cbValueName, (name.size() + 1) * sizeof(WCHAR));
        EXPECT_GE(reinterpret_cast<const BYTE*>(v.pValueName), buf.data() + count * sizeof(PRINTER_ENUM_VALUESW));
        EXPECT_LE(v.pData + v.cbData, end);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v.pData) % sizeof(void*), 0u) << "the bytes of " << names.size();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v.pValueName) % sizeof(void*), 0u) << "the name of " << names.size();
        if (name == u"a") {
            EXPECT_EQ(v.dwType, DWORD(REG_BINARY));
            EXPECT_EQ(std::vector<BYTE>(v.pData, v.pData + v.cbData), std::vector<BYTE>(odd, odd + 3));
        } else if (name == u"number") {
            EXPECT_EQ(v.dwType, DWORD(REG_DWORD));
            EXPECT_EQ(*reinterpret_cast<const DWORD*>(v.pData), number);
        } else {
            EXPECT_EQ(v.dwType, DWORD(REG_SZ));
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v.pData)), text);
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"number", u"text"}));
    EXPECT_EQ(EnumPrinterDataExW(added, u"DsSpooler", buf.data(), needed, &needed, &count), DWORD(ERROR_FILE_NOT_FOUND));

    auto subkeys = [&](const char16_t* key) {
        DWORD bytes = 0;
        EXPECT_EQ(EnumPrinterKeyW(added, key, nullptr, 0, &bytes), DWORD(ERROR_MORE_DATA));
        std::u16string list(bytes / sizeof(WCHAR), u'\0');
        EXPECT_EQ(EnumPrinterKeyW(added, key, list.data(), bytes, &bytes), DWORD(ERROR_SUCCESS));
        return list;
    };
    EXPECT_EQ(subkeys(u"DsDriver"), std::u16string(u"Inner\0\0", 7));
    EXPECT_EQ(subkeys(u"DsDriver\\Inner"), std::u16string(u"\0", 1));
    // A printer's top-level keys are its data keys, not the spooler's record of its jobs.
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"listing"), nullptr, nullptr};
    ASSERT_NE(StartDocPrinterW(added, 1, reinterpret_cast<LPBYTE>(&doc)), 0u) << GetLastError();
    const std::u16string top = subkeys(u"");
    EXPECT_NE(top.find(u"DsDriver"), std::u16string::npos);
    EXPECT_EQ(top.find(u"Jobs"), std::u16string::npos);
    EXPECT_TRUE(EndDocPrinter(added));

    HANDLE user = open(PRINTER_ACCESS_USE);
    EXPECT_EQ(DeletePrinterDataExW(user, u"DsDriver", u"a"), DWORD(ERROR_ACCESS_DENIED));
    ClosePrinter(user);
    EXPECT_EQ(DeletePrinterDataExW(added, u"DsDriver", u"a"), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(DeletePrinterDataExW(added, u"DsDriver", u"a"), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(DeletePrinterDataExW(added, u"", u"a"), DWORD(ERROR_INVALID_PARAMETER));
    ASSERT_EQ(EnumPrinterDataExW(added, u"DsDriver", buf.data(), DWORD(buf.size()), &needed, &count), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(count, 2u);
}

TEST_F(InstalledPrinter, UserWhoDoesNotAdministerGetsOnlyUseHandles) {
    setenv("M714E_ADMIN", "0", 1);
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &all));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(h, nullptr);
    HANDLE user = open(PRINTER_ACCESS_USE);
    EXPECT_NE(user, nullptr);
    ClosePrinter(user);
    unsetenv("M714E_ADMIN");
    HANDLE admin = open(PRINTER_ALL_ACCESS);
    EXPECT_NE(admin, nullptr);
    ClosePrinter(admin);
}

TEST_F(InstalledPrinter, SetPrinterKeepsTheDefaultDeviceMode) {
    std::vector<BYTE> storage;
    PRINTER_INFO_2W info = levelTwo(storage, added);
    EXPECT_EQ(info.pDevMode, nullptr);
    std::vector<BYTE> dm = devmode(220, 5236, 0x5A);
    info.pDevMode = reinterpret_cast<LPDEVMODEW>(dm.data());
    info.pComment = const_cast<LPWSTR>(u"third floor");
    ASSERT_TRUE(SetPrinterW(added, 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();

    std::vector<BYTE> again;
    PRINTER_INFO_2W read = levelTwo(again, added);
    ASSERT_NE(read.pDevMode, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(read.pDevMode) % 8, 0u);
    EXPECT_EQ(std::vector<BYTE>(reinterpret_cast<BYTE*>(read.pDevMode), reinterpret_cast<BYTE*>(read.pDevMode) + dm.size()),
              dm);
    EXPECT_EQ(std::u16string(read.pComment), u"third floor");
    EXPECT_EQ(std::u16string(read.pDriverName), kDriver);

    // Refused: another level, a rename, a device mode too short to be one, an unknown driver.
    EXPECT_FALSE(SetPrinterW(added, 1, reinterpret_cast<LPBYTE>(&read), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    PRINTER_INFO_2W renamed = read;
    renamed.pPrinterName = const_cast<LPWSTR>(u"Other");
    EXPECT_FALSE(SetPrinterW(added, 2, reinterpret_cast<LPBYTE>(&renamed), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    std::vector<BYTE> tiny = devmode(40, 0, 0);
    PRINTER_INFO_2W badMode = read;
    badMode.pDevMode = reinterpret_cast<LPDEVMODEW>(tiny.data());
    EXPECT_FALSE(SetPrinterW(added, 2, reinterpret_cast<LPBYTE>(&badMode), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    PRINTER_INFO_2W badDriver = read;
    badDriver.pDriverName = const_cast<LPWSTR>(u"No Such Driver");
    EXPECT_FALSE(SetPrinterW(added, 2, reinterpret_cast<LPBYTE>(&badDriver), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
    // None of them changed what is stored.
    std::vector<BYTE> last;
    EXPECT_EQ(std::u16string(levelTwo(last, added).pComment), u"third floor");
}

// Run by the test below: writes its own values while the parent writes its.
TEST(DataChild, WritesItsValues) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by TwoProcessesWritingPrinterDataLoseNothing";
    HANDLE h = open(PRINTER_ALL_ACCESS);
    for (DWORD i = 0; i < 150; ++i) {
        std::u16string name = u"child" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
        ASSERT_EQ(set(h, name.c_str(), REG_DWORD, &i, 4), DWORD(ERROR_SUCCESS));
    }
    ClosePrinter(h);
}

TEST_F(InstalledPrinter, TwoProcessesWritingPrinterDataLoseNothing) {
    pid_t child = m714e::test::spawnChild("DataChild.WritesItsValues");
    ASSERT_GT(child, 0);
    for (DWORD i = 0; i < 150; ++i) {
        std::u16string name = u"parent" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
        ASSERT_EQ(set(added, name.c_str(), REG_DWORD, &i, 4), DWORD(ERROR_SUCCESS));
    }
    ASSERT_EQ(m714e::test::waitChild(child), 0);
    for (const char16_t* who : {u"parent", u"child"})
        for (DWORD i = 0; i < 150; ++i) {
            std::u16string name = who + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
            DWORD value = ~0u, type = 0, needed = 0;
            ASSERT_EQ(GetPrinterDataW(added, name.data(), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
                      DWORD(ERROR_SUCCESS));
            EXPECT_EQ(value, i);
        }
}
