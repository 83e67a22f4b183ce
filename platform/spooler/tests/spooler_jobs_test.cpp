// RAW jobs: the bytes a program writes land whole in the job file, the job's record tells its
// pages and state, calls out of order are refused, two processes printing at once each get
// their own job, and what a writer killed mid-job leaves is cleared away.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "spool_test_util.h"
#include "test_child.h"
#include "test_files.h"
#include "win/plat.h"
#include "win/plat_clock.h"
#include "winsvc.h"

using namespace spooltest;

namespace {

std::filesystem::path jobFile(DWORD id) {
    char name[32];
    std::snprintf(name, sizeof(name), "%05u.SPL", unsigned(id));
    return plat::hostPath(u"C:\\Windows\\System32\\spool\\PRINTERS\\" + plat::fromUtf8(name));
}

DWORD startDoc(HANDLE h, const char16_t* document, const char16_t* datatype = u"RAW",
               const char16_t* output = nullptr) {
    DOC_INFO_1W info{const_cast<LPWSTR>(document), const_cast<LPWSTR>(output), const_cast<LPWSTR>(datatype)};
    return StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
}

bool write(HANDLE h, const std::string& bytes) {
    DWORD written = 0;
    BOOL ok = WritePrinter(h, const_cast<char*>(bytes.data()), DWORD(bytes.size()), &written);
    return ok && written == bytes.size();
}

std::vector<JOB_INFO_1W> jobs(HANDLE h, std::vector<BYTE>& storage) {
    DWORD needed = 0, returned = 0;
    EnumJobsW(h, 0, 100, 1, nullptr, 0, &needed, &returned);
    storage.assign(needed, 0);
    EXPECT_TRUE(EnumJobsW(h, 0, 100, 1, storage.data(), needed, &needed, &returned)) << GetLastError();
    auto* first = reinterpret_cast<JOB_INFO_1W*>(storage.data());
    return std::vector<JOB_INFO_1W>(first, first + returned);
}

HANDLE open(DWORD access = PRINTER_ACCESS_USE) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &defaults));
    return h;
}

}  // namespace

TEST_F(InstalledPrinter, JobBytesLandWholeInTheJobFile) {
    HANDLE h = open();
    DWORD id = startDoc(h, u"Quarterly report.pdf");
    ASSERT_NE(id, 0u) << GetLastError();
    std::string expected;
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(StartPagePrinter(h));
        std::string header = "\x1b%-12345X@PJL page " + std::to_string(page) + "\n";
        std::string body(70000, char(0x80 + page));  // bytes past 7 bits, in more than one buffer
        body[0] = '\0';
        for (const std::string& piece : {header, std::string(), body}) {
            ASSERT_TRUE(write(h, piece));
            expected += piece;
        }
        ASSERT_TRUE(EndPagePrinter(h));
    }
    // Spooling: the record shows the job under way, the file has what was written so far.
    std::vector<BYTE> storage;
    std::vector<JOB_INFO_1W> list = jobs(h, storage);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Status, DWORD(JOB_STATUS_SPOOLING));
    ASSERT_TRUE(EndDocPrinter(h));

    EXPECT_EQ(m714e::test::slurp(jobFile(id)), expected);
    list = jobs(h, storage);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].JobId, id);
    EXPECT_EQ(std::u16string(list[0].pDocument), u"Quarterly report.pdf");
    EXPECT_EQ(std::u16string(list[0].pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(list[0].pDatatype), u"RAW");
    EXPECT_EQ(std::u16string(list[0].pUserName), plat::hostUserName());
    EXPECT_EQ(list[0].TotalPages, 2u);
    EXPECT_EQ(list[0].Status, DWORD(JOB_STATUS_COMPLETE));
    EXPECT_GE(list[0].Submitted.wYear, 2000);

    // The next job gets the next id and a file of its own; the data type defaults to RAW.
    DWORD next = startDoc(h, u"second", nullptr);
    ASSERT_NE(next, 0u);
    EXPECT_NE(next, id);
    ASSERT_TRUE(write(h, "x"));
    ASSERT_TRUE(EndDocPrinter(h));
    EXPECT_EQ(m714e::test::slurp(jobFile(next)), "x");
    EXPECT_EQ(m714e::test::slurp(jobFile(id)), expected);
    EXPECT_EQ(jobs(h, storage).size(), 2u);
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->cJobs, 2u);
    ClosePrinter(h);
}

// Level 2 of a spooled job: who printed it from where, the printer's driver and the device mode
// the job started with, in one block with the size protocol; the levels beyond are refused.
TEST_F(InstalledPrinter, JobLevelTwoTellsWhoPrintedWhatWithWhichSettings) {
    // The printer's device mode as an installer left it.
    std::vector<BYTE> devmode(220 + 8, 0);
    const WORD version = 0x0401, size = 220, extra = 8;
    std::memcpy(devmode.data() + 64, &version, 2);
    std::memcpy(devmode.data() + 68, &size, 2);
    std::memcpy(devmode.data() + 70, &extra, 2);
    std::memcpy(devmode.data() + 220, "EXTRA..!", 8);
    PRINTER_INFO_9W nine{reinterpret_cast<LPDEVMODEW>(devmode.data())};
    ASSERT_TRUE(SetPrinterW(added, 8, reinterpret_cast<LPBYTE>(&nine), 0)) << GetLastError();
    HANDLE h = open();
    const DWORD id = startDoc(h, u"Minutes of the board.docx");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(write(h, "%!PS\n"));
    ASSERT_TRUE(EndDocPrinter(h));
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(h, id, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(GetJobW(h, id, 2, block.data(), needed, &needed)) << GetLastError();
    const auto* job = reinterpret_cast<const JOB_INFO_2W*>(block.data());
    EXPECT_EQ(job->JobId, id);
    EXPECT_EQ(std::u16string(job->pDocument), u"Minutes of the board.docx");
    EXPECT_EQ(std::u16string(job->pUserName), plat::hostUserName());
    EXPECT_EQ(std::u16string(job->pMachineName), plat::hostComputerName());
    EXPECT_EQ(std::u16string(job->pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(job->pDriverName), kDriver);
    EXPECT_EQ(std::u16string(job->pDatatype), u"RAW");
    EXPECT_EQ(job->Size, 5u);
    EXPECT_EQ(job->Status, DWORD(JOB_STATUS_COMPLETE));
    ASSERT_NE(job->pDevMode, nullptr);
    const BYTE* kept = reinterpret_cast<const BYTE*>(job->pDevMode);
    EXPECT_GE(kept, block.data() + sizeof(JOB_INFO_2W));
    EXPECT_LE(kept + devmode.size(), block.data() + block.size());
    EXPECT_EQ(std::vector<BYTE>(kept, kept + devmode.size()), devmode);
    EXPECT_FALSE(GetJobW(h, id, 3, block.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    ClosePrinter(h);
}

TEST_F(InstalledPrinter, JobCallsOutOfOrderOrMalformedAreRefused) {
    HANDLE h = open();
    DWORD written = 7;
    char byte = 'a';
    struct Case {
        const char* what;
        BOOL result;
        DWORD error;
    };
    const Case noDoc[] = {
        {"StartPagePrinter", StartPagePrinter(h), ERROR_SPL_NO_STARTDOC},
        {"WritePrinter", WritePrinter(h, &byte, 1, &written), ERROR_SPL_NO_STARTDOC},
        {"EndPagePrinter", EndPagePrinter(h), ERROR_SPL_NO_STARTDOC},
        {"EndDocPrinter", EndDocPrinter(h), ERROR_SPL_NO_STARTDOC},
        {"AbortPrinter", AbortPrinter(h), ERROR_SPL_NO_STARTDOC},
    };
    for (const Case& c : noDoc) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.result);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(written, 0u);

    struct Start {
        const char* what;
        const char16_t* datatype;
        const char16_t* output;
        DWORD error;
    };
    const Start starts[] = {
        {"another data type", u"NT EMF 1.008", nullptr, ERROR_INVALID_DATATYPE},
        {"an output file", u"RAW", u"C:\\out.prn", ERROR_NOT_SUPPORTED},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(startDoc(h, u"doc", s.datatype, s.output), 0u);
        EXPECT_EQ(GetLastError(), s.error);
    }
    DOC_INFO_1W info{};
    EXPECT_EQ(StartDocPrinterW(h, 2, reinterpret_cast<LPBYTE>(&info)), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    EXPECT_EQ(StartDocPrinterW(h, 1, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // None of these left a job behind.
    std::vector<BYTE> storage;
    EXPECT_TRUE(jobs(h, storage).empty());

    ASSERT_NE(startDoc(h, u"doc"), 0u);
    EXPECT_EQ(startDoc(h, u"again"), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_STATE));
    EXPECT_FALSE(WritePrinter(h, &byte, 1, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(WritePrinter(h, nullptr, 1, &written));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(EndDocPrinter(h));
    ASSERT_TRUE(ClosePrinter(h));
    EXPECT_EQ(startDoc(h, u"closed"), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    HANDLE limited = open(PRINTER_ACCESS_MANAGE_LIMITED);
    EXPECT_EQ(startDoc(limited, u"doc"), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    ClosePrinter(limited);
}

TEST_F(InstalledPrinter, AbortedJobLeavesNothingAndClosingCompletesAnOpenJob) {
    HANDLE h = open();
    DWORD aborted = startDoc(h, u"cancelled");
    ASSERT_NE(aborted, 0u);
    ASSERT_TRUE(write(h, "partial"));
    ASSERT_TRUE(AbortPrinter(h));
    EXPECT_FALSE(std::filesystem::exists(jobFile(aborted)));
    std::vector<BYTE> storage;
    EXPECT_TRUE(jobs(h, storage).empty());
    EXPECT_FALSE(EndDocPrinter(h));  // the job is gone from the handle too

    DWORD kept = startDoc(h, u"left open");
    ASSERT_NE(kept, 0u);
    ASSERT_TRUE(StartPagePrinter(h));
    ASSERT_TRUE(write(h, "whole"));
    ASSERT_TRUE(ClosePrinter(h));
    EXPECT_EQ(m714e::test::slurp(jobFile(kept)), "whole");
    HANDLE again = open();
    std::vector<JOB_INFO_1W> list = jobs(again, storage);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Status, DWORD(JOB_STATUS_COMPLETE));
    EXPECT_EQ(list[0].TotalPages, 1u);  // the page open at the end counts
    ClosePrinter(again);
}

TEST_F(InstalledPrinter, JobOfADeletedPrinterIsDropped) {
    HANDLE h = open();
    DWORD id = startDoc(h, u"orphan");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(write(h, "bytes"));
    ASSERT_TRUE(DeletePrinter(added));
    EXPECT_FALSE(EndDocPrinter(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_FALSE(std::filesystem::exists(jobFile(id)));
    // The printer was not brought back by the job's record.
    HANDLE gone = nullptr;
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &gone, nullptr));
    ClosePrinter(h);
}

TEST_F(InstalledPrinter, DeletedPrinterTakesItsJobFilesAlong) {
    HANDLE h = open();
    DWORD id = startDoc(h, u"printed");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(write(h, "bytes"));
    ASSERT_TRUE(EndDocPrinter(h));
    ASSERT_TRUE(std::filesystem::exists(jobFile(id)));
    ASSERT_TRUE(DeletePrinter(added));
    EXPECT_FALSE(std::filesystem::exists(jobFile(id)));
    ClosePrinter(h);
}

// Run by the test below: prints a job of its own while the parent's job is still open.
TEST(JobChild, PrintsWhileTheParentSpools) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by TwoProcessesPrintingAtOnceGetTheirOwnJobs";
    HANDLE h = open();
    DWORD id = startDoc(h, u"child's job");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(StartPagePrinter(h));
    ASSERT_TRUE(write(h, "from the child"));
    ASSERT_TRUE(EndPagePrinter(h));
    ASSERT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
}

TEST_F(InstalledPrinter, TwoProcessesPrintingAtOnceGetTheirOwnJobs) {
    HANDLE h = open();
    DWORD mine = startDoc(h, u"parent's job");
    ASSERT_NE(mine, 0u);
    ASSERT_TRUE(write(h, "from the parent, "));
    pid_t child = m714e::test::spawnChild("JobChild.PrintsWhileTheParentSpools");
    ASSERT_GT(child, 0);
    ASSERT_EQ(m714e::test::waitChild(child), 0);
    ASSERT_TRUE(write(h, "written on"));
    ASSERT_TRUE(EndDocPrinter(h));

    std::vector<BYTE> storage;
    std::vector<JOB_INFO_1W> list = jobs(h, storage);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].JobId, mine);
    EXPECT_EQ(std::u16string(list[1].pDocument), u"child's job");
    EXPECT_NE(list[1].JobId, mine);
    EXPECT_EQ(m714e::test::slurp(jobFile(mine)), "from the parent, written on");
    EXPECT_EQ(m714e::test::slurp(jobFile(list[1].JobId)), "from the child");
    ClosePrinter(h);
}

// Run by the test below: starts a job, writes part of its page, tells the parent its job's
// number on the descriptor it was given, and waits to be killed.
TEST(JobChild, IsKilledMidJob) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by AWriterKilledMidJobLeavesNothingListedOrOnDisk";
    HANDLE h = open();
    DWORD id = startDoc(h, u"never finished");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(StartPagePrinter(h));
    ASSERT_TRUE(write(h, "half a page"));
    const int fd = std::atoi(std::getenv("M714E_READY_FD"));
    ASSERT_EQ(::write(fd, &id, sizeof id), ssize_t(sizeof id));
    for (;;) ::pause();
}

TEST_F(InstalledPrinter, AWriterKilledMidJobLeavesNothingListedOrOnDisk) {
    HANDLE h = open();
    // A job of this process's own, open throughout: a live writer's job is no debris.
    DWORD mine = startDoc(h, u"still spooling");
    ASSERT_NE(mine, 0u);
    ASSERT_TRUE(write(h, "mine"));

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = m714e::test::spawnChild("JobChild.IsKilledMidJob", {"M714E_READY_FD=" + std::to_string(ready[1])});
    ::close(ready[1]);
    ASSERT_GT(child, 0);
    DWORD killed = 0;
    const ssize_t got = ::read(ready[0], &killed, sizeof killed);
    ::close(ready[0]);
    ASSERT_EQ(got, ssize_t(sizeof killed)) << "the child did not start its job";
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    ASSERT_EQ(m714e::test::waitChild(child), 128 + SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(jobFile(killed)));  // what the crash left

    std::vector<BYTE> storage;
    std::vector<JOB_INFO_1W> list = jobs(h, storage);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].JobId, mine);
    EXPECT_EQ(list[0].Status, DWORD(JOB_STATUS_SPOOLING));
    EXPECT_FALSE(std::filesystem::exists(jobFile(killed)));
    EXPECT_TRUE(std::filesystem::exists(jobFile(mine)));
    ASSERT_TRUE(EndDocPrinter(h));
    list = jobs(h, storage);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Status, DWORD(JOB_STATUS_COMPLETE));
    ClosePrinter(h);
}

// Every kind of record and file a crash can leave, made as it leaves them; the next job start
// and the next listing of the jobs each clear them all and keep the job that is whole.
TEST_F(InstalledPrinter, CrashDebrisIsClearedAtTheNextStartAndTheNextListing) {
    const std::u16string jobsKey =
        u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + std::u16string(kPrinter) + u"\\Jobs\\";
    struct Debris {
        DWORD id;      // the number that names its key and file
        bool key;      // false: a file alone
        bool jobId;    // the key holds its JobId value
        DWORD status;  // ~0: no Status value
        bool file;
        bool kept;
    };
    const Debris debris[] = {
        {41, true, true, JOB_STATUS_COMPLETE, true, true},    // a whole job
        {42, true, true, JOB_STATUS_SPOOLING, true, false},   // its writer killed mid-job
        {43, true, true, ~0u, true, false},                   // killed while the record was made
        {44, true, false, ~0u, true, false},                  // a key and nothing in it
        {45, true, true, JOB_STATUS_COMPLETE, false, false},  // complete, but its file is gone
        {46, false, false, 0, true, false},                   // a file without a record
    };
    auto make = [&] {
        for (const Debris& d : debris) {
            if (d.file) m714e::test::put(jobFile(d.id), "bytes");
            if (!d.key) continue;
            char name[8];
            std::snprintf(name, sizeof name, "%05u", unsigned(d.id));
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (jobsKey + plat::fromUtf8(name)).c_str(), 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            if (d.jobId) RegSetValueExW(key, u"JobId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d.id), 4);
            if (d.status != ~0u) RegSetValueExW(key, u"Status", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d.status), 4);
            RegCloseKey(key);
        }
    };
    auto checkFiles = [&](const char* after) {
        for (const Debris& d : debris) EXPECT_EQ(std::filesystem::exists(jobFile(d.id)), d.kept) << d.id << after;
    };
    auto listed = [&] {
        HANDLE h = open();
        std::vector<BYTE> storage;
        std::set<DWORD> ids;
        for (const JOB_INFO_1W& j : jobs(h, storage)) ids.insert(j.JobId);
        ClosePrinter(h);
        return ids;
    };

    make();
    HANDLE h = open();
    DWORD started = startDoc(h, u"the next start");
    ASSERT_NE(started, 0u);
    checkFiles(" after a job start");
    EXPECT_EQ(listed(), (std::set<DWORD>{41, started}));
    ASSERT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);

    make();
    EXPECT_EQ(listed(), (std::set<DWORD>{41, started}));
    checkFiles(" after a listing");
}

namespace {

// While the spooler's service is stopped nothing reaches it, as Windows' RPC end answers; once
// started again it prints.
TEST_F(InstalledPrinter, AStoppedSpoolerServiceAnswersNoOne) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE spooler = OpenServiceW(manager, u"Spooler", SERVICE_ALL_ACCESS);
    ASSERT_NE(spooler, nullptr);
    HANDLE h = open();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, nullptr));
    Sleep(4000);
    HANDLE other = nullptr;
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(spooltest::kPrinter), &other, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(RPC_S_SERVER_UNAVAILABLE));
    EXPECT_EQ(startDoc(h, u"while stopped"), 0u);
    EXPECT_EQ(GetLastError(), DWORD(RPC_S_SERVER_UNAVAILABLE));
    ASSERT_TRUE(StartServiceW(spooler, 0, nullptr));
    Sleep(1000);
    const DWORD id = startDoc(h, u"after the start");
    EXPECT_NE(id, 0u) << GetLastError();
    if (id) EndDocPrinter(h);
    ClosePrinter(h);
    CloseServiceHandle(spooler);
    CloseServiceHandle(manager);
    plat::setClock(nullptr);
}

}  // namespace
