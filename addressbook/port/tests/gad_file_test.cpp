// The PC-fax book file as python3's struct writes it from the format: read through bookport's
// export, and the bytes bookport's writer makes for the same book equal to python's.
#include "bookport.h"
#include "gad_file.h"
#include "record_text.h"
#include "sim_device.h"

#include "test_python.h"
#include "win/plat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char16_t kPath[] = u"C:\\Books\\pcfax.qad";
fs::path file() { return plat::hostPath(kPath); }

void pythonWrites(const char* variant) {
    fs::create_directories(file().parent_path());
    const auto said = m714e::test::capture("/usr/bin/python3 " + std::string(M714E_QAD_WRITE) + " " + variant + " " +
                                           file().string() + " 2>&1");
    ASSERT_EQ(said.status, 0) << said.out;
}

std::vector<BYTE> bytesOf(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(f)), {});
}

void setUnits(WCHAR* field, const std::u16string& s) {
    std::memcpy(field, s.data(), 2 * s.size());
}

// The book qad_write.py's "book" holds.
abif::CAbifData pythonsBook() {
    abif::CAbifData d;
    CAbifMyFaxData a{};
    a.Id = 2;
    setUnits(a.Name, u"Bérénice");
    setText(a.FaxNumber, "+41 44 000 00 02");
    setText(a.Company, "Atelier");
    setText(a.Note, "Line one\r\nLine two");
    a.CommMode = 1;
    a.UpdatedOn = 1700000000;
    CAbifMyFaxData b{};
    b.Id = 5;
    setText(b.Name, std::string(32, 'A').c_str());
    setText(b.FaxNumber, "044-5");
    setText(b.Reserved, "r");
    CAbifMyFaxGroupData g{};
    g.Id = 1;
    setText(g.Name, "Both");
    g.UpdatedOn = 1700000100;
    g.MemberCount = 2;
    g.Members[0] = 2;
    g.Members[1] = 5;
    EXPECT_EQ(d.myFax.Add(b), ABIF_OK);
    EXPECT_EQ(d.myFax.Add(a), ABIF_OK);
    EXPECT_EQ(d.myFaxGroup.Add(g), ABIF_OK);
    return d;
}

class GADFile : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryW(reinterpret_cast<LPCWSTR>(u"bookport.dll"));
        ASSERT_NE(module, nullptr);
        read = reinterpret_cast<decltype(read)>(GetProcAddress(module, "AbifGADFile_Read"));
        byOrdinal = reinterpret_cast<decltype(read)>(GetProcAddress(module, MAKEINTRESOURCEA(45)));
        create = reinterpret_cast<decltype(create)>(GetProcAddress(module, "ABIFData_Create"));
        destroy = reinterpret_cast<decltype(destroy)>(GetProcAddress(module, "ABIFData_Delete"));
        count = reinterpret_cast<decltype(count)>(GetProcAddress(module, "ABIFData_GetCount_MyFax"));
        countGroups = reinterpret_cast<decltype(count)>(GetProcAddress(module, "ABIFData_GetCount_MyFaxGroup"));
        getAt = reinterpret_cast<decltype(getAt)>(GetProcAddress(module, "ABIFData_GetAt_MyFax"));
        getGroup = reinterpret_cast<decltype(getGroup)>(GetProcAddress(module, "ABIFData_GetAt_MyFaxGroup"));
        setLimit = reinterpret_cast<decltype(setLimit)>(GetProcAddress(module, "ABIFData_SetLimit_MyFax"));
        ASSERT_TRUE(read && byOrdinal == read && create && destroy && count && getAt && getGroup && setLimit);
        book = create();
    }
    void TearDown() override {
        if (book) destroy(book);
        if (module) FreeLibrary(module);
    }
    HMODULE module = nullptr;
    HABIFDATA book = nullptr;
    DWORD(WINAPI* read)(LPCWSTR, HABIFDATA, DWORD) = nullptr;
    DWORD(WINAPI* byOrdinal)(LPCWSTR, HABIFDATA, DWORD) = nullptr;
    HABIFDATA(WINAPI* create)() = nullptr;
    void(WINAPI* destroy)(HABIFDATA) = nullptr;
    LONG(WINAPI* count)(HABIFDATA) = nullptr;
    LONG(WINAPI* countGroups)(HABIFDATA) = nullptr;
    DWORD(WINAPI* getAt)(HABIFDATA, LONG, CAbifMyFaxData*) = nullptr;
    DWORD(WINAPI* getGroup)(HABIFDATA, LONG, CAbifMyFaxGroupData*) = nullptr;
    DWORD(WINAPI* setLimit)(HABIFDATA, LONG) = nullptr;
};

TEST_F(GADFile, PythonsFileReadsAsItsBookAndOurBytesAreItsBytes) {
    pythonWrites("book");
    ASSERT_EQ(read(reinterpret_cast<LPCWSTR>(kPath), book, 0), ABIF_OK);
    abif::CAbifData expected = pythonsBook();
    expected.SortAll();
    ASSERT_EQ(count(book), 2);
    ASSERT_EQ(countGroups(book), 1);
    for (LONG i = 0; i < 2; ++i) {
        CAbifMyFaxData r{};
        ASSERT_EQ(getAt(book, i, &r), ABIF_OK);
        EXPECT_EQ(std::memcmp(&r, &expected.myFax.at(size_t(i)), sizeof r), 0) << i;
    }
    CAbifMyFaxGroupData g{};
    ASSERT_EQ(getGroup(book, 0, &g), ABIF_OK);
    EXPECT_EQ(std::memcmp(&g, &expected.myFaxGroup.at(0), sizeof g), 0);
    EXPECT_EQ(abif::CGADFile::BookBytes(pythonsBook()), bytesOf(file()));
}

TEST_F(GADFile, EdgesOfTheFormat) {
    struct Case {
        const char* variant;
        DWORD result;
        LONG entries, groups;
    };
    const Case cases[] = {
        {"header-only", ABIF_OK, 0, 0},      {"signature-plus-unit", ABIF_E_FORMAT, 0, 0},
        {"cut-in-record", ABIF_E_FORMAT, 2, 0}, {"type0", ABIF_OK, 2, 1},
        {"type5", ABIF_E_FORMAT, 2, 1},      {"group31", ABIF_E_FORMAT, 0, 0},
        {"name33", ABIF_E_FORMAT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        pythonWrites(c.variant);
        EXPECT_EQ(read(reinterpret_cast<LPCWSTR>(kPath), book, 0), c.result);
        EXPECT_EQ(count(book), c.entries);
        EXPECT_EQ(countGroups(book), c.groups);
    }
    // Five entries into a limit of three: the first three of the file, sorted.
    pythonWrites("five-entries");
    ASSERT_EQ(setLimit(book, 3), ABIF_OK);
    EXPECT_EQ(read(reinterpret_cast<LPCWSTR>(kPath), book, 0), ABIF_E_LIMIT);
    ASSERT_EQ(count(book), 3);
    const WORD ids[] = {3, 7, 9};
    for (LONG i = 0; i < 3; ++i) {
        CAbifMyFaxData r{};
        ASSERT_EQ(getAt(book, i, &r), ABIF_OK);
        EXPECT_EQ(r.Id, ids[i]);
    }
    EXPECT_EQ(read(reinterpret_cast<LPCWSTR>(u"C:\\Books\\none.qad"), book, 0), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(count(book), 3);  // a file that does not open leaves the book
}

TEST(GADWriter, TextsAreCutToTheirFieldAndAFullFieldEndsAtOnce) {
    abif::CAbifData d;
    CAbifMyFaxData r{};
    r.Id = 1;
    setText(r.Name, std::string(32, 'N').c_str());  // 32 units: the field is full
    EXPECT_EQ(d.myFax.Add(r), ABIF_OK);
    const std::vector<BYTE> bytes = abif::CGADFile::BookBytes(d);
    // Header 60, type, Id, field end, then the 32 name units and directly the field end.
    ASSERT_GT(bytes.size(), 66u + 64u + 2u);
    EXPECT_EQ(bytes[66 + 62], 'N');
    EXPECT_EQ(bytes[66 + 64], 3);
    EXPECT_EQ(bytes[66 + 65], 0);
}

}  // namespace
