// The PC-fax book file as python3's struct writes it from the format: read through bookport's
// export, and the bytes bookport's writer makes for the same book equal to python's.
#include "bookport.h"
#include "gad_file.h"
#include "record_text.h"
#include "sim_device.h"

#include "child_pipes.h"
#include "test_child.h"
#include "test_python.h"
#include "win/plat.h"
#include "plat_ui.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using m714e::test::ChildPipes;
using m714e::test::childEnds;
using m714e::test::waitForRelease;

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
        write = reinterpret_cast<decltype(write)>(GetProcAddress(module, "AbifGADFile_Write"));
        update = reinterpret_cast<decltype(update)>(GetProcAddress(module, "AbifGADFile_Update"));
        addFile = reinterpret_cast<decltype(addFile)>(GetProcAddress(module, "AbifGADFile_Add"));
        lock = reinterpret_cast<decltype(lock)>(GetProcAddress(module, "AbifGADFile_Lock"));
        unlock = reinterpret_cast<decltype(unlock)>(GetProcAddress(module, "AbifGADFile_Unlock"));
        addMyFax = reinterpret_cast<decltype(addMyFax)>(GetProcAddress(module, "ABIFData_Add_MyFax"));
        addGroups = reinterpret_cast<decltype(addGroups)>(GetProcAddress(module, "ABIFData_Add_MyFaxGroup"));
        ASSERT_TRUE(write && update && addFile && lock && unlock && addMyFax && addGroups);
        const std::pair<FARPROC, int> ordinals[] = {{FARPROC(addFile), 43}, {FARPROC(lock), 44}, {FARPROC(unlock), 46},
                                                    {FARPROC(update), 47},  {FARPROC(write), 48}};
        for (const auto& [f, n] : ordinals) EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(n)), f) << n;
        fs::remove_all(file().parent_path());
        fs::create_directories(file().parent_path());
        book = create();
    }
    void TearDown() override {
        for (HABIFDATA h : made) destroy(h);
        fs::remove_all(file().parent_path());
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
    DWORD(WINAPI* write)(LPCWSTR, HABIFDATA, DWORD) = nullptr;
    DWORD(WINAPI* update)(LPCWSTR, HABIFDATA, HABIFDATA, HABIFDATA, DWORD) = nullptr;
    DWORD(WINAPI* addFile)(LPCWSTR, HABIFDATA, DWORD) = nullptr;
    void*(WINAPI* lock)(LPCWSTR) = nullptr;
    void(WINAPI* unlock)(void*) = nullptr;
    DWORD(WINAPI* addMyFax)(HABIFDATA, LONG, const CAbifMyFaxData*) = nullptr;
    DWORD(WINAPI* addGroups)(HABIFDATA, LONG, const CAbifMyFaxGroupData*) = nullptr;
    std::vector<HABIFDATA> made;

    // A container of the library's with these records, destroyed with the case.
    HABIFDATA holding(const std::vector<CAbifMyFaxData>& entries, const std::vector<CAbifMyFaxGroupData>& groups = {}) {
        HABIFDATA h = create();
        made.push_back(h);
        if (!entries.empty()) { EXPECT_EQ(addMyFax(h, LONG(entries.size()), entries.data()), ABIF_OK); }
        if (!groups.empty()) { EXPECT_EQ(addGroups(h, LONG(groups.size()), groups.data()), ABIF_OK); }
        return h;
    }
    HABIFDATA holdingBook(const abif::CAbifData& d) { return holding(d.myFax.all(), d.myFaxGroup.all()); }
    std::vector<CAbifMyFaxData> entriesOf(HABIFDATA h) {
        std::vector<CAbifMyFaxData> out(size_t(count(h)));
        for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(getAt(h, LONG(i), &out[i]), ABIF_OK);
        return out;
    }
    std::vector<CAbifMyFaxGroupData> groupsOf(HABIFDATA h) {
        std::vector<CAbifMyFaxGroupData> out(size_t(countGroups(h)));
        for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(getGroup(h, LONG(i), &out[i]), ABIF_OK);
        return out;
    }
    LPCWSTR path() const { return reinterpret_cast<LPCWSTR>(kPath); }
};

CAbifMyFaxData entry(WORD id, const char* name, const char* number) {
    CAbifMyFaxData r{};
    r.Id = id;
    setText(r.Name, name);
    setText(r.FaxNumber, number);
    return r;
}

// No side copy stays behind a finished write.
void expectNoSideCopies() {
    EXPECT_FALSE(fs::exists(file().string() + "~"));
    EXPECT_FALSE(fs::exists(file().string() + "~new"));
}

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

TEST_F(GADFile, WriteMakesPythonsBytesAndReadsBack) {
    pythonWrites("book");
    const std::vector<BYTE> python = bytesOf(file());
    fs::remove(file());
    HABIFDATA mine = holdingBook(pythonsBook());
    ASSERT_EQ(write(path(), mine, 0), ABIF_OK);
    EXPECT_EQ(bytesOf(file()), python);
    expectNoSideCopies();
    ASSERT_EQ(read(path(), book, 0), ABIF_OK);
    EXPECT_EQ(count(book), 2);
    EXPECT_EQ(countGroups(book), 1);
    // A longer file shrinks to the new book.
    HABIFDATA one = holding({entry(1, "Solo", "1")});
    ASSERT_EQ(write(path(), one, 0), ABIF_OK);
    ASSERT_EQ(read(path(), book, 0), ABIF_OK);
    EXPECT_EQ(count(book), 1);
    EXPECT_EQ(countGroups(book), 0);
    EXPECT_EQ(fs::status(file()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(GADFile, UpdateWritesUnlessTheFileChangedUnderIt) {
    struct Case {
        const char* name;
        const char* variant;  // what python leaves in the file first; null: no file
        bool baseIsFile;      // base read from the file, else an empty book
        DWORD flags;
        std::vector<int> answers;
        DWORD result;
        bool written;
    };
    const Case cases[] = {
        {"changed, refused", "book", false, 0x40, {}, ABIF_E_CANCELLED, false},
        {"changed, cancelled", "book", false, 0x20, {IDCANCEL}, ABIF_E_CANCELLED, false},
        {"changed, confirmed", "book", false, 0x20 | 0x40, {IDOK}, ABIF_OK, true},
        {"changed, silent", "book", false, 0, {}, ABIF_OK, true},
        {"unchanged", "book", true, 0x40, {}, ABIF_OK, true},
        {"missing", nullptr, false, 0x40, {}, ABIF_OK, true},
        {"malformed", "cut-in-record", false, 0, {}, ABIF_E_FORMAT, false},
        {"wrong signature", "signature-plus-unit", false, 0, {}, ABIF_E_FORMAT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file());
        if (c.variant) pythonWrites(c.variant);
        const std::vector<BYTE> before = c.variant ? bytesOf(file()) : std::vector<BYTE>{};
        HABIFDATA base = holding(std::vector<CAbifMyFaxData>{});
        if (c.baseIsFile) { ASSERT_EQ(read(path(), base, 0), ABIF_OK); }
        HABIFDATA edited = holding({entry(4, "Edited", "44")});
        HABIFDATA result = holding({entry(9, "Stale", "9")});
        plat::ui::ScriptedMessageBoxes boxes(c.answers);
        EXPECT_EQ(update(path(), base, edited, result, c.flags), c.result);
        const auto asked = plat::ui::messageBoxCalls();
        ASSERT_EQ(asked.size(), c.answers.size());
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].text, u"The file will be overwritten. Are you sure?");
            EXPECT_EQ(asked[0].caption, u"Warning");
        }
        if (c.written) {
            ASSERT_EQ(read(path(), book, 0), ABIF_OK);
            ASSERT_EQ(count(book), 1);
            EXPECT_EQ(+entriesOf(book)[0].Id, 4);
            ASSERT_EQ(count(result), 1) << "result holds the file's new content";
            EXPECT_EQ(+entriesOf(result)[0].Id, 4);
        } else {
            EXPECT_EQ(bytesOf(file()), before);
            ASSERT_EQ(count(result), 1);
            EXPECT_EQ(+entriesOf(result)[0].Id, 9) << "result untouched";
        }
        expectNoSideCopies();
    }
}

TEST_F(GADFile, AddGivesNewIdsAndRefusesDuplicates) {
    ASSERT_EQ(write(path(), holding({entry(1, "One", "1"), entry(2, "Two", "2"), entry(5, "Five", "5")}), 0), ABIF_OK);
    const std::vector<BYTE> before = bytesOf(file());
    EXPECT_EQ(addFile(path(), holding({entry(7, "New", "70"), entry(1, "Two", "2")}), 0), ABIF_E_DUPLICATE);
    EXPECT_EQ(bytesOf(file()), before);

    CAbifMyFaxGroupData g{};
    g.Id = 1;
    setText(g.Name, "Pair");
    g.MemberCount = 3;
    g.Members[0] = 11;
    g.Members[1] = 10;
    g.Members[2] = 99;  // names no added entry
    HABIFDATA additions = holding({entry(10, "Two", "22"), entry(11, "Eleven", "11"), entry(12, "Twelve", "12")}, {g});
    ASSERT_EQ(addFile(path(), additions, 0), ABIF_OK);
    ASSERT_EQ(read(path(), book, 0), ABIF_OK);
    const auto entries = entriesOf(book);
    ASSERT_EQ(entries.size(), 6u);
    const WORD ids[] = {1, 2, 3, 4, 5, 6};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(+entries[i].Id, ids[i]);
    EXPECT_EQ(+entries[2].FaxNumber[1], u'2') << "the same name with another number is added as 3";
    const auto groups = groupsOf(book);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(+groups[0].MemberCount, 2);
    EXPECT_EQ(+groups[0].Members[0], 3);
    EXPECT_EQ(+groups[0].Members[1], 4);
    expectNoSideCopies();
}

TEST_F(GADFile, AddToAMissingOrUnreadableFile) {
    HABIFDATA additions = holding({entry(7, "Seven", "7"), entry(3, "Three", "3")});
    ASSERT_EQ(addFile(path(), additions, 0), ABIF_OK);
    ASSERT_EQ(read(path(), book, 0), ABIF_OK);
    const auto entries = entriesOf(book);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(+entries[0].Id, 3) << "the additions keep their own Ids";
    EXPECT_EQ(+entries[1].Id, 7);
    for (const char* variant : {"cut-in-record", "signature-plus-unit", "group31"}) {
        SCOPED_TRACE(variant);
        pythonWrites(variant);
        const std::vector<BYTE> before = bytesOf(file());
        EXPECT_EQ(addFile(path(), additions, 0), ABIF_E_FORMAT);
        EXPECT_EQ(bytesOf(file()), before);
    }
}

TEST_F(GADFile, ALockKeepsWritersOutInItsOwnProcess) {
    ASSERT_EQ(write(path(), holding({entry(1, "One", "1")}), 0), ABIF_OK);
    void* held = lock(path());
    ASSERT_NE(held, nullptr);
    HABIFDATA other = holding({entry(2, "Two", "2")});
    EXPECT_EQ(write(path(), other, 0), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(addFile(path(), other, 0), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(update(path(), other, other, holding(std::vector<CAbifMyFaxData>{}), 0), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(lock(path()), nullptr);
    EXPECT_EQ(read(path(), book, 0), ABIF_OK) << "readers pass";
    int stray = 0;
    unlock(nullptr);
    unlock(&stray);  // not a lock object: ignored
    unlock(held);
    EXPECT_EQ(write(path(), other, 0), ABIF_OK);
    EXPECT_EQ(lock(reinterpret_cast<LPCWSTR>(u"C:\\Books\\no such folder\\x.qad")), nullptr);
}

abif::CAbifData bookOf(std::initializer_list<const char*> names) {
    abif::CAbifData d;
    WORD id = 1;
    for (const char* n : names) EXPECT_EQ(d.myFax.Add(entry(id++, n, "1")), ABIF_OK);
    return d;
}

TEST(GADChild, HoldsTheLock) {
    int ready, release;
    if (!childEnds(ready, release)) GTEST_SKIP() << "run by GADFile.OtherProcessesMeetTheLockAndTheWrite";
    HMODULE m = LoadLibraryW(reinterpret_cast<LPCWSTR>(u"bookport.dll"));
    ASSERT_NE(m, nullptr);
    auto lock = reinterpret_cast<void*(WINAPI*)(LPCWSTR)>(GetProcAddress(m, "AbifGADFile_Lock"));
    auto unlock = reinterpret_cast<void(WINAPI*)(void*)>(GetProcAddress(m, "AbifGADFile_Unlock"));
    void* held = lock(reinterpret_cast<LPCWSTR>(kPath));
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(::write(ready, "R", 1), 1);
    waitForRelease(release);
    unlock(held);
    FreeLibrary(m);
}

TEST(GADChild, HoldsAWriteInsideItsLock) {
    static int ready, release;
    if (!childEnds(ready, release)) GTEST_SKIP() << "run by GADFile.OtherProcessesMeetTheLockAndTheWrite";
    abif::gadRewriteHook = [] {
        if (::write(ready, "R", 1) == 1) waitForRelease(release);
    };
    EXPECT_EQ(abif::CGADUtil::Write(reinterpret_cast<LPCWSTR>(kPath), bookOf({"New"})), ABIF_OK);
    abif::gadRewriteHook = nullptr;
}

TEST(GADChild, WritesUntilKilled) {
    int ready, release;
    if (!childEnds(ready, release)) GTEST_SKIP() << "run by GADFile.AKilledWriterLeavesTheOldOrTheNewBook";
    const abif::CAbifData books[] = {bookOf({"Old"}), bookOf({"New", "Newer"})};
    ASSERT_EQ(::write(ready, "R", 1), 1);
    for (unsigned i = 0;; ++i) ASSERT_EQ(abif::CGADUtil::Write(reinterpret_cast<LPCWSTR>(kPath), books[i % 2]), ABIF_OK);
}

TEST_F(GADFile, OtherProcessesMeetTheLockAndTheWrite) {
    ASSERT_EQ(write(path(), holding({entry(1, "Old", "1")}), 0), ABIF_OK);
    {
        ChildPipes child;
        ASSERT_TRUE(child.start("GADChild.HoldsTheLock"));
        HABIFDATA other = holding({entry(2, "Two", "2")});
        EXPECT_EQ(write(path(), other, 0), DWORD(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(addFile(path(), other, 0), DWORD(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(update(path(), other, other, holding(std::vector<CAbifMyFaxData>{}), 0), DWORD(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(read(path(), book, 0), ABIF_OK);
        EXPECT_EQ(child.finish(), 0);
    }
    {
        ChildPipes child;
        ASSERT_TRUE(child.start("GADChild.HoldsAWriteInsideItsLock"));
        EXPECT_EQ(read(path(), book, 0), DWORD(ERROR_LOCK_VIOLATION));
        EXPECT_EQ(write(path(), holding(std::vector<CAbifMyFaxData>{}), 0), DWORD(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(child.finish(), 0);
    }
    ASSERT_EQ(read(path(), book, 0), ABIF_OK);
    ASSERT_EQ(count(book), 1);
    EXPECT_EQ(+entriesOf(book)[0].Name[0], u'N');
    expectNoSideCopies();
}

TEST_F(GADFile, AKilledWriterLeavesTheOldOrTheNewBook) {
    ASSERT_EQ(write(path(), holding({entry(1, "Old", "1")}), 0), ABIF_OK);
    std::mt19937 random(714);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ChildPipes child;
        ASSERT_TRUE(child.start("GADChild.WritesUntilKilled"));
        ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 3000)(random)));
        ::kill(child.pid, SIGKILL);
        EXPECT_EQ(child.finish(), 128 + SIGKILL);
        ASSERT_EQ(read(path(), book, 0), ABIF_OK);
        const auto entries = entriesOf(book);
        ASSERT_TRUE(entries.size() == 1 || entries.size() == 2);
        EXPECT_EQ(+entries[0].Name[0], entries.size() == 1 ? u'O' : u'N');
    }
    // The next writer puts a side copy the last one left back into the file.
    ASSERT_EQ(write(path(), holding({entry(1, "Last", "1")}), 0), ABIF_OK);
    expectNoSideCopies();
    ASSERT_EQ(read(path(), book, 0), ABIF_OK);
    EXPECT_EQ(count(book), 1);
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
