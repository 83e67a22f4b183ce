// The device road of the bridge: bookport loaded by its name from the programs' folder, as the
// program loads it, against the simulated M714e through the device command library. A second
// process reads the device through bookport's exports, and the device's own store is read.
#include "adr_history.h"
#include "adr_io.h"

#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "sim_device.h"
#include "test_child.h"
#include "test_command.h"
#include "win/plat.h"

#include <gtest/gtest.h>

#include <winuser.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui::testing;

std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

fs::path marker(const char* name) { return plat::hostRoot() / name; }
bool waitFor(const fs::path& p) {
    for (int i = 0; i < 2000 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return fs::exists(p);
}

// The device's fax and e-mail books as lines "fax id name number" and "mail id name address".
std::string describe(const CAdrData& m) {
    std::ostringstream out;
    for (WORD id = 1; id <= 200; ++id)
        if (const auto* f = m.m_mapAioFax.Find(id))
            out << "fax " << id << ' ' << narrow(str(f->GetName())) << ' ' << narrow(str(f->GetNumber())) << '\n';
    for (WORD id = 1; id <= 100; ++id)
        if (const auto* e = m.m_mapAioEmail.Find(id))
            out << "mail " << id << ' ' << narrow(str(e->GetName())) << ' ' << narrow(str(e->GetAddress())) << '\n';
    return out.str();
}

// Answers bookport's passcode prompt with the passcode, or cancels it; a progress dialog that
// idles meanwhile is left alone.
struct PasscodePrompt {
    std::u16string passcode;  // empty: Cancel
    int prompts = 0;
    bool done = false;
    std::function<void(HWND)> step = [this](HWND d) {
        if (!GetDlgItem(d, 1000)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            ++prompts;
            done = true;
            if (passcode.empty()) {
                EXPECT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
            } else {
                EXPECT_TRUE(ui::type(GetDlgItem(d, 1000), passcode));
                EXPECT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            }
        }
        if (!done) plat::ui::addModalSteps({step});
    };
};

class AdrIoDevice : public ::testing::Test {
protected:
    void start(std::vector<std::string> options = {}) {
        m714e::test::installDevtunnel();
        device.start(std::move(options));
    }
    void TearDown() override { device.stop(); }
    std::string ctl(const std::string& words) {
        return m714e::test::runCommand((m714e::test::binDir() / "m714e-device").string() + " ctl " + words).out;
    }
    m714e::test::SimDevice device;
};

// A second process: the device's book through bookport's own exports, written as describe does.
TEST(AdrIoDeviceChild, ReadsTheDeviceThroughBookport) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by AdrIoDevice.AnEditedBookIsWrittenAndReadBackElsewhere";
    CAdrBookport bp;
    ASSERT_TRUE(bp.Load());
    WCHAR name[261] = {};
    HADRBOOK h = bp.create();
    ASSERT_EQ(bp.readDevice(name, h, 0x800, nullptr), ABIF_OK);
    CAdrData model;
    ASSERT_EQ(LoadFaxEntries(bp, model, h, FALSE, 0), ADR_IO_OK);
    ASSERT_EQ(LoadEmailEntries(bp, model, h, FALSE, 0), ADR_IO_OK);
    bp.destroy(h);
    std::ofstream(marker("child.txt")) << describe(model);
}

TEST_F(AdrIoDevice, AnEditedBookIsWrittenAndReadBackElsewhere) {
    start();
    CAdrInputOutput io;
    ASSERT_TRUE(io.IsReady());
    CAdrHistory history;
    // The device's own book, read as the document's start does.
    CAdrData scratch;
    ASSERT_EQ(io.ReadDevice(&scratch), ADR_IO_OK);
    EXPECT_TRUE(io.IsDeviceRead());
    ASSERT_TRUE(history.BeginEdit());
    ASSERT_TRUE(history.ReplaceBook(ADR_BOOK_DEVICE, &scratch, 2));
    ASSERT_TRUE(history.EndEdit(nullptr));
    // One transaction: a fax entry's number changed (one added when the book has none) and an
    // e-mail entry added.
    ASSERT_TRUE(history.BeginEdit());
    CAdrMemberAioFax fax;
    const int firstFax = history.GetCurrent()->GetFreeId(0, ADR_AIOFAX_MEMBER) == 1 ? -1 : 0;
    if (firstFax < 0) {
        fax.SetId(1);
        fax.m_strName = u"Office";
    } else {
        for (WORD id = 1; id <= 200; ++id)
            if (history.GetCurrent()->CopyAioFaxMemberById(id, &fax) == 0) break;
    }
    fax.m_strNumber = u"0301-555-77";
    ASSERT_TRUE(history.PutAioFaxMember(&fax));
    CAdrMemberAioEmail mail;
    ASSERT_TRUE(history.AssignAioEmailId(&mail, 0));
    mail.m_strName = u"Scans";
    mail.m_strAddress = u"scans@example.org";
    ASSERT_TRUE(history.PutAioEmailMember(&mail));
    ASSERT_TRUE(history.EndEdit(nullptr));
    CAdrData toWrite;
    ASSERT_TRUE(history.CopyCurrentInto(&toWrite));
    const std::string expected = describe(toWrite);
    ASSERT_EQ(io.WriteDevice(&toWrite), ADR_IO_OK);
    EXPECT_EQ(describe(toWrite), expected);  // rebuilt from the device's answer
    // Another process finds exactly this book on the device.
    const pid_t child = m714e::test::spawnChild("AdrIoDeviceChild.ReadsTheDeviceThroughBookport");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
    std::ifstream in(marker("child.txt"));
    const std::string seen((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(seen, expected);
    // The device's own store holds the new number and address.
    std::ifstream storeFile(plat::hostRoot() / "device" / "M714e" / "book.bin", std::ios::binary);
    const std::string store((std::istreambuf_iterator<char>(storeFile)), {});
    EXPECT_NE(store.find("0301-555-77"), std::string::npos);
    EXPECT_NE(store.find("scans@example.org"), std::string::npos);
}

TEST_F(AdrIoDevice, APanelPasscodeIsAskedOnceAndKeptForTheWrite) {
    start({"--panel-passcode", "1234"});
    CAdrInputOutput io;
    PasscodePrompt prompt{u"1234"};
    CAdrData model;
    {
        plat::ui::ScriptedModalSteps steps({prompt.step});
        ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
    }
    EXPECT_EQ(prompt.prompts, 1);
    CAdrMemberAioFax fax;
    fax.SetId(9);
    fax.m_strName = u"Night";
    fax.m_strNumber = u"12";
    model.PutAioFaxMember(&fax);
    // The write passes the kept passcode: no prompt comes.
    PasscodePrompt none{u"9999"};
    {
        plat::ui::ScriptedModalSteps steps({none.step});
        ASSERT_EQ(io.WriteDevice(&model), ADR_IO_OK);
    }
    EXPECT_EQ(none.prompts, 0);
    EXPECT_TRUE(model.Has(ADR_AIOFAX_MEMBER, 9));
}

TEST_F(AdrIoDevice, ACancelledPasscodeLeavesTheModel) {
    start({"--panel-passcode", "1234"});
    CAdrInputOutput io;
    CAdrData model;
    CAdrMemberAioFax fax;
    fax.SetId(3);
    model.PutAioFaxMember(&fax);
    PasscodePrompt prompt;  // Cancel
    plat::ui::ScriptedModalSteps steps({prompt.step});
    EXPECT_EQ(io.ReadDevice(&model), ADR_IO_CANCELLED);
    EXPECT_EQ(prompt.prompts, 1);
    EXPECT_TRUE(model.Has(ADR_AIOFAX_MEMBER, 3));
    EXPECT_EQ(model.Count(ADR_AIOFAX_MEMBER), 1);
    EXPECT_FALSE(io.IsDeviceRead());
}

// The scanner side holds the device's lock in a process of its own.
TEST(AdrIoDeviceChild, HoldsTheScanLock) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by AdrIoDevice.ABookInUseIsRefusedWithoutReading";
    m714e::test::holdScanLockUntil(marker("locked"), marker("release"));
}

TEST_F(AdrIoDevice, ABookInUseIsRefusedWithoutReading) {
    start();
    const pid_t child = m714e::test::spawnChild("AdrIoDeviceChild.HoldsTheScanLock");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitFor(marker("locked")));
    CAdrInputOutput io;
    CAdrData model;
    const int sendsBefore = std::stoi(ctl("book").substr(9));
    EXPECT_EQ(io.ReadDevice(&model), ADR_IO_IN_USE);
    EXPECT_EQ(std::stoi(ctl("book").substr(9)), sendsBefore);
    EXPECT_FALSE(io.IsDeviceRead());
    std::ofstream(marker("release")).put('1');
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
}

TEST_F(AdrIoDevice, ABusyDeviceGivesBusy) {
    start();
    CAdrInputOutput io;
    CAdrData model;
    ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
    ASSERT_EQ(ctl("fault book-busy/send1"), "ok\n");
    CAdrMemberAioFax fax;
    fax.SetId(2);
    model.PutAioFaxMember(&fax);
    EXPECT_EQ(io.WriteDevice(&model), ADR_IO_BUSY);
    EXPECT_TRUE(model.Has(ADR_AIOFAX_MEMBER, 2));  // a failed write leaves the model
}

}  // namespace
