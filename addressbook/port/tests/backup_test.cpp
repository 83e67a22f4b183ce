// Backups and restores through bookport's exports, read back by an outside reader (python3's
// struct and python3-cryptography's Blowfish), and restores of files this test makes from a
// backup with OpenSSL's libcrypto: each broken rule refused with the caller's book as it was.
#define OPENSSL_API_COMPAT 0x10100000L
#include "bookport.h"
#include "bookport_library.h"
#include "record_text.h"
#include "sim_device.h"

#include "test_child.h"
#include "test_python.h"
#include "win/plat.h"

#include <gtest/gtest.h>

#include <openssl/blowfish.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The built-in key, as the settings file would name it.
constexpr char kKeyHex[] = "4B19D27E05A863";
constexpr char kOtherKeyHex[] = "00112233445566";

using Bytes = std::vector<BYTE>;

Bytes readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), {});
}
void writeAll(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
DWORD be32(const BYTE* p) { return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]; }
void putBe32(BYTE* p, DWORD v) { p[0] = BYTE(v >> 24), p[1] = BYTE(v >> 16), p[2] = BYTE(v >> 8), p[3] = BYTE(v); }
DWORD sum(const BYTE* p, size_t n) {
    DWORD s = 0;
    for (size_t i = 0; i + 4 <= n; i += 4) s += be32(p + i);
    return s;
}

// A backup taken apart: what comes before the header, the header, the data (deciphered) and
// what follows; put together again with fresh sums, enciphered or not.
struct Backup {
    Bytes prologue, header, data, trailer;
    explicit Backup(const Bytes& file) {
        const std::string s(file.begin(), file.end());
        const size_t at = s.find("@PJL ENTER LANGUAGE=DOWNLOAD\r\n") + 30;
        prologue.assign(file.begin(), file.begin() + ptrdiff_t(at));
        header.assign(file.begin() + ptrdiff_t(at), file.begin() + ptrdiff_t(at + 64));
        const DWORD length = be32(&header[44]);
        data.assign(file.begin() + ptrdiff_t(at + 64), file.begin() + ptrdiff_t(at + 64 + length));
        trailer.assign(file.begin() + ptrdiff_t(at + 64 + length), file.end());
        cipher(false);
    }
    void cipher(bool encrypt) {
        BF_KEY key;
        BYTE raw[7];
        for (int i = 0; i < 7; ++i) raw[i] = BYTE(std::stoi(std::string(kKeyHex + 2 * i, 2), nullptr, 16));
        BF_set_key(&key, 7, raw);
        for (size_t i = 0; i + 8 <= data.size(); i += 8)
            BF_ecb_encrypt(&data[i], &data[i], &key, encrypt ? BF_ENCRYPT : BF_DECRYPT);
    }
    Bytes file(DWORD encoding = 2) const {
        Backup copy = *this;
        if (encoding == 2) copy.cipher(true);
        putBe32(&copy.header[44], DWORD(copy.data.size()));
        putBe32(&copy.header[48], sum(copy.data.data(), copy.data.size()));
        putBe32(&copy.header[56], encoding);
        putBe32(&copy.header[60], sum(copy.header.data(), 60));
        Bytes out = copy.prologue;
        out.insert(out.end(), copy.header.begin(), copy.header.end());
        out.insert(out.end(), copy.data.begin(), copy.data.end());
        out.insert(out.end(), copy.trailer.begin(), copy.trailer.end());
        return out;
    }
};

class BackupFile : public ::testing::Test, protected BookportLibrary {
protected:
    void SetUp() override {
        loadBookport();
        bind(backup, "Abif_PabBackup");
        bind(restore, "Abif_PabRestore");
        bind(addEMail, "ABIFData_Add_EMail");
        bind(addFaxGroup, "ABIFData_Add_FaxGroup");
        bind(addSubject, "ABIFData_Add_EMailSubject");
        bind(addBody, "ABIFData_Add_EMailBody");
        bind(countEMail, "ABIFData_GetCount_EMail");
        bind(getEMail, "ABIFData_GetAt_EMail");
        bind(limitEMail, "ABIFData_SetLimit_EMail");
        fs::create_directories(plat::hostPath(u"C:\\Backups"));
    }
    void TearDown() override {
        unloadBookport();
    }
    void addMails(HABIFDATA h, int n) {
        for (int i = 0; i < n; ++i) {
            CAbifEMailData m{};
            m.Id = WORD(i + 1);
            setText(m.Name, ("Mail " + std::to_string(i)).c_str());
            setText(m.Address, "someone@example.org");
            ASSERT_EQ(addEMail(h, 1, &m), ABIF_OK);
        }
    }
    static LPCWSTR path(const char16_t* p) { return reinterpret_cast<LPCWSTR>(p); }
    std::string check(const fs::path& file, const char* key = kKeyHex) {
        const auto said = m714e::test::capture("/usr/bin/python3 " + std::string(M714E_QBK_CHECK) + " " +
                                               file.string() + " " + key + " 2>&1");
        EXPECT_EQ(said.status, 0) << said.out;
        return said.out;
    }
    DWORD(WINAPI* backup)(LPCWSTR, HABIFDATA, DWORD);
    DWORD(WINAPI* restore)(LPCWSTR, HABIFDATA, DWORD);
    DWORD(WINAPI* addEMail)(HABIFDATA, LONG, const CAbifEMailData*);
    DWORD(WINAPI* addFaxGroup)(HABIFDATA, LONG, const CAbifFaxGroupData*);
    DWORD(WINAPI* addSubject)(HABIFDATA, LONG, const CAbifEMailSubjectData*);
    DWORD(WINAPI* addBody)(HABIFDATA, LONG, const CAbifEMailBodyData*);
    LONG(WINAPI* countEMail)(HABIFDATA);
    DWORD(WINAPI* getEMail)(HABIFDATA, LONG, CAbifEMailData*);
    DWORD(WINAPI* limitEMail)(HABIFDATA, LONG);
};

const fs::path kFile() { return plat::hostPath(u"C:\\Backups\\book.qbk"); }
constexpr char16_t kPath[] = u"C:\\Backups\\book.qbk";

TEST_F(BackupFile, AnEmptyBookAndASubjectWithABodyAsTheReaderSeesThem) {
    HABIFDATA empty = book();
    ASSERT_EQ(backup(path(kPath), empty, 0), ABIF_OK);
    std::string out = check(kFile());
    EXPECT_NE(out.find("identifier VELDA-AIO-COR version 0x00100007 encoding 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("data 896 version 1 offset 48 lengths 242,22,434,22,80,16,16,16\n"), std::string::npos) << out;
    EXPECT_NE(out.find("padding 0 zero\n"), std::string::npos) << out;
    // Both comments and the header carry one 12-digit time.
    const size_t at = out.find("stamps ");
    ASSERT_NE(at, std::string::npos);
    const std::string stamps = out.substr(at + 7, out.find('\n', at) - at - 7);
    ASSERT_EQ(stamps.size(), 12u * 3 + 8) << stamps;
    EXPECT_EQ(stamps.substr(0, 12), stamps.substr(13, 12));
    EXPECT_EQ(stamps.substr(0, 12), stamps.substr(32, 12));
    EXPECT_EQ(stamps.find_first_not_of("0123456789"), 12u);
    struct stat st{};
    ASSERT_EQ(::stat(kFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    HABIFDATA two = book();
    CAbifEMailSubjectData s{};
    setText(s.Text, "Scanned");
    CAbifEMailBodyData b{};
    setText(b.Text, "Attached.");
    ASSERT_EQ(addSubject(two, 1, &s), ABIF_OK);
    ASSERT_EQ(addBody(two, 1, &b), ABIF_OK);
    CAbifFaxGroupData g{};
    g.Id = 3;
    setText(g.Name, "Team");
    ASSERT_EQ(addFaxGroup(two, 1, &g), ABIF_OK);
    ASSERT_EQ(backup(path(kPath), two, 0), ABIF_OK);
    out = check(kFile());
    // The group adds 38 bytes to the fax write.
    EXPECT_NE(out.find("data 1192 version 1 offset 48 lengths 242,22,432,60,80,16,68,218\n"), std::string::npos) << out;
    EXPECT_NE(out.find("fax-group 3 Team []\ndelete server 32\nsubject Scanned\nbody Attached.\n"), std::string::npos) << out;
    for (const char* line : {"delete email 100\n", "delete email-group 10\n", "delete fax 200\n", "delete fax-group 5\n",
                             "delete server 32\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

TEST_F(BackupFile, ASubjectAndABodyPadTheDataToItsBlocks) {
    HABIFDATA two = book();
    CAbifEMailSubjectData s{};
    setText(s.Text, "Scanned");
    CAbifEMailBodyData b{};
    setText(b.Text, "Attached.");
    ASSERT_EQ(addSubject(two, 1, &s), ABIF_OK);
    ASSERT_EQ(addBody(two, 1, &b), ABIF_OK);
    ASSERT_EQ(backup(path(kPath), two, 0), ABIF_OK);
    const std::string out = check(kFile());
    EXPECT_NE(out.find("data 1152 version 1 offset 48 lengths 242,22,434,22,80,16,68,218\n"), std::string::npos) << out;
    EXPECT_NE(out.find("padding 2 zero\n"), std::string::npos) << out;
    HABIFDATA back = book();
    EXPECT_EQ(restore(path(kPath), back, 0), ABIF_OK);
}

TEST_F(BackupFile, RestoresOfMadeFilesPassOrLeaveTheBookAsItWas) {
    HABIFDATA source = book();
    addMails(source, 6);
    ASSERT_EQ(backup(path(kPath), source, 0), ABIF_OK);
    const Backup good(readAll(kFile()));
    ASSERT_EQ(good.file(), readAll(kFile()));  // taken apart and put together unchanged
    auto withPrologue = [&](const std::string& extra) {
        Backup b = good;
        const std::string head(b.prologue.begin(), b.prologue.end());
        const size_t at = head.find("@PJL ENTER");
        std::string changed = head.substr(0, at) + extra + head.substr(at);
        b.prologue.assign(changed.begin(), changed.end());
        return b.file();
    };
    auto withHead = [&](DWORD count, DWORD offset) {
        Backup b = good;
        putBe32(&b.data[8], count);
        putBe32(&b.data[4], offset);
        return b.file();
    };
    Bytes flipped = good.file();
    flipped[good.prologue.size() + 64 + 100] ^= 1;
    Bytes huge = good.file();
    putBe32(&huge[good.prologue.size() + 44], 0x80000000);
    putBe32(&huge[good.prologue.size() + 60], sum(&huge[good.prologue.size()], 60));
    huge.resize(2048);
    Bytes cut = good.file();
    cut.resize(cut.size() - 20);
    Bytes odd = good.file();
    putBe32(&odd[good.prologue.size() + 44], 900);
    putBe32(&odd[good.prologue.size() + 60], sum(&odd[good.prologue.size()], 60));
    struct Case {
        const char* name;
        Bytes file;
        DWORD result;
        LONG mails;  // what the book holds afterwards (it held 1)
    };
    const Case cases[] = {
        {"as written", good.file(), ABIF_OK, 6},
        {"an extra @ line", withPrologue("@PJL SET JOBNAME=\"x\"\r\n"), ABIF_OK, 6},
        {"a line without @", withPrologue("PJL COMMENT\r\n"), ABIF_E_FORMAT, 1},
        {"one data byte changed", flipped, ABIF_E_FORMAT, 1},
        {"plain data", good.file(0), ABIF_OK, 6},
        // The head's rule holds; the two packets read from byte 24 on (the other lengths) hold no records.
        {"two packets at 24", withHead(2, 24), ABIF_OK, 0},
        {"two packets at 48", withHead(2, 48), ABIF_E_FORMAT, 1},
        {"2^31 data bytes in 2 KB", huge, ABIF_E_FORMAT, 1},
        {"a length of no whole blocks", odd, ABIF_E_FORMAT, 1},
        {"cut in the data", cut, ABIF_E_FORMAT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(kFile(), c.file);
        HABIFDATA target = book();
        addMails(target, 1);
        EXPECT_EQ(restore(path(kPath), target, 0), c.result);
        EXPECT_EQ(countEMail(target), c.mails);
    }
    // Six entries into a limit of five: refused whole.
    writeAll(kFile(), good.file());
    HABIFDATA small = book();
    addMails(small, 1);
    ASSERT_EQ(limitEMail(small, 5), ABIF_OK);
    EXPECT_EQ(restore(path(kPath), small, 0), ABIF_E_LIMIT);
    EXPECT_EQ(countEMail(small), 1);
    // A missing file is its Windows error.
    EXPECT_EQ(restore(path(u"C:\\Backups\\none.qbk"), small, 0), DWORD(ERROR_FILE_NOT_FOUND));
}

// A name whose UTF-8 form passes the device's field is kept in the backup as a device keeps it,
// cut at a letter, and the result says which field it was (an e-mail entry's name).
TEST_F(BackupFile, ANameCutToItsDeviceFieldIsReported) {
    HABIFDATA source = book();
    CAbifEMailData m{};
    m.Id = 1;
    for (int i = 0; i < 32; ++i) m.Name[i] = WCHAR(0x0430 + i);
    setText(m.Address, "someone@example.org");
    ASSERT_EQ(addEMail(source, 1, &m), ABIF_OK);
    EXPECT_EQ(backup(path(kPath), source, 0), AbifTextCutNotice(0, 1));
    HABIFDATA back = book();
    ASSERT_EQ(restore(path(kPath), back, 0), ABIF_OK);
    ASSERT_EQ(countEMail(back), 1);
    CAbifEMailData got{};
    ASSERT_EQ(getEMail(back, 0, &got), ABIF_OK);
    EXPECT_EQ(TEXT_OF(got, Name), std::u16string(reinterpret_cast<const char16_t*>(m.Name), 16));
}

TEST_F(BackupFile, AFailedBackupLeavesTheOldFileAndAKeyFromTheSettingsIsUsed) {
    HABIFDATA good = book();
    addMails(good, 2);
    ASSERT_EQ(backup(path(kPath), good, 0), ABIF_OK);
    const Bytes before = readAll(kFile());
    // A group of more members than its record holds cannot be built.
    HABIFDATA broken = book();
    CAbifFaxGroupData g{};
    g.Id = 1;
    g.MemberCount = 201;
    ASSERT_EQ(addFaxGroup(broken, 1, &g), ABIF_OK);
    EXPECT_EQ(backup(path(kPath), broken, 0), ABIF_E_FAILED);
    EXPECT_EQ(readAll(kFile()), before);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(kFile().parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // nothing left beside it
    // A folder that is not there: the Windows error, nothing written.
    EXPECT_EQ(backup(path(u"C:\\Nowhere\\book.qbk"), good, 0), DWORD(ERROR_PATH_NOT_FOUND));

    // A copy of the library whose settings name another key writes with it.
    const fs::path dir = plat::hostPath(u"C:\\Program Files\\Corvane");
    fs::create_directories(dir);
    fs::copy_file(m714e::test::binDir() / "bookport.so", dir / "keyed.so", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "keyed.INI") << "[Backup]\nKey=" << kOtherKeyHex << "\n";
    const HMODULE keyed = LoadLibraryW(path(u"C:\\Program Files\\Corvane\\keyed.dll"));
    ASSERT_NE(keyed, nullptr);
    auto keyedBackup = reinterpret_cast<DWORD(WINAPI*)(LPCWSTR, HABIFDATA, DWORD)>(GetProcAddress(keyed, "Abif_PabBackup"));
    auto keyedCreate = reinterpret_cast<HABIFDATA(WINAPI*)()>(GetProcAddress(keyed, "ABIFData_Create"));
    auto keyedDelete = reinterpret_cast<void(WINAPI*)(HABIFDATA)>(GetProcAddress(keyed, "ABIFData_Delete"));
    HABIFDATA own = keyedCreate();
    EXPECT_EQ(keyedBackup(path(kPath), own, 0), ABIF_OK);
    keyedDelete(own);
    FreeLibrary(keyed);
    EXPECT_NE(check(kFile(), kOtherKeyHex).find("data 896 version 1 offset 48 lengths 242,22,434,22,80,16,16,16\n"),
              std::string::npos);
    HABIFDATA back = book();
    EXPECT_EQ(restore(path(kPath), back, 0), ABIF_E_FORMAT);  // not this library's key
}

// Played by a second process: a backup of a book taken again and again until it is killed.
TEST_F(BackupFile, BacksUpUntilKilled) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by BackupFile.SideFilesOfKilledBackupsGoWithTheNextBackup";
    HABIFDATA h = book();
    addMails(h, 100);
    for (;;) ASSERT_EQ(backup(path(kPath), h, 0), ABIF_OK);
}

// What backups killed while writing leave beside the file goes with the next backup of it: a
// side file whose writer is gone, named as this release or an earlier one names it; a live
// process's and another pattern's stay.
TEST_F(BackupFile, SideFilesOfKilledBackupsGoWithTheNextBackup) {
    const fs::path folder = kFile().parent_path();
    const auto sideFiles = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != "book.qbk") names.push_back(e.path().filename().string());
        return names;
    };
    for (int k = 0; k < 30; ++k) {
        const pid_t child = m714e::test::spawnChild("BackupFile.BacksUpUntilKilled");
        ASSERT_GT(child, 0);
        usleep(useconds_t(30000 + 3000 * k));  // moments spread over the child's first backups
        ASSERT_EQ(kill(child, SIGKILL), 0);
        EXPECT_EQ(m714e::test::waitChild(child), 128 + SIGKILL);
    }
    const pid_t ended = m714e::test::spawnChild("BackupFile.NoSuchTest");
    ASSERT_GT(ended, 0);
    ASSERT_EQ(m714e::test::waitChild(ended), 0);
    char gone[32];
    std::snprintf(gone, sizeof gone, "%x", unsigned(ended));
    for (const std::string& name : {std::string("book.qbk.") + gone + "-1f~", std::string("book.qbk.") + gone + "~",
                                    std::string("book.qbk.1-1~"), std::string("book.qbk.old~")})
        std::ofstream(folder / name) << "left";
    HABIFDATA h = book();
    addMails(h, 2);
    ASSERT_EQ(backup(path(kPath), h, 0), ABIF_OK);
    EXPECT_EQ(sideFiles(), (std::vector<std::string>{"book.qbk.1-1~", "book.qbk.old~"}))
        << "the init process's and another pattern's stay";
}

}  // namespace
