// CSV files: the reader's dialect and encodings, the import of rows into records of each
// destination, and the export through bookport's export; python3's csv module reads what the
// export writes and writes what the import reads.
#include "abif_log.h"
#include "bookport.h"
#include "child_pipes.h"
#include "record_text.h"
#include "csv_file.h"
#include "sim_device.h"

#include "test_child.h"
#include "test_command.h"
#include "test_python.h"
#include "win/plat.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Record = std::vector<std::u16string>;
using Records = std::vector<Record>;

constexpr char16_t kIn[] = u"C:\\Books\\in.csv";
constexpr char16_t kOut[] = u"C:\\Books\\out.csv";
LPCWSTR w(const char16_t* s) { return reinterpret_cast<LPCWSTR>(s); }
fs::path host(const char16_t* s) { return plat::hostPath(s); }

void writeBytes(const char16_t* at, const std::string& bytes) {
    std::ofstream(host(at), std::ios::binary) << bytes;
}

std::string bytesOf(const char16_t* at) {
    std::ifstream f(host(at), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}


void put(void* field, size_t units, const std::u16string& s) {
    std::memset(field, 0, 2 * units);
    std::memcpy(field, s.data(), 2 * std::min(s.size(), units - 1));
}
#define PUT(r, f, s) put((r).f, sizeof((r).f) / 2, (s))

// Records as csv_check.py prints them: fields as the hexadecimal of their UTF-8 bytes.
std::string hexed(const Records& rows) {
    std::string out;
    for (const Record& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) out += ',';
            const std::string u8 = plat::toUtf8(row[i]);
            if (u8.empty()) out += '-';
            for (unsigned char c : u8) {
                static const char digits[] = "0123456789abcdef";
                out += digits[c >> 4];
                out += digits[c & 15];
            }
        }
        out += '\n';
    }
    return out;
}

Records unhexed(const std::string& lines) {
    Records out;
    size_t at = 0;
    while (at < lines.size()) {
        const size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        at = end == std::string::npos ? lines.size() : end + 1;
        Record row;
        size_t from = 0;
        while (!line.empty() && from <= line.size()) {
            const size_t comma = std::min(line.find(',', from), line.size());
            const std::string hex = line.substr(from, comma - from);
            std::string u8;
            for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2) u8 += char(std::stoi(hex.substr(i, 2), nullptr, 16));
            row.push_back(plat::fromUtf8(u8));
            from = comma + 1;
        }
        out.push_back(row);
    }
    return out;
}

std::string pythonReads(const char16_t* at, const char* encoding) {
    const auto said = m714e::test::capture("/usr/bin/python3 " + std::string(M714E_CSV_CHECK) + " read " +
                                           host(at).string() + " " + encoding);
    EXPECT_EQ(said.status, 0);
    return said.out;
}

class CsvFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(host(u"C:\\Books"));
        fs::create_directories(host(u"C:\\Books"));
    }
    void TearDown() override { fs::remove_all(host(u"C:\\Books")); }
};

// Every record of the file as the reader splits it, and how reading ended.
Records readerRecords(const std::string& bytes, LONG* last) {
    writeBytes(kIn, bytes);
    abif::CCSVFile f;
    EXPECT_EQ(f.OpenForImport(w(kIn), abif::LogImport, "test"), ABIF_OK);
    Records out;
    std::vector<WString> fields;
    for (;;) {
        *last = f.ReadLine(fields);
        if (*last < 0) break;
        EXPECT_EQ(size_t(*last), fields.size());
        out.emplace_back(fields.begin(), fields.end());
    }
    return out;
}

TEST_F(CsvFiles, TheReadersDialect) {
    const std::string line128 = std::string(124, 'N') + ",123";
    ASSERT_EQ(line128.size(), 128u);
    struct Case {
        const char* what;
        std::string bytes;
        Records records;
    };
    const Case cases[] = {
        {"doubled quotes in a quoted second field, a trailing comma", "a,\"say \"\"hi\"\"\",\r\n",
         {{u"a", u"say \"hi\"", u""}}},
        {"a quoted field closed on the next line", "a,\"one\r\ntwo\",b\r\nnext\r\n",
         {{u"a", u"one\r\ntwo", u"b"}, {u"next"}}},
        {"a line break inside quotes read as CR LF whatever it was", "\"x\ny\"\n", {{u"x\r\ny"}}},
        {"text after the closing quote", "\"ab\"cd,e", {{u"abcd", u"e"}}},
        {"a quote inside an unquoted field", "ab\"c,d\n", {{u"ab\"c", u"d"}}},
        {"spaces belong to the field", " a , b \r\n", {{u" a ", u" b "}}},
        {"an empty line is a record without fields", "x\r\n\r\ny", {{u"x"}, {}, {u"y"}}},
        {"a lone comma", ",\n", {{u"", u""}}},
        {"an empty quoted field", "\"\",x\n", {{u"", u"x"}}},
        {"a last line of 128 bytes without a line end", "n,1\r\n" + line128,
         {{u"n", u"1"}, {std::u16string(124, u'N'), u"123"}}},
        {"a line of 127 bytes and its CR LF across the read pieces", std::string(127, 'L') + "\r\nz\r\n",
         {{std::u16string(127, u'L')}, {u"z"}}},
        {"the file ending inside an open quote", "a,b\r\n\"c,d\r\ne", {{u"a", u"b"}}},
        {"a doubled quote at the end of the file", "\"a\"\"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LONG last = 0;
        EXPECT_EQ(readerRecords(c.bytes, &last), c.records);
        EXPECT_EQ(last, -1);
    }
}

TEST_F(CsvFiles, EncodingsAndTheFirstLine) {
    struct Case {
        const char* what;
        std::string bytes;
        DWORD result;
        Record columns;
    };
    const Case cases[] = {
        {"UTF-8 after its byte-order mark", "\xEF\xBB\xBFZo\xC3\xAB,Caf\xC3\xA9\r\nx", ABIF_OK, {u"Zoë", u"Café"}},
        {"UTF-16 little-endian", std::string("\xFF\xFE" "a\0", 4), ABIF_E_FAILED, {}},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0a", 4), ABIF_E_FAILED, {}},
        {"EF without BB BF is ANSI from the first byte", "\xEF" "AB,x", ABIF_OK, {u"ïAB", u"x"}},
        {"ANSI", "\xE9t\xE9,1", ABIF_OK, {u"été", u"1"}},
        {"UTF-8 without a mark", "Zo\xC3\xAB,\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0\r\n", ABIF_OK, {u"Zoë", u"Анна"}},
        {"no UTF-8 without a mark: ANSI", "Jos\xC3\xA9,\xC3(", ABIF_OK, {u"JosÃ©", u"Ã("}},
        {"an empty file", "", ABIF_OK, {}},
        {"a file of one byte", "\xFF", ABIF_OK, {u"ÿ"}},
        {"a first record ending inside an open quote", "a,\"b\r\nc", ABIF_OK, {u"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(kIn, c.bytes);
        std::vector<WString> columns{WTEXT("stale")};
        EXPECT_EQ(abif::ReadCsvFirstLine(w(kIn), columns), c.result);
        EXPECT_EQ(Record(columns.begin(), columns.end()), c.columns);
    }
    std::vector<WString> columns;
    EXPECT_EQ(abif::ReadCsvFirstLine(w(u"C:\\Books\\missing.csv"), columns), DWORD(ERROR_FILE_NOT_FOUND));
}

constexpr int kNameNumber[abif::kCsvSlots] = {0, 1, -1, -1, -1};
constexpr int kAllFour[abif::kCsvSlots] = {0, 1, 2, 3, -1};
constexpr int kReordered[abif::kCsvSlots] = {2, 0, 1, -1, -1};
constexpr int kNameOnly[abif::kCsvSlots] = {0, -1, -1, -1, -1};

TEST_F(CsvFiles, ReadCsvAllEmptiesTheContainerAndRefusesUtf16) {
    abif::CAbifData d;
    CAbifFaxData old{};
    old.Id = 9;
    ASSERT_EQ(d.fax.Add(old), ABIF_OK);
    d.fax.limit = 3;
    writeBytes(kIn, "");
    EXPECT_EQ(abif::ReadCsvAll(w(kIn), abif::CsvToDeviceFax, d, kNameNumber, FALSE), ABIF_OK);
    EXPECT_EQ(d.fax.count(), 0);
    EXPECT_EQ(d.fax.limit, abif::kNoLimit);  // no row is refused for room here
    writeBytes(kIn, "\xFF\xFE" "a,1");
    EXPECT_EQ(abif::ReadCsvAll(w(kIn), abif::CsvToDeviceFax, d, kNameNumber, FALSE), ABIF_E_FAILED);
    EXPECT_EQ(abif::ReadCsvAll(w(u"C:\\Books\\missing.csv"), abif::CsvToDeviceFax, d, kNameNumber, FALSE),
              DWORD(ERROR_FILE_NOT_FOUND));
}

// What an import kept: name and number (or address), and for the PC-fax book company and note.
Records imported(const abif::CAbifData& d, int destination) {
    Records out;
    WORD id = 1;
    switch (destination) {
    case abif::CsvToPcFax:
        for (const CAbifMyFaxData& r : d.myFax.all()) {
            EXPECT_EQ(WORD(r.Id), id++);
            EXPECT_EQ(int(r.CommMode), 0);
            EXPECT_LE(std::abs(r.UpdatedOn - int64_t(std::time(nullptr))), 5);
            EXPECT_EQ(TEXT_OF(r, Reserved), u"");
            out.push_back({TEXT_OF(r, Name), TEXT_OF(r, FaxNumber), TEXT_OF(r, Company), TEXT_OF(r, Note)});
        }
        break;
    case abif::CsvToDeviceEMail:
        for (const CAbifEMailData& r : d.eMail.all()) {
            EXPECT_EQ(WORD(r.Id), id++);
            out.push_back({TEXT_OF(r, Name), TEXT_OF(r, Address)});
        }
        break;
    default:
        for (const CAbifFaxData& r : d.fax.all()) {
            EXPECT_EQ(WORD(r.Id), id++);
            out.push_back({TEXT_OF(r, Name), TEXT_OF(r, FaxNumber)});
        }
    }
    return out;
}

TEST_F(CsvFiles, RowsAcceptedPerDestination) {
    const std::string fourty(40, 'F');
    const std::u16string thirtyTwo(32, u'F');
    // ANSI (1252) rows: é is E9.
    const std::string faxRows = "Name,Number\r\n"
                                "Ann,0123-45*#\r\n"
                                "Bob\r\n"
                                ",123\r\n"
                                "Cid,\r\n"
                                "Ren\xE9,1\r\n"
                                "Plus,+41 1\r\n"
                                "Blank,1 2\r\n"
                                "Colon,12:=3\r\n" +
                                fourty + ",7\r\n\r\n";
    struct Case {
        const char* what;
        int destination;
        const int* assignment;
        BOOL title;
        std::string bytes;
        Records kept;
    };
    const Case cases[] = {
        {"device fax", abif::CsvToDeviceFax, kNameNumber, TRUE, faxRows,
         {{u"Ann", u"0123-45*#"}, {u"Colon", u"12:=3"}, {thirtyTwo, u"7"}}},
        {"device fax for callers offering no choice", abif::CsvToDeviceFaxPlain, kNameNumber, TRUE, faxRows,
         {{u"Ann", u"0123-45*#"}, {u"Colon", u"12:=3"}, {thirtyTwo, u"7"}}},
        {"the first row imported without a title", abif::CsvToDeviceFax, kNameNumber, FALSE, "Name,1\r\nB,2",
         {{u"Name", u"1"}, {u"B", u"2"}}},
        {"a valid title row is never imported", abif::CsvToDeviceFax, kNameNumber, TRUE, "Name,1\r\nB,2", {{u"B", u"2"}}},
        {"the PC-fax book takes any name", abif::CsvToPcFax, kAllFour, TRUE,
         "N,F,C,O\r\nRen\xE9,1,Co,\"a\r\nb\"\r\nShort,2\r\nPlus,+1,x,y\r\n",
         {{u"René", u"1", u"Co", u"a\r\nb"}, {u"Short", u"2", u"", u""}}},
        {"columns in another order", abif::CsvToPcFax, kReordered, FALSE, "5,Co,Name\r\n",
         {{u"Name", u"5", u"Co", u""}}},
        {"device e-mail", abif::CsvToDeviceEMail, kNameNumber, FALSE,
         "Ann,a.b-c_d@x.org\r\nPlus,b+c@x.org\r\nRen\xE9,r@x.org\r\nNoAt,plain\r\n",
         {{u"Ann", u"a.b-c_d@x.org"}, {u"NoAt", u"plain"}}},
        {"an unassigned number", abif::CsvToDeviceFax, kNameOnly, FALSE, "a,1\r\n", {}},
        {"an unknown destination", 3, kNameNumber, FALSE, "a,1\r\n", {}},
        {"a file ending inside an open quote", abif::CsvToDeviceFax, kNameNumber, FALSE, "a,1\r\nb,\"2\r\n", {{u"a", u"1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(kIn, c.bytes);
        abif::CAbifData d;
        EXPECT_EQ(abif::ReadCsvAll(w(kIn), c.destination, d, c.assignment, c.title), ABIF_OK);
        EXPECT_EQ(imported(d, c.destination), c.kept);
        EXPECT_EQ(d.fax.count() + d.myFax.count() + d.eMail.count(), LONG(c.kept.size()));
    }
}

// Python's file, with its byte-order mark and without one (as scripts write UTF-8), reads as its
// records; so does one without a mark whose bytes are no UTF-8 (read as ANSI).
TEST_F(CsvFiles, PythonsFileImportsAsItsRecords) {
    for (const char* encoding : {"utf-8-sig", "utf-8", "cp1252"}) {
        SCOPED_TRACE(encoding);
        const auto said = m714e::test::capture("/usr/bin/python3 " + std::string(M714E_CSV_CHECK) + " write " +
                                               host(kIn).string() + " " + encoding);
        ASSERT_EQ(said.status, 0);
        EXPECT_EQ(bytesOf(kIn).substr(0, 3) == "\xEF\xBB\xBF", std::string(encoding) == "utf-8-sig");
        abif::CAbifData d;
        ASSERT_EQ(abif::ReadCsvAll(w(kIn), abif::CsvToPcFax, d, kAllFour, TRUE), ABIF_OK);
        // Python's rows but the title, each line break inside a field read as CR LF.
        Records expected = unhexed(said.out);
        expected.erase(expected.begin());
        for (Record& row : expected) {
            for (std::u16string& f : row) {
                std::u16string crlf;
                for (size_t i = 0; i < f.size(); ++i) {
                    if (f[i] == u'\r' && i + 1 < f.size() && f[i + 1] == u'\n') ++i;
                    if (f[i] == u'\n' || f[i] == u'\r') crlf += u"\r\n";
                    else crlf += f[i];
                }
                f = crlf;
            }
        }
        EXPECT_EQ(imported(d, abif::CsvToPcFax), expected);
    }
}

class CsvExport : public CsvFiles {
protected:
    void SetUp() override {
        CsvFiles::SetUp();
        module = LoadLibraryW(w(u"bookport.dll"));
        ASSERT_NE(module, nullptr);
        exportCsv = reinterpret_cast<decltype(exportCsv)>(GetProcAddress(module, "Abif_Export"));
        ASSERT_NE(exportCsv, nullptr);
        EXPECT_EQ(reinterpret_cast<decltype(exportCsv)>(GetProcAddress(module, MAKEINTRESOURCEA(51))), exportCsv);
        create = reinterpret_cast<decltype(create)>(GetProcAddress(module, "ABIFData_Create"));
        destroy = reinterpret_cast<decltype(destroy)>(GetProcAddress(module, "ABIFData_Delete"));
        addMyFax = reinterpret_cast<decltype(addMyFax)>(GetProcAddress(module, "ABIFData_Add_MyFax"));
        addFax = reinterpret_cast<decltype(addFax)>(GetProcAddress(module, "ABIFData_Add_Fax"));
        addEMail = reinterpret_cast<decltype(addEMail)>(GetProcAddress(module, "ABIFData_Add_EMail"));
        ASSERT_TRUE(create && destroy && addMyFax && addFax && addEMail);
        data = create();
    }
    void TearDown() override {
        if (data) destroy(data);
        if (module) FreeLibrary(module);
        unsetenv("M714E_ACP");
        CsvFiles::TearDown();
    }
    HMODULE module = nullptr;
    HABIFDATA data = nullptr;
    DWORD(WINAPI* exportCsv)(LPCWSTR, DWORD, HABIFDATA) = nullptr;
    HABIFDATA(WINAPI* create)() = nullptr;
    void(WINAPI* destroy)(HABIFDATA) = nullptr;
    DWORD(WINAPI* addMyFax)(HABIFDATA, LONG, const CAbifMyFaxData*) = nullptr;
    DWORD(WINAPI* addFax)(HABIFDATA, LONG, const CAbifFaxData*) = nullptr;
    DWORD(WINAPI* addEMail)(HABIFDATA, LONG, const CAbifEMailData*) = nullptr;
};

CAbifMyFaxData pcFax(const std::u16string& name, const std::u16string& number, const std::u16string& company,
                     const std::u16string& note) {
    CAbifMyFaxData r{};
    PUT(r, Name, name);
    PUT(r, FaxNumber, number);
    PUT(r, Company, company);
    PUT(r, Note, note);
    return r;
}

TEST_F(CsvExport, EachKindAsItsBytesAndAsPythonReadsThem) {
    const CAbifMyFaxData entries[] = {pcFax(u"Doe, Jane", u"1", u"", u"one\r\ntwo"),
                                      pcFax(u"Say \"x\"", u"2", u"Caf\u00e9", u"cr\ronly"),
                                      pcFax(u"Plain", u"3", u"Co", u"")};
    ASSERT_EQ(addMyFax(data, 3, entries), ABIF_OK);
    CAbifFaxData fax{};
    fax.Id = 65535;
    PUT(fax, Name, u"Ann");
    PUT(fax, FaxNumber, u"0-1");
    ASSERT_EQ(addFax(data, 1, &fax), ABIF_OK);
    CAbifEMailData mail{};
    mail.Id = 7;
    PUT(mail, Name, u"Bob");
    PUT(mail, Address, u"b@x.org");
    ASSERT_EQ(addEMail(data, 1, &mail), ABIF_OK);
    struct Case {
        DWORD kind;
        std::string bytes;
        Records python;  // the fields python3's csv reads back
    };
    const Case cases[] = {
        {1, "\"Doe, Jane\",1,,\"one\ntwo\"\r\n\"Say \"\"x\"\"\",2,Caf\xE9,\"cr\nonly\"\r\nPlain,3,Co,\r\n",
         {{u"Doe, Jane", u"1", u"", u"one\ntwo"}, {u"Say \"x\"", u"2", u"Café", u"cr\nonly"}, {u"Plain", u"3", u"Co", u""}}},
        {2, "65535,Ann,0-1\r\n", {{u"65535", u"Ann", u"0-1"}}},
        {4, "7,Bob,b@x.org\r\n", {{u"7", u"Bob", u"b@x.org"}}},
        {8, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        writeBytes(kOut, "an older file");
        ASSERT_EQ(exportCsv(w(kOut), c.kind, data), ABIF_OK);
        EXPECT_EQ(bytesOf(kOut), c.bytes);
        EXPECT_EQ(pythonReads(kOut, "cp1252"), hexed(c.python));
    }
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(host(u"C:\\Books"))) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // nothing beside the target
}

// A book exported and read back, for books the ANSI code page (1252) holds and books it does not:
// the first as ANSI bytes, the others as UTF-8 behind its mark with the notice; python3 reads
// each file to the same texts, and the reader gives back every entry whole.
TEST_F(CsvExport, EveryTextComesBackWholeWhateverItsScript) {
    const struct {
        const char* what;
        std::vector<CAbifMyFaxData> entries;
        DWORD result;
    } books[] = {
        {"Latin-1", {pcFax(u"Zo\u00eb M\u00fcller", u"1", u"Caf\u00e9", u"\u00bfs\u00ed?"), pcFax(u"Jos\u00e9", u"2", u"", u"")},
         ABIF_OK},
        {"Cyrillic and Japanese",
         {pcFax(u"\u041a\u0438\u0440\u0438\u043b\u043b", u"3", u"\u041e\u041e\u041e", u""),
          pcFax(u"\u5c71\u7530 \u592a\u90ce", u"4", u"\u682a\u5f0f\u4f1a\u793e", u"\u30e1\u30e2")},
         ABIF_S_EXPORTED_UTF8},
        {"a mix", {pcFax(u"Zo\u00eb", u"5", u"", u""), pcFax(u"\u0410\u043d\u043d\u0430, \u5c71\u7530", u"6", u"\"x\"", u"a\r\nb")},
         ABIF_S_EXPORTED_UTF8},
    };
    for (const auto& b : books) {
        SCOPED_TRACE(b.what);
        HABIFDATA h = create();
        ASSERT_EQ(addMyFax(h, LONG(b.entries.size()), b.entries.data()), ABIF_OK);
        EXPECT_EQ(exportCsv(w(kOut), abif::CsvExportPcFax, h), b.result);
        destroy(h);
        const bool utf8 = b.result == ABIF_S_EXPORTED_UTF8;
        EXPECT_EQ(bytesOf(kOut).substr(0, 3) == "\xEF\xBB\xBF", utf8);
        Records rows;
        for (const CAbifMyFaxData& e : b.entries) {
            rows.push_back({TEXT_OF(e, Name), TEXT_OF(e, FaxNumber), TEXT_OF(e, Company), TEXT_OF(e, Note)});
        }
        // python3 reads a line break inside a field as the single LF the writer wrote.
        Records python = rows;
        for (Record& r : python)
            for (std::u16string& f : r)
                for (size_t at; (at = f.find(u"\r\n")) != std::u16string::npos;) f.replace(at, 2, u"\n");
        EXPECT_EQ(pythonReads(kOut, utf8 ? "utf-8-sig" : "cp1252"), hexed(python));
        abif::CAbifData back;
        ASSERT_EQ(abif::ReadCsvAll(w(kOut), abif::CsvToPcFax, back, kAllFour, FALSE), ABIF_OK);
        EXPECT_EQ(imported(back, abif::CsvToPcFax), rows);
    }
    // A device book of names beyond the code page is written whole as well.
    CAbifFaxData fax{};
    fax.Id = 1;
    PUT(fax, Name, u"\u041a\u0438\u0440\u0438\u043b\u043b");
    PUT(fax, FaxNumber, u"0-1");
    ASSERT_EQ(addFax(data, 1, &fax), ABIF_OK);
    EXPECT_EQ(exportCsv(w(kOut), abif::CsvExportDeviceFax, data), ABIF_S_EXPORTED_UTF8);
    EXPECT_EQ(pythonReads(kOut, "utf-8-sig"), hexed({{u"1", u"\u041a\u0438\u0440\u0438\u043b\u043b", u"0-1"}}));
}

TEST_F(CsvExport, TheHostsCodePageAndFailures) {
    setenv("M714E_ACP", "932", 1);
    const CAbifMyFaxData entry = pcFax(u"山田 太郎", u"03-1234", u"株式会社", u"メモ");
    ASSERT_EQ(addMyFax(data, 1, &entry), ABIF_OK);
    ASSERT_EQ(exportCsv(w(kOut), 1, data), ABIF_OK);
    const auto iconv = m714e::test::runCommand("iconv -f CP932 -t UTF-8 " + host(kOut).string());
    ASSERT_EQ(iconv.status, 0) << iconv.err;
    EXPECT_EQ(iconv.out, "山田 太郎,03-1234,株式会社,メモ\r\n");
    EXPECT_EQ(pythonReads(kOut, "cp932"), hexed({{u"山田 太郎", u"03-1234", u"株式会社", u"メモ"}}));
    unsetenv("M714E_ACP");

    EXPECT_EQ(exportCsv(w(u"C:\\Books\\Nowhere\\out.csv"), 1, data), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(exportCsv(w(kOut), 1, nullptr), ABIF_E_HANDLE);
    int stray = 0;
    EXPECT_EQ(exportCsv(w(kOut), 1, &stray), ABIF_E_HANDLE);
    EXPECT_EQ(exportCsv(nullptr, 1, data), ABIF_E_NULL);
    // A target that cannot be replaced keeps what it was.
    fs::create_directories(host(u"C:\\Books\\folder.csv"));
    EXPECT_NE(exportCsv(w(u"C:\\Books\\folder.csv"), 1, data), ABIF_OK);
    EXPECT_TRUE(fs::is_directory(host(u"C:\\Books\\folder.csv")));
}

abif::CAbifData bookOfRows(size_t rows, char letter) {
    abif::CAbifData d;
    d.fax.limit = abif::kNoLimit;
    for (size_t i = 0; i < rows; ++i) {
        CAbifFaxData r{};
        r.Id = WORD(i + 1);
        PUT(r, Name, std::u16string(20, char16_t(letter)));
        PUT(r, FaxNumber, u"0123456789");
        EXPECT_EQ(d.fax.Add(r), ABIF_OK);
    }
    return d;
}

TEST(CsvChild, ExportsUntilKilled) {
    int ready, release;
    if (!m714e::test::childEnds(ready, release)) GTEST_SKIP() << "run by CsvExport.AKilledExportLeavesTheOldOrTheNewFile";
    const abif::CAbifData books[] = {bookOfRows(300, 'O'), bookOfRows(500, 'N')};
    ASSERT_EQ(::write(ready, "R", 1), 1);
    for (unsigned i = 0;; ++i) ASSERT_EQ(abif::ExportCsv(w(kOut), abif::CsvExportDeviceFax, books[i % 2]), ABIF_OK);
}

TEST_F(CsvExport, AKilledExportLeavesTheOldOrTheNewFile) {
    ASSERT_EQ(abif::ExportCsv(w(kOut), abif::CsvExportDeviceFax, bookOfRows(300, 'O')), ABIF_OK);
    const std::string old = bytesOf(kOut);
    ASSERT_EQ(abif::ExportCsv(w(kOut), abif::CsvExportDeviceFax, bookOfRows(500, 'N')), ABIF_OK);
    const std::string fresh = bytesOf(kOut);
    std::mt19937 random(712);
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        m714e::test::ChildPipes child;
        ASSERT_TRUE(child.start("CsvChild.ExportsUntilKilled"));
        ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 5000)(random)));
        ::kill(child.pid, SIGKILL);
        EXPECT_EQ(child.finish(), 128 + SIGKILL);
        const std::string now = bytesOf(kOut);
        ASSERT_TRUE(now == old || now == fresh) << now.size();
    }
}

// The round trip through the simulated device: the parent imports a CSV file as device fax
// entries and writes them to the device, a second process reads the device's book and exports
// its fax entries, which python3's csv reads as the imported rows.
constexpr DWORD kNoWindow = 0x800;
constexpr char16_t kDeviceName[] = u"Corvane M714e Scanner";

TEST(CsvChild, ReadsTheDeviceAndExports) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by CsvExport.ADeviceBookImportedInOneProcessExportsInAnother";
    HMODULE m = LoadLibraryW(w(u"bookport.dll"));
    ASSERT_NE(m, nullptr);
    auto create = reinterpret_cast<HABIFDATA(WINAPI*)()>(GetProcAddress(m, "ABIFData_Create"));
    auto destroy = reinterpret_cast<void(WINAPI*)(HABIFDATA)>(GetProcAddress(m, "ABIFData_Delete"));
    auto read = reinterpret_cast<DWORD(WINAPI*)(LPWSTR, HABIFDATA, DWORD, LPCWSTR)>(GetProcAddress(m, "AbifDevice_ReadData"));
    auto exportCsv = reinterpret_cast<DWORD(WINAPI*)(LPCWSTR, DWORD, HABIFDATA)>(GetProcAddress(m, "Abif_Export"));
    ASSERT_TRUE(create && destroy && read && exportCsv);
    std::u16string name(kDeviceName);
    name.resize(64);
    HABIFDATA book = create();
    EXPECT_EQ(read(reinterpret_cast<LPWSTR>(name.data()), book, kNoWindow, nullptr), ABIF_OK);
    EXPECT_EQ(exportCsv(w(kOut), abif::CsvExportDeviceFax, book), ABIF_OK);
    destroy(book);
    FreeLibrary(m);
}

TEST_F(CsvExport, ADeviceBookImportedInOneProcessExportsInAnother) {
    m714e::test::installDevtunnel();
    m714e::test::SimDevice device;
    device.start();
    writeBytes(kIn, "Name,Fax\r\n\"Smith, Anna\",044-123-45\r\nBob,*31#\r\nCaf\xE9,1\r\nPlus,+1\r\n\"Lee\",0-9\r\n");
    abif::CAbifData imported;
    ASSERT_EQ(abif::ReadCsvAll(w(kIn), abif::CsvToDeviceFax, imported, kNameNumber, TRUE), ABIF_OK);
    ASSERT_EQ(imported.fax.count(), 3);
    auto update = reinterpret_cast<DWORD(WINAPI*)(LPWSTR, HABIFDATA, HABIFDATA, HABIFDATA, DWORD, LPCWSTR)>(
        GetProcAddress(module, "AbifDevice_UpdateData"));
    ASSERT_NE(update, nullptr);
    ASSERT_EQ(addFax(data, imported.fax.count(), imported.fax.all().data()), ABIF_OK);
    HABIFDATA empty = create(), result = create();
    std::u16string name(kDeviceName);
    name.resize(64);
    EXPECT_EQ(update(reinterpret_cast<LPWSTR>(name.data()), empty, data, result, kNoWindow, nullptr), ABIF_OK);
    destroy(empty);
    destroy(result);
    const pid_t child = m714e::test::spawnChild("CsvChild.ReadsTheDeviceAndExports");
    ASSERT_GT(child, 0);
    ASSERT_EQ(m714e::test::waitChild(child, 60000), 0);
    EXPECT_EQ(pythonReads(kOut, "cp1252"),
              hexed({{u"1", u"Smith, Anna", u"044-123-45"}, {u"2", u"Bob", u"*31#"}, {u"3", u"Lee", u"0-9"}}));
    device.stop();
    m714e::test::removeDevtunnel();
}

}  // namespace
