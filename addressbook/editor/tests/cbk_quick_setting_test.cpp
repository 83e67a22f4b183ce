// The quick setting's work for the document on the simulated machine: a record shared with the
// scan user made for it, unshared and the last user deleted when it goes, a folder unshared
// behind the program's back offered again, and the records kept in Data.dat.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <lm.h>
#include <winuser.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cbk_quick_setting.h"
#include "cbk_share_helpers.h"
#include "plat_ui.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<CAdrShareData> autoRecord(WORD id) {
    auto r = std::make_unique<CAdrShareData>();
    r->m_bAutoShare = 1;
    r->m_bCreateUser = TRUE;
    r->m_wServerId = id;
    WCHAR computer[16];
    DWORD size = 16;
    GetComputerNameW(computer, &size);
    r->m_strComputer = computer;
    r->m_strShareName = u"SCAN_Q1$";
    r->m_strFolder = u"D:\\Scans\\Office";
    r->m_strPath = u"";
    r->m_strLoginName = u"Cor_quick";
    r->m_strPassword = u"k3Q9pLmZ2xV7aB";
    return r;
}

bool userExists(const char16_t* name) {
    LPBYTE buffer = nullptr;
    const bool found = NetUserGetInfo(nullptr, name, 0, &buffer) == NERR_Success;
    NetApiBufferFree(buffer);
    return found;
}

TEST(QuickSetting, ARecordIsSharedWithItsUserAndTheLastUserGoesWithIt) {
    fs::create_directories(plat::hostRoot() / "drive_d" / "Scans" / "Office");
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    CCbkQuickSetting quick(FALSE);
    quick.m_strScanUser = u"Cor_quick";
    quick.m_strScanPassword = u"k3Q9pLmZ2xV7aB";
    auto record = autoRecord(3);
    ASSERT_EQ(quick.ApplyShareRecord(record.get()), 1);
    EXPECT_EQ(quick.m_bScanUserCreated, 1);
    EXPECT_EQ(record->m_bShared, 1);
    EXPECT_TRUE(userExists(u"Cor_quick"));
    EXPECT_EQ(std::u16string(GetShareNameOfFolder(u"D:\\Scans\\Office").GetString()), u"SCAN_Q1$");
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    // Applied again: nothing more to do.
    EXPECT_EQ(quick.ApplyShareRecord(record.get()), 1);

    // The destination deleted and the book saved: the folder unshared, the user no longer used.
    ASSERT_EQ(quick.ClearShareRecord(record.get()), 1);
    EXPECT_EQ(record->m_bShared, 0);
    EXPECT_TRUE(GetShareNameOfFolder(u"D:\\Scans\\Office").IsEmpty());
    quick.ReleaseUnusedScanUser({});
    EXPECT_FALSE(userExists(u"Cor_quick"));
    EXPECT_EQ(quick.m_bScanUserCreated, 0);
    EXPECT_TRUE(quick.m_strScanUser.IsEmpty());
    EXPECT_TRUE(quick.m_strScanPassword.IsEmpty());
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, u"The folder sharing has been disabled.");
    EXPECT_EQ(calls[1].text, u"The Scan Service User has been deleted.");
    // A record that does not share by itself, and none at all.
    record->m_bAutoShare = 0;
    EXPECT_EQ(quick.ApplyShareRecord(record.get()), 1);
    EXPECT_EQ(quick.ApplyShareRecord(nullptr), 0);
    EXPECT_EQ(quick.ClearShareRecord(nullptr), 0);
}

TEST(QuickSetting, AFolderUnsharedBehindTheProgramsBackIsOfferedAgain) {
    fs::create_directories(plat::hostRoot() / "drive_d" / "Scans" / "Office");
    CCbkQuickSetting quick(FALSE);
    quick.m_strScanUser = u"Cor_quick";
    quick.m_strScanPassword = u"k3Q9pLmZ2xV7aB";
    auto record = autoRecord(3);
    {
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        ASSERT_EQ(quick.ApplyShareRecord(record.get()), 1);
    }
    WCHAR share[] = u"SCAN_Q1$";
    ASSERT_EQ(NetShareDel(nullptr, share, 0), DWORD(NERR_Success));
    plat::ui::ScriptedMessageBoxes boxes({IDYES});
    quick.CheckShares({record.get()});
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, u"SCAN_Q1$ was automatically shared by Quick Setting Wizard, but it is not shared at this "
                             u"moment. Do you want to recover the folder sharing?");
    EXPECT_EQ(std::u16string(GetShareNameOfFolder(u"D:\\Scans\\Office").GetString()), u"SCAN_Q1$");
    // Shared again: no question.
    quick.CheckShares({record.get()});
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
}

TEST(QuickSetting, TheRecordsAreKeptInTheFileAndADamagedFileIsForgotten) {
    CCbkQuickSetting quick(FALSE);
    quick.m_bScanUserCreated = 1;
    quick.m_strScanUser = u"Cor_quick";
    quick.m_strScanPassword = u"k3Q9pLmZ2xV7aB";
    quick.m_records.push_back(autoRecord(3));
    quick.m_records.push_back(autoRecord(0));  // no server id: not kept
    // The folder in the application data does not exist yet: made with its parents.
    ASSERT_TRUE(quick.Save());
    const fs::path file = plat::hostPath(std::u16string(CCbkQuickSetting::QuickSettingFile().GetString()));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(file.string().find("Corvane/M714e/Contact Ledger/Data.dat"), std::string::npos);

    CCbkQuickSetting again(FALSE);
    again.Load();
    EXPECT_EQ(again.m_bScanUserCreated, 1);
    EXPECT_EQ(std::u16string(again.m_strScanUser.GetString()), u"Cor_quick");
    ASSERT_EQ(again.m_records.size(), 1u);
    EXPECT_EQ(again.m_records[0]->m_wServerId, 3);

    std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged";
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    again.Load();
    ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_NE(plat::ui::messageBoxCalls()[0].text.find(u"SMB Quick Setting file has defect"), std::u16string::npos);
    EXPECT_TRUE(again.m_records.empty());
    EXPECT_TRUE(again.m_strScanUser.IsEmpty());
    EXPECT_TRUE(fs::exists(file));
}

}  // namespace
