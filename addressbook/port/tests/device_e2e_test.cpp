// Two processes on one simulated machine: a book written to the simulated device by one is read
// back whole by the other, a scan lock held by one, or the lock a device call of one holds,
// keeps the other's short access off; what the device keeps is its owner's alone.
#include "bookport.h"
#include "dev_channel.h"
#include "device_job.h"
#include "pab_packets.h"
#include "device_fixtures.h"
#include "device_engine.h"
#include "test_child.h"
#include "test_files.h"
#include "win/plat_clock.h"

#include "record_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using namespace abif;


// The book both processes know: every device category, numbers with gaps.
CAbifData wholeBook() {
    CAbifData d;
    for (WORD id : {1, 4, 100}) {
        CAbifEMailData r{};
        r.Id = id;
        setText(r.Name, "Mail");
        setText(r.Address, "someone@example.org");
        EXPECT_EQ(d.eMail.Add(r), ABIF_OK);
    }
    CAbifEMailGroupData g{};
    g.Id = 10;
    g.MemberCount = 3;
    g.Members[0] = 1, g.Members[1] = 4, g.Members[2] = 100;
    setText(g.Name, "All");
    EXPECT_EQ(d.eMailGroup.Add(g), ABIF_OK);
    for (WORD id = 1; id <= 200; id += 7) {
        CAbifFaxData f{};
        f.Id = id;
        setText(f.Name, "Fax");
        setText(f.FaxNumber, "+41-44-000");
        EXPECT_EQ(d.fax.Add(f), ABIF_OK);
    }
    CAbifFaxGroupData fg{};
    fg.Id = 6;
    fg.MemberCount = 2;
    fg.Members[0] = 1, fg.Members[1] = 8;
    EXPECT_EQ(d.faxGroup.Add(fg), ABIF_OK);
    CAbifServerAddressData s{};
    s.Id = 32;
    s.ServerType = 0;
    s.PortNumber = 21;
    setText(s.ServerName, "ftp.example.org");
    setText(s.Path, "/scans");
    EXPECT_EQ(d.server.Add(s), ABIF_OK);
    CAbifEMailSubjectData subj{};
    setText(subj.Text, "Scanned document");
    EXPECT_EQ(d.subject.Add(subj), ABIF_OK);
    CAbifEMailBodyData body{};
    setText(body.Text, "Please find the scan attached.");
    EXPECT_EQ(d.body.Add(body), ABIF_OK);
    d.SortAll();
    return d;
}

constexpr PabBook kBooks[] = {PabBook::EMail, PabBook::Fax, PabBook::Server, PabBook::Subject, PabBook::Body};
constexpr DWORD kAllDevice = AbifCategoryEMail | AbifCategoryFax | AbifCategoryServer | AbifCategorySubject |
                             AbifCategoryBody;

TEST(DeviceChild, ReadsTheWholeBook) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by Device.BookWrittenByOneProcessReadsBackInAnother";
    CStiLib lib;
    CDevChannel ch(lib);
    ASSERT_EQ(openDevice(lib), 0u);
    ASSERT_EQ(lib.command(StiOpLock, nullptr), 0u);
    std::vector<BYTE> req, reply(CPabData::kLimitsReplyCapacity);
    size_t len = 0;
    ASSERT_EQ(CPabData::MakeLimitsQuery({}, req), ABIF_OK);
    ASSERT_EQ(ch.ExecuteCommand(req.data(), req.size(), reply.data(), reply.size(), len), ABIF_OK);
    PabDeviceLimits device;
    ASSERT_EQ(CPabData::ParseLimitsReply(reply.data(), len, device), ABIF_OK);
    CAbifData back;
    for (PabBook b : kBooks) {
        ASSERT_EQ(CPabData::MakeReadRequest(b, device, {}, req), ABIF_OK);
        reply.assign(CPabData::ReadReplyCapacity(b, device), 0);
        ASSERT_EQ(ch.ExecuteCommand(req.data(), req.size(), reply.data(), reply.size(), len), ABIF_OK);
        ASSERT_EQ(CPabData::ParseBookReply(b, back, reply.data(), len), ABIF_OK);
    }
    EXPECT_EQ(back.fax.count(), 29);
    EXPECT_TRUE(CAbifData::IsEqualCategory(wholeBook(), back, kAllDevice));
    EXPECT_EQ(lib.command(StiOpUnlock, nullptr), 0u);
    EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
}

TEST(Device, BookWrittenByOneProcessReadsBackInAnother) {
    m714e::test::installDevtunnel();
    m714e::test::SimDevice dev;
    dev.start();
    {
        CStiLib lib;
        CDevChannel ch(lib);
        ASSERT_EQ(openDevice(lib), 0u);
        ASSERT_EQ(lib.command(StiOpLock, nullptr), 0u);
        const CAbifData book = wholeBook();
        const PabDeviceLimits device{100, 10, 32, 200, 6, 1, 1};
        std::vector<BYTE> req;
        for (PabBook b : kBooks) {
            ASSERT_EQ(CPabData::MakeWriteRequest(b, book, {}, req), ABIF_OK);
            ASSERT_EQ(ch.SendCommand(req.data(), req.size()), ABIF_OK);
            if (b == PabBook::EMail || b == PabBook::Fax || b == PabBook::Server) {
                ASSERT_EQ(CPabData::MakeDeleteRequest(b, device, book, {}, req), ABIF_OK);
                ASSERT_EQ(ch.SendCommand(req.data(), req.size()), ABIF_OK);
            }
        }
        EXPECT_EQ(lib.command(StiOpUnlock, nullptr), 0u);
        EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
    }
    const pid_t child = m714e::test::spawnChild("DeviceChild.ReadsTheWholeBook");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
}

std::filesystem::path marker(const char* name) { return plat::hostRoot() / name; }

bool waitFor(const std::filesystem::path& p) {
    for (int i = 0; i < 2000 && !std::filesystem::exists(p); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::filesystem::exists(p);
}

TEST(DeviceChild, HoldsTheScanLock) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by Device.ScanLockInAnotherProcessRefusesTheShortLock";
    m714e::test::holdScanLockUntil(marker("locked"), marker("release"));
}

TEST(Device, ScanLockInAnotherProcessRefusesTheShortLock) {
    std::filesystem::remove(marker("locked"));
    std::filesystem::remove(marker("release"));
    m714e::test::installDevtunnel();
    m714e::test::SimDevice dev;
    dev.start();
    const pid_t child = m714e::test::spawnChild("DeviceChild.HoldsTheScanLock");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitFor(marker("locked")));
    CStiLib lib;
    ASSERT_EQ(openDevice(lib), 0u);
    EXPECT_EQ(lib.command(StiOpLock, nullptr), kStiSharingViolation);
    std::ofstream(marker("release")).put('1');
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
    EXPECT_EQ(lib.command(StiOpLock, nullptr), 0u);  // free again once the scan ended
    EXPECT_EQ(lib.command(StiOpUnlock, nullptr), 0u);
    EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
}

// Process B: a read through bookport that holds the device's lock until the parent lets it go.
TEST(DeviceChild, HoldsTheLockInsideARead) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by Device.ALockHeldInsideAnotherProcessesCallRefusesOursAtOnce";
    deviceLockedHook = [] {
        std::ofstream(marker("locked")).put('1');
        waitFor(marker("release"));
    };
    WCHAR name[64] = {};
    CAbifData book;
    EXPECT_EQ(DoDeviceReadData(name, book, DeviceNoWindow, nullptr), ABIF_OK);
    deviceLockedHook = nullptr;
    EXPECT_EQ(book.fax.count(), 1);
}

TEST(Device, ALockHeldInsideAnotherProcessesCallRefusesOursAtOnce) {
    std::filesystem::remove(marker("locked"));
    std::filesystem::remove(marker("release"));
    m714e::test::installDevtunnel();
    m714e::test::SimDevice dev;
    dev.start();
    const HMODULE m = LoadLibraryW(reinterpret_cast<LPCWSTR>(u"bookport.dll"));
    ASSERT_NE(m, nullptr);
    auto create = reinterpret_cast<HABIFDATA(WINAPI*)()>(GetProcAddress(m, "ABIFData_Create"));
    auto destroy = reinterpret_cast<void(WINAPI*)(HABIFDATA)>(GetProcAddress(m, "ABIFData_Delete"));
    auto addFax = reinterpret_cast<DWORD(WINAPI*)(HABIFDATA, LONG, const CAbifFaxData*)>(GetProcAddress(m, "ABIFData_Add_Fax"));
    auto countFax = reinterpret_cast<LONG(WINAPI*)(HABIFDATA)>(GetProcAddress(m, "ABIFData_GetCount_Fax"));
    auto read = reinterpret_cast<DWORD(WINAPI*)(LPWSTR, HABIFDATA, DWORD, LPCWSTR)>(GetProcAddress(m, "AbifDevice_ReadData"));
    auto update = reinterpret_cast<DWORD(WINAPI*)(LPWSTR, HABIFDATA, HABIFDATA, HABIFDATA, DWORD, LPCWSTR)>(
        GetProcAddress(m, "AbifDevice_UpdateData"));
    ASSERT_TRUE(create && destroy && addFax && countFax && read && update);
    WCHAR name[64] = {};
    HABIFDATA empty = create(), one = create(), two = create(), result = create();
    CAbifFaxData f{};
    f.Id = 1;
    setText(f.Name, "One");
    setText(f.FaxNumber, "1");
    ASSERT_EQ(addFax(one, 1, &f), ABIF_OK);
    ASSERT_EQ(addFax(two, 1, &f), ABIF_OK);
    f.Id = 2;
    ASSERT_EQ(addFax(two, 1, &f), ABIF_OK);
    ASSERT_EQ(update(name, empty, one, result, DeviceNoWindow, nullptr), ABIF_OK);

    const pid_t child = m714e::test::spawnChild("DeviceChild.HoldsTheLockInsideARead");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitFor(marker("locked")));
    // A busy lock would be waited out on this clock: it stands still when nothing is waited.
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    const DWORD startTick = GetTickCount();
    HABIFDATA target = create();
    EXPECT_EQ(read(name, target, DeviceNoWindow, nullptr), ABIF_E_INUSE);
    EXPECT_EQ(update(name, one, two, result, DeviceNoWindow, nullptr), ABIF_E_INUSE);
    EXPECT_EQ(GetTickCount(), startTick);
    plat::setClock(nullptr);
    std::ofstream(marker("release")).put('1');
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
    // The refused update wrote nothing; once B ended, A's calls pass.
    EXPECT_EQ(read(name, target, DeviceNoWindow, nullptr), ABIF_OK);
    EXPECT_EQ(countFax(target), 1);
    EXPECT_EQ(update(name, one, two, result, DeviceNoWindow, nullptr), ABIF_OK);
    EXPECT_EQ(countFax(result), 2);
    for (HABIFDATA h : {empty, one, two, result, target}) destroy(h);
    FreeLibrary(m);
}

}  // namespace

// Whatever the umask the device starts under, its folders, its socket and the book it stores
// are its owner's alone.
TEST(Device, EverythingTheDeviceMakesIsTheOwnersAloneUnderAnyUmask) {
    const std::string base = plat::hostRoot().string();
    for (const char* octal : {"000", "022", "077"}) {
        const mode_t mask = mode_t(std::strtoul(octal, nullptr, 8));
        const std::filesystem::path root = base + "/umask-" + octal;
        std::filesystem::create_directories(root);
        // The device program and the library find the machine through the variable.
        ::setenv("M714E_HOST_ROOT", root.c_str(), 1);
        m714e::test::installDevtunnel();
        const mode_t was = ::umask(mask);
        {
            m714e::test::SimDevice dev;
            dev.start();
            CStiLib lib;
            CDevChannel ch(lib);
            std::vector<BYTE> req;
            EXPECT_EQ(openDevice(lib), 0u);
            EXPECT_EQ(CPabData::MakeWriteRequest(PabBook::EMail, wholeBook(), {}, req), ABIF_OK);
            EXPECT_EQ(ch.SendCommand(req.data(), req.size()), ABIF_OK);
            EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
            EXPECT_TRUE(std::filesystem::exists(m714e::device::deviceFolder() / "book.bin"));
            EXPECT_TRUE(std::filesystem::exists(m714e::device::socketPath()));
            const std::vector<std::string> open = m714e::test::notOwnerOnly(root);
            EXPECT_TRUE(open.empty()) << "under umask " << octal << ": " << ::testing::PrintToString(open);
        }
        ::umask(was);
        ::setenv("M714E_HOST_ROOT", base.c_str(), 1);
    }
}
