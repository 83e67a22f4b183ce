// The spool writer: its buffer and discard rules, the 1,000,000-byte pieces, file output with
// bounded retries, and whole jobs through the spooler.
#include <gtest/gtest.h>

#include <winuser.h>

#include <filesystem>

#include "plat_ui.h"
#include "prompt_fixture.h"
#include "render_fixture.h"
#include "spool_test_util.h"
#include "test_files.h"
#include "win/plat.h"

using rendertest::MemorySink;

namespace {

class Writer : public rendertest::PdevTest {
protected:
    SpoolWriter* w() { return pdev.spoolWriter; }
    std::vector<BYTE> pattern(size_t n) {
        std::vector<BYTE> b(n);
        for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(i * 7 + 1);
        return b;
    }
};

}  // namespace

TEST_F(Writer, SmallWritesWaitInTheBufferUntilItOverflows) {
    EXPECT_EQ(SpoolWriter_Write(w(), 0, nullptr), 0);
    EXPECT_EQ(SpoolWriter_Write(w(), 1, nullptr), -1);
    auto data = pattern(kSpoolBufferSize + 1);
    ASSERT_EQ(SpoolWriter_Write(w(), kSpoolBufferSize, data.data()), int(kSpoolBufferSize));
    EXPECT_TRUE(sink.calls.empty());  // exactly 2048 stay buffered
    ASSERT_EQ(SpoolWriter_Write(w(), 1, data.data() + kSpoolBufferSize), 1);
    EXPECT_EQ(sink.calls, (std::vector<DWORD>{kSpoolBufferSize, 1}));
    EXPECT_EQ(sink.bytes, data);
    // A large write after small ones: the small ones first, then the large one unbuffered.
    auto big = pattern(5000);
    ASSERT_EQ(SpoolWriter_Write(w(), 10, big.data()), 10);
    ASSERT_EQ(SpoolWriter_Write(w(), 4990, big.data() + 10), 4990);
    EXPECT_EQ(sink.calls, (std::vector<DWORD>{kSpoolBufferSize, 1, 10, 4990}));
}

TEST_F(Writer, DiscardAcceptsEverythingAndSendsNothing) {
    w()->discard = 1;
    auto data = pattern(100000);
    EXPECT_EQ(SpoolWriter_Write(w(), 100000, data.data()), 100000);
    EXPECT_EQ(SpoolWriter_Flush(w()), 0);
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(Writer, ShortOrFailedPrinterWritesFail) {
    struct Case {
        const char* name;
        int failCall, shortCall;
        DWORD first, second;  // two writes; the second overflows the buffer
    } cases[] = {
        {"flush cut short", -1, 0, 100, 3000},
        {"direct write cut short", -1, 1, 100, 3000},
        {"flush refused", 0, -1, 100, 3000},
        {"direct write refused", 1, -1, 100, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink = MemorySink{};
        sink.failCall = c.failCall;
        sink.shortCall = c.shortCall;
        auto data = pattern(c.first + c.second);
        ASSERT_EQ(SpoolWriter_Write(w(), c.first, data.data()), int(c.first));
        EXPECT_EQ(SpoolWriter_Write(w(), c.second, data.data() + c.first), -1);
        EXPECT_EQ(w()->fill, 0u);
    }
}

TEST_F(Writer, ModesAndTheirEnd) {
    auto data = pattern(10);
    // Redirection needs the printer mode.
    w()->mode = kSpoolPageStore;
    EXPECT_EQ(SpoolWriter_RedirectToFile(w(), u"C:\\out.prn"), -1);
    EXPECT_EQ(w()->mode, kSpoolPageStore);
    w()->mode = kSpoolFile;
    EXPECT_EQ(SpoolWriter_RedirectToFile(w(), u"C:\\out.prn"), -1);
    EXPECT_EQ(w()->mode, kSpoolFile);
    w()->mode = kSpoolPrinter;

    // Before the job is begun the PDEV writes nothing.
    EXPECT_EQ(Pdev_Write(&pdev, 10, data.data()), -1);
    pdev.jobFlags = kJobBegun;
    EXPECT_EQ(Pdev_Write(&pdev, 10, data.data()), 0);

    ASSERT_EQ(SpoolWriter_End(w()), 0);
    EXPECT_EQ(sink.bytes, data);  // the end flushes
    EXPECT_EQ(SpoolWriter_IsOpen(w()), 0);
    EXPECT_EQ(SpoolWriter_Write(w(), 10, data.data()), -1);
    EXPECT_EQ(SpoolWriter_End(w()), -1);
}

TEST(SpoolPieces, WritePrinterGetsAtMostAMillionBytesACall) {
    struct Case {
        DWORD length;
        std::vector<DWORD> calls;
        int shortCall, result;
        DWORD written;
    } cases[] = {
        {2500000, {1000000, 1000000, 500000}, -1, 1, 2500000},
        {1000000, {1000000}, -1, 1, 1000000},
        {2000001, {1000000, 1000000, 1}, -1, 1, 2000001},
        {1500000, {1000000}, 0, 0, 0},              // a first piece cut short ends the call
        {1500000, {1000000, 500000}, 1, 1, 1499999},  // a short last piece is reported by its count
    };
    std::vector<BYTE> data(2500000, 0x5A);
    for (const Case& c : cases) {
        MemorySink sink;
        sink.shortCall = c.shortCall;
        SpoolSink s = sink.sink();
        DWORD written = 77;
        EXPECT_EQ(Spool_WriteAll(rendertest::kFakePrinter, data.data(), c.length, &written, &s), c.result);
        EXPECT_EQ(sink.calls, c.calls);
        EXPECT_EQ(written, c.written);
    }
    MemorySink sink;
    SpoolSink s = sink.sink();
    DWORD written = 5;
    EXPECT_EQ(Spool_WriteAll(nullptr, data.data(), 10, &written, &s), 0);
    EXPECT_EQ(Spool_WriteAll(rendertest::kFakePrinter, nullptr, 0, &written, &s), 1);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(Spool_WriteAll(rendertest::kFakePrinter, nullptr, 10, &written, &s), 0);
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(Writer, FileOutputKeepsPrinterBytesOutOfTheFile) {
    auto data = pattern(3000);
    ASSERT_EQ(SpoolWriter_Write(w(), 5, data.data()), 5);  // still buffered for the printer
    ASSERT_EQ(SpoolWriter_RedirectToFile(w(), u"C:\\forms\\f1.prn"), -1);  // no such folder
    EXPECT_EQ(w()->mode, kSpoolPrinter);
    ASSERT_EQ(CreateDirectoryW(u"C:\\forms", nullptr), TRUE);
    ASSERT_EQ(SpoolWriter_RedirectToFile(w(), u"C:\\forms\\f1.prn"), 0);
    EXPECT_EQ(sink.bytes, std::vector<BYTE>(data.begin(), data.begin() + 5));
    ASSERT_EQ(SpoolWriter_Write(w(), 100, data.data()), 100);
    ASSERT_EQ(SpoolWriter_Write(w(), 2900, data.data() + 100), 2900);
    DWORD size = 0;
    ASSERT_EQ(SpoolWriter_CloseFile(w(), &size), 0);
    EXPECT_EQ(size, 3000u);
    EXPECT_EQ(w()->mode, kSpoolPrinter);
    EXPECT_EQ(m714e::test::slurp(plat::hostPath(u"C:\\forms\\f1.prn")), std::string(data.begin(), data.end()));
    // Opened again without create, the file is appended to.
    ASSERT_EQ(SpoolWriter_OpenFile(w(), u"C:\\forms\\f1.prn", &size, 0), 0);
    EXPECT_EQ(size, 3000u);
    ASSERT_EQ(SpoolWriter_Write(w(), 1, data.data()), 1);
    ASSERT_EQ(SpoolWriter_EndFileOutput(w()), 0);
    EXPECT_EQ(std::filesystem::file_size(plat::hostPath(u"C:\\forms\\f1.prn")), 3001u);
}

// A file written whole under a temporary name takes its target's place only when closed after
// every write succeeded; otherwise the old file stays as it was and the temporary goes.
TEST_F(Writer, AFileWrittenWholeReplacesItsTargetOnlyWhenEveryWriteSucceeded) {
    namespace fs = std::filesystem;
    const fs::path folder = plat::hostPath(u"C:\\whole");
    const WCHAR* target = u"C:\\whole\\form.frm";
    const std::string old = "the old form";
    enum class End { Close, Abandon, WriterEnd, FailedWrite };
    const struct {
        End end;
        bool replaced;
    } cases[] = {{End::Close, true}, {End::Abandon, false}, {End::WriterEnd, false}, {End::FailedWrite, false}};
    auto data = pattern(kSpoolBufferSize * 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.end));
        fs::remove_all(folder);
        fs::create_directories(folder);
        m714e::test::put(folder / "form.frm", old);
        // The writer's end of the case before closed it.
        if (w()->mode == kSpoolClosed) {
            ASSERT_EQ(Pdev_OpenOutput(&pdev, rendertest::kFakePrinter), 0);
        }
        ASSERT_EQ(SpoolWriter_RedirectToFileWhole(w(), target), 0);
        EXPECT_EQ(w()->mode, kSpoolFile);
        ASSERT_EQ(SpoolWriter_Write(w(), DWORD(data.size()), data.data()), int(data.size()));
        // Until the end the target is untouched, and the bytes go to a file of their own beside it.
        EXPECT_EQ(m714e::test::slurp(folder / "form.frm"), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
        switch (c.end) {
        case End::Close: EXPECT_EQ(SpoolWriter_EndFileOutput(w()), 0); break;
        case End::Abandon: SpoolWriter_AbandonFileOutput(w()); break;
        case End::WriterEnd: EXPECT_EQ(SpoolWriter_End(w()), -1); break;
        case End::FailedWrite: {
            // Every later write fails as on a full disk.
            HANDLE full = CreateFileW(u"Z:\\dev\\full", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(full, INVALID_HANDLE_VALUE);
            CloseHandle(w()->file);
            w()->file = full;
            plat::ui::ScriptedMessageBoxes boxes({}, IDCANCEL);
            EXPECT_EQ(SpoolWriter_Write(w(), DWORD(data.size()), data.data()), -1);
            EXPECT_EQ(SpoolWriter_EndFileOutput(w()), -1);
            break;
        }
        }
        EXPECT_NE(w()->mode, kSpoolFile);
        EXPECT_EQ(w()->swap, nullptr);
        const std::string now = m714e::test::slurp(folder / "form.frm");
        EXPECT_TRUE(now == (c.replaced ? std::string(data.begin(), data.end()) : old)) << now.size();
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        if (c.replaced) {
            EXPECT_EQ(fs::status(folder / "form.frm").permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    // A name without a folder, or one not in the printer mode, is refused with nothing made.
    EXPECT_EQ(SpoolWriter_RedirectToFileWhole(w(), u"form.frm"), -1);
    EXPECT_EQ(SpoolWriter_RedirectToFileWhole(w(), u"C:\\whole\\"), -1);
    EXPECT_EQ(SpoolWriter_RedirectToFileWhole(w(), u"C:\\missing\\form.frm"), -1);
    EXPECT_EQ(w()->mode, kSpoolPrinter);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

struct FileRetryCase {
    const char* name;
    std::vector<int> answers;
    int fallback;
    size_t questions;
};

class FileRetry : public Writer, public ::testing::WithParamInterface<FileRetryCase> {};

TEST_P(FileRetry, AFailedFileWriteIsNeverReportedAsDone) {
    const FileRetryCase& c = GetParam();
    // Every write to this file fails as on a full disk (shared: other tests use it at once).
    w()->file = CreateFileW(u"Z:\\dev\\full", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(w()->file, INVALID_HANDLE_VALUE);
    w()->mode = kSpoolFile;
    w()->fileErrorText = kStrFormFileWriteFailed;
    rendertest::MessageBoxPrompts prompts;
    plat::ui::ScriptedMessageBoxes boxes(c.answers, c.fallback);
    auto data = pattern(kSpoolBufferSize + 10);
    // Buffered bytes: the flush fails; a direct write: the write fails.
    ASSERT_EQ(SpoolWriter_Write(w(), 10, data.data()), 10);
    EXPECT_EQ(SpoolWriter_Flush(w()), -1);
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), c.questions);
    plat::ui::clearMessageBoxCalls();
    plat::ui::setMessageBoxAnswers(c.answers, c.fallback);
    EXPECT_EQ(SpoolWriter_Write(w(), kSpoolBufferSize + 10, data.data()), -1);
    auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), c.questions);
    EXPECT_EQ(calls[0].type, UINT(MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND));
    (void)SpoolWriter_EndFileOutput(w());  // cleanup
}

INSTANTIATE_TEST_SUITE_P(Answers, FileRetry,
                         ::testing::Values(FileRetryCase{"Cancel", {IDCANCEL}, 0, 1},
                                           FileRetryCase{"NoBoxCouldBeShown", {}, 0, 1},
                                           FileRetryCase{"OkThenNoBox", {IDOK}, 0, 2},
                                           FileRetryCase{"OkForEver", {}, IDOK, size_t(kSpoolFileRetries)}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

class SpooledJobs : public spooltest::InstalledPrinter {
protected:
    static std::filesystem::path jobFile(DWORD id) {
        char name[64];
        std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(id));
        return plat::hostPath(std::u16string(name, name + std::strlen(name)));
    }
};

}  // namespace

TEST_F(SpooledJobs, TheWriterFillsTheJobAndASecondRawJobByName) {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(spooltest::kPrinter), &h, nullptr));
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Letter"), nullptr, const_cast<LPWSTR>(u"RAW")};
    DWORD own = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(own, 0u);
    ASSERT_TRUE(StartPagePrinter(h));

    DrvPdev pdev{};
    pdev.printer = h;
    pdev.jobFlags = kJobBegun;
    ASSERT_EQ(Pdev_CreateSpoolWriter(&pdev), 0);
    ASSERT_EQ(Pdev_OpenOutput(&pdev, h), 0);
    std::string expected;
    for (int i = 0; i < 400; ++i) {
        std::string piece = "piece " + std::to_string(i) + ";";
        expected += piece;
        ASSERT_EQ(Pdev_Write(&pdev, DWORD(piece.size()), piece.data()), 0);
    }
    std::string big(1500000, 'B');
    expected += big;
    ASSERT_EQ(Pdev_Write(&pdev, DWORD(big.size()), big.data()), 0);
    ASSERT_EQ(Pdev_CloseJobOutput(&pdev), 0);  // the writer's own job: ended, not closed
    EXPECT_TRUE(EndPagePrinter(h));
    EXPECT_TRUE(EndDocPrinter(h));
    EXPECT_EQ(m714e::test::slurp(jobFile(own)), expected);

    // A second job on the same printer, opened by name and closed by the writer.
    ASSERT_EQ(Pdev_OpenRawJob(&pdev, h, u"Fax to 0123"), 0);
    EXPECT_NE(pdev.spoolWriter->printer, h);
    ASSERT_EQ(Pdev_Write(&pdev, 3, "fax"), 0);
    ASSERT_EQ(Pdev_CloseJobOutput(&pdev), 0);
    EXPECT_EQ(SpoolWriter_IsOpen(pdev.spoolWriter), 0);
    DWORD needed = 0, count = 0;
    EnumJobsW(h, 0, 10, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> jobs(needed);
    ASSERT_TRUE(EnumJobsW(h, 0, 10, 1, jobs.data(), needed, &needed, &count));
    ASSERT_EQ(count, 2u);
    auto* second = reinterpret_cast<JOB_INFO_1W*>(jobs.data()) + 1;
    EXPECT_EQ(std::u16string(second->pDocument), u"Fax to 0123");
    EXPECT_EQ(m714e::test::slurp(jobFile(second->JobId)), "fax");
    Pdev_DestroySpoolWriter(&pdev);
    ClosePrinter(h);

    EXPECT_EQ(Spool_OpenRawJob(nullptr, u"x"), nullptr);
    EXPECT_EQ(Spool_CloseRawJob(nullptr), 0);
}
