// The quick-setting file: its blocks as an outside Blowfish reader finds them, what is written
// and read back, and what a damaged or foreign file gets.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <winreg.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cbk_quick_file.h"
#include "test_python.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

const char16_t* kFolder = u"C:\\Users\\User\\AppData\\Roaming\\Corvane\\M714e\\Contact Ledger";
const char16_t* kFile = u"C:\\Users\\User\\AppData\\Roaming\\Corvane\\M714e\\Contact Ledger\\Data.dat";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string outsideReading(const fs::path& from, const char* keyHex = "506567486f726e00") {
    // The reader takes plain words: a copy at a path without blanks.
    const fs::path file = plat::hostRoot() / "check.dat";
    fs::copy_file(from, file, fs::copy_options::overwrite_existing);
    const auto r = m714e::test::capture("/usr/bin/python3 " + std::string(m714e_source_root) +
                                        "/addressbook/editor/tests/quick_file_check.py " + file.string() + " " + keyHex);
    EXPECT_EQ(r.status, 0);
    return r.out;
}

std::unique_ptr<CAdrShareData> record(WORD id, const char16_t* share) {
    auto r = std::make_unique<CAdrShareData>();
    r->m_bShared = 1;
    r->m_bAutoShare = 1;
    r->m_wServerId = id;
    r->m_strComputer = u"DESK-7";
    r->m_strPath = u"office";
    r->m_strShareName = share;
    r->m_strFolder = u"d:\\scans";
    r->m_strLoginName = u"Cor_ab12CD34";
    r->m_strPassword = u"k3Q9pLmZ2xV7aB";
    return r;
}

TEST(QuickSettingFile, TheHeaderAsAnOutsideReaderDeciphersIt) {
    CCbkQuickCipher cipher;
    ASSERT_TRUE(cipher.Load());
    CCbkQuickSettings settings;
    settings.m_strScanPassword = u"ab";
    // The folder is missing: it is made with its parents.
    ASSERT_TRUE(WriteQuickSettingFile(kFolder, kFile, cipher, settings));
    const fs::path file = plat::hostPath(kFile);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(fs::file_size(file), 8u + 32u);
    // 4 + 9 version, 1 flag, 4 + 1 empty user, 4 + 3 password, 2 count: 28 bytes.
    EXPECT_EQ(outsideReading(file),
              std::string("1c00000000000000 ") + "09000000" + "566572312e302e3000" + "00" + "0100000000" +
                  "03000000616200" + "0000\n");
}

TEST(QuickSettingFile, RecordsRoundTripAndOnlyThoseWithAnIdAndAShareAreWritten) {
    CCbkQuickCipher cipher;
    ASSERT_TRUE(cipher.Load());
    CCbkQuickSettings settings;
    settings.m_bScanUserCreated = 1;
    settings.m_strScanUser = u"Cor_ab12CD34";
    settings.m_strScanPassword = u"k3Q9pLmZ2xV7aB";
    settings.m_records.push_back(record(3, u"SCAN_AB12CD34$"));
    settings.m_records.push_back(record(0, u"SCAN_ZERO$"));  // no server id: not written
    settings.m_records.push_back(record(5, u""));            // no share: not written
    settings.m_records.push_back(record(32, u"SCAN_LAST$"));
    ASSERT_TRUE(WriteQuickSettingFile(kFolder, kFile, cipher, settings));
    CCbkQuickSettings back;
    ASSERT_EQ(ReadQuickSettingFile(kFile, cipher, back), CbkQuickRead::Loaded);
    EXPECT_EQ(back.m_bScanUserCreated, 1);
    EXPECT_EQ(std::u16string(back.m_strScanUser.GetString()), u"Cor_ab12CD34");
    EXPECT_EQ(std::u16string(back.m_strScanPassword.GetString()), u"k3Q9pLmZ2xV7aB");
    ASSERT_EQ(back.m_records.size(), 2u);
    EXPECT_EQ(back.m_records[0]->m_wServerId, 3);
    EXPECT_EQ(back.m_records[1]->m_wServerId, 32);
    EXPECT_TRUE(back.m_records[0]->IsEqual(settings.m_records[0].get(), 2));
    EXPECT_EQ(back.m_records[0]->m_bCreateUser, FALSE);
    EXPECT_EQ(back.m_records[0]->m_nRecordNo, 0);
    // The outside reader finds the header and two record blocks.
    const std::string reading = outsideReading(plat::hostPath(kFile));
    EXPECT_EQ(std::count(reading.begin(), reading.end(), '\n'), 3);
    EXPECT_EQ(fs::exists(plat::hostPath(std::u16string(kFile) + u".new")), false);
}

TEST(QuickSettingFile, MissingForeignAndDamagedFiles) {
    CCbkQuickCipher cipher;
    ASSERT_TRUE(cipher.Load());
    CCbkQuickSettings read;
    EXPECT_EQ(ReadQuickSettingFile(kFile, cipher, read), CbkQuickRead::Missing);

    CCbkQuickSettings settings;
    settings.m_strScanUser = u"Cor_x";
    settings.m_records.push_back(record(3, u"SCAN_AB12CD34$"));
    ASSERT_TRUE(WriteQuickSettingFile(kFolder, kFile, cipher, settings));
    const fs::path file = plat::hostPath(kFile);
    const std::string good = slurp(file);

    // Cut anywhere inside a block, or a block claiming more than its buffer: refused, kept.
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"half a head", good.substr(0, 4)},
        {"the header's body cut", good.substr(0, 20)},
        {"the record block missing", good.substr(0, 40)},
        {"the record cut", good.substr(0, good.size() - 8)},
    };
    // A head announcing 2000 bytes.
    {
        BYTE length[8] = {0xD0, 0x07}, head[16] = {};
        cipher.Encode(head, length, 4);
        cases.push_back({"a length above the buffer", std::string(reinterpret_cast<char*>(head), 8) + std::string(2000, 'x')});
    }
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        CCbkQuickSettings out;
        out.m_strScanUser = u"stale";
        EXPECT_EQ(ReadQuickSettingFile(kFile, cipher, out), CbkQuickRead::Defect) << c.what;
        EXPECT_TRUE(out.m_records.empty()) << c.what;
        EXPECT_TRUE(out.m_strScanUser.IsEmpty()) << c.what;
        EXPECT_TRUE(fs::exists(file)) << c.what << ": the file is left as it is";
    }

    // Another version's file is deleted.
    {
        BYTE plain[16] = {9, 0, 0, 0, 'V', 'e', 'r', '2', '.', '0', '.', '0', 0, 0, 0, 0};
        BYTE length[8] = {13}, out[32] = {};
        cipher.Encode(out, length, 4);
        cipher.Encode(out + 8, plain, 13);
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<char*>(out), 24);
        CCbkQuickSettings foreign;
        EXPECT_EQ(ReadQuickSettingFile(kFile, cipher, foreign), CbkQuickRead::WrongVersion);
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST(QuickSettingFile, TheKeyIsASettingWithItsDefault) {
    EXPECT_EQ(std::u16string(QuickSettingKey().GetString()), u"PegHorn");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane\\Contact Ledger", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string other = u"Other";
    RegSetValueExW(key, u"QuickSettingKey", 0, REG_SZ, reinterpret_cast<const BYTE*>(other.c_str()), 12);
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(QuickSettingKey().GetString()), u"Other");
    CCbkQuickCipher cipher;
    ASSERT_TRUE(cipher.Load());
    CCbkQuickSettings settings;
    ASSERT_TRUE(WriteQuickSettingFile(kFolder, kFile, cipher, settings));
    EXPECT_EQ(outsideReading(plat::hostPath(kFile), "4f7468657200").substr(0, 17), "1a00000000000000 ") << "26 bytes: no password";
}

}  // namespace
