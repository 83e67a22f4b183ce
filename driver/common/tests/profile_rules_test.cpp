// Profile rules over device modes and printer data blocks, with profiles loaded from small
// configuration files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dmatable.h"
#include "drvdma.h"
#include "module_attach.h"
#include "module_paths.h"
#include "drvmem.h"
#include "job_owner.h"
#include "profile_rules.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

const WCHAR kPath[] = u"C:\\drv\\M714E.cfg";

class Rules : public ::testing::Test {
protected:
    void SetUp() override {
        Module_Attach(GetModuleHandleW(nullptr));
        ASSERT_TRUE(DmaLib_IsLoaded());
    }
    void TearDown() override {
        Profile_Free(profile);
        Module_Detach();
    }
    void load(const std::string& section) {
        fs::path dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/drv";
        fs::create_directories(dir);
        std::ofstream(dir / "M714E.cfg") << "[default]\nCOMMENT=office\n" << section;
        profile = Profile_LoadSpecial(u"M714e", kPath);
        ASSERT_NE(profile, nullptr);
    }
    UINT64 get(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, dm.get(), pd.get(), &kind, &size, &v), kDmaOk) << id;
        return kind == kDmaKindByte ? (v & 0xFF) : (kind == kDmaKindShort || kind == kDmaKindWord ? (v & 0xFFFF) : v);
    }
    void set(WORD id, UINT64 v) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, dm.get(), pd.get(), &kind, &size, &old), kDmaOk);
        ASSERT_EQ(DrvDmaSetValue(id, dm.get(), pd.get(), kind, size, &v), kDmaOk);
    }
    CfgProfile* profile = nullptr;
    std::unique_ptr<DrvDevmode> dm = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
};

TEST_F(Rules, KindsChooseDefaultOrEnforcedItems) {
    load("duplex.default=2\nJobType.enforced=3\nfonttype.enforced=1\n");
    set(1335, 0);
    set(0x10, 1);
    (void)Profile_ApplyRules(profile, dm.get(), pd.get(), 1);  // the values read back are the check
    EXPECT_EQ(get(0x10), 1u);  // default only: not applied under kind 1
    EXPECT_EQ(get(334), 3u);
    (void)Profile_ApplyRules(profile, dm.get(), pd.get(), 0);  // the values read back are the check
    EXPECT_EQ(get(0x10), 3u);  // duplex 2 stands for dmDuplex 3
    EXPECT_EQ(Profile_ApplyRules(nullptr, dm.get(), pd.get(), 0), 0);

    EXPECT_EQ(get(1335), 1u);
    DWORD v = 0;
    ASSERT_EQ(Profile_GetOverride(1335, profile, &v, 5), 1);
    EXPECT_EQ(v, 1u);
    WORD flags = 0;
    ASSERT_EQ(Profile_GetItemFlags(1335, profile, &flags), 1);
    EXPECT_EQ(flags, kCfgEnforced);
    EXPECT_EQ(Profile_ItemFlagBit1(0x10, profile), 0);
    EXPECT_EQ(Profile_ItemFlagBit1(334, profile), 1);
    WCHAR* comment = Profile_GetComment(u"M714e", kPath);
    EXPECT_EQ(std::u16string(comment), u"office");
    Mem_Free(comment);
}

TEST_F(Rules, MonocolorSwitchEnforcesItsItems) {
    load("MONOCOLOR_PRINT=on\n");
    set(0x10E, 2);
    set(0x1021, 1);
    (void)Profile_ApplyRules(profile, dm.get(), pd.get(), 1);  // the values read back are the check
    EXPECT_EQ(get(0x10E), 1u);
    EXPECT_EQ(get(0x1021), 0u);
    WORD flags = 0;
    ASSERT_EQ(Profile_GetItemFlags(0x10E, profile, &flags), 1);
    EXPECT_EQ(flags, 0xA);
    BYTE b = 7;
    ASSERT_EQ(Profile_GetOverride(0x10E, profile, &b, 8), 1);
    EXPECT_EQ(b, 1);
}

TEST_F(Rules, ValuesTranslateThroughTheTable) {
    struct Case {
        WORD id;
        INT32 from;
        bool ok;
        INT32 to;
    } cases[] = {{0x140, 9, true, 10}, {0x140, 10, true, 9}, {0x140, 12, false, 0}, {0x124, 0, true, 2},
                 {0x10, 3, false, 0},  {0x1107, 10, true, 10}, {0x1107, 5, false, 0}, {0x1103, 9, true, 9},
                 {7, 1, false, 0}};
    for (const Case& c : cases) {
        INT32 to = -1;
        EXPECT_EQ(Profile_TranslateValue(c.id, c.from, &to), c.ok) << c.id << " " << c.from;
        if (c.ok) {
            EXPECT_EQ(to, c.to) << c.id << " " << c.from;
        }
    }
    load("[M714e]\nPunch_Hole.default=1\n");
}

TEST_F(Rules, PositionValueNineIsWrittenAsTen) {
    load("staple.default=9\n");  // the staple key is setting 0x140
    WORD v = 0;
    ASSERT_EQ(Profile_GetOverride(0x140, profile, &v, 3), 1);
    EXPECT_EQ(v, 10);
    (void)Profile_ApplyRules(profile, dm.get(), pd.get(), 0);  // the values read back are the check
    EXPECT_EQ(get(0x140), 10u);
}

TEST_F(Rules, SettingsWithoutATranslationRowAreIgnored) {
    load("");
    set(7, 1);
    CfgItem item{7, 2, kCfgEnforced};
    CfgProfile hand{1, 0, &item, nullptr};
    (void)Profile_ApplyRules(&hand, dm.get(), pd.get(), 1);  // the values read back are the check
    EXPECT_EQ(get(7), 1u);
    SHORT v = 0;
    EXPECT_EQ(Profile_GetOverride(7, &hand, &v, 2), 0);
}

// The job-owner request yields no block; a kind-5 job's account file is consumed.
TEST_F(Rules, JobOwnerRequestConsumesTheAccountFile) {
    WCHAR folder[MAX_PATH];
    ASSERT_GT(JobOwner_AccountFolder(folder, MAX_PATH), 0u);
    const fs::path dir = plat::hostPath(folder);
    fs::create_directories(dir);
    auto account = [&] { std::ofstream(dir / "acct.cw", std::ios::binary) << std::string(32, 'u') << std::string(32, 'p'); };
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    ASSERT_EQ(DrvDmaGetValue(0x707, dm.get(), pd.get(), &kind, &size, &old), kDmaOk);
    const WCHAR* base = u"acct";
    ASSERT_EQ(DrvDmaSetValue(0x707, dm.get(), pd.get(), kind, 10, &base), kDmaOk);
    JobOwnerJob job{};
    job.devmode = dm.get();
    job.printerData = pd.get();
    job.documentName = u"Quarterly report";
    int output = 0;
    EXPECT_EQ(JobOwner_Build(nullptr, &output), nullptr);

    struct Case {
        UINT64 jobKind, accountOn;
        bool consumed;
    } cases[] = {{5, 0, true}, {0, 0, false}, {3, 0, false}, {5, 1, false}};
    for (const Case& c : cases) {
        account();
        set(0x14E, c.jobKind);
        set(0x150, c.accountOn);
        EXPECT_EQ(JobOwner_Build(&job, nullptr), nullptr);
        EXPECT_TRUE(fs::exists(dir / "acct.cw"));  // no output asked: nothing is gathered
        EXPECT_EQ(JobOwner_Build(&job, &output), nullptr);
        EXPECT_EQ(fs::exists(dir / "acct.cw"), !c.consumed) << c.jobKind << "/" << c.accountOn;
    }
}

}  // namespace

// A device mode's account-file text reaches no file outside the job-owner folder: such a file
// is neither read nor deleted. The folder's own files are reached by a bare name or a full path.
TEST_F(Rules, TheAccountFileLiesInTheJobOwnerFolder) {
    WCHAR folder[MAX_PATH];
    ASSERT_GT(JobOwner_AccountFolder(folder, MAX_PATH), 0u);
    const fs::path inside = plat::hostPath(folder), elsewhere = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/drv";
    fs::create_directories(inside);
    fs::create_directories(elsewhere);
    const std::u16string full = std::u16string(folder) + u"acct";
    const std::u16string climbing = std::u16string(folder) + u"..\\..\\acct";
    struct Case {
        std::u16string text;
        fs::path file;
        bool consumed;
    };
    const Case cases[] = {
        {u"acct", inside / "acct.cw", true},
        {full, inside / "acct.cw", true},
        {u"C:\\drv\\acct", elsewhere / "acct.cw", false},
        {u"..\\..\\drv\\acct", elsewhere / "acct.cw", false},
        {u"C:/drv/acct", elsewhere / "acct.cw", false},
        {climbing, inside.parent_path().parent_path() / "acct.cw", false},
    };
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    ASSERT_EQ(DrvDmaGetValue(0x707, dm.get(), pd.get(), &kind, &size, &old), kDmaOk);
    set(0x14E, 5);
    set(0x150, 0);
    JobOwnerJob job{};
    job.devmode = dm.get();
    job.printerData = pd.get();
    int output = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::toUtf8(c.text));
        std::ofstream(c.file, std::ios::binary) << std::string(64, 'x');
        const WCHAR* text = c.text.c_str();
        ASSERT_EQ(DrvDmaSetValue(0x707, dm.get(), pd.get(), kind, INT32((c.text.size() + 1) * 2), &text), kDmaOk);
        EXPECT_EQ(JobOwner_Build(&job, &output), nullptr);
        EXPECT_EQ(fs::exists(c.file), !c.consumed);
        fs::remove(c.file);
    }
}
