// The main job on a fresh simulated machine: every step passes, and the one job it spools
// holds the job-control header, a PCL XL stream that an independent reader takes operator by
// operator, and the trailer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out;
};

Outcome run(const std::string& command) {
    Outcome r{-1, {}};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof(buf), p)) r.out += buf;
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A host root of the test's own below the process's, so that the cases of one process keep
// apart; the commands to run there.
fs::path freshRoot() {
    const fs::path root = fs::path(std::getenv("M714E_HOST_ROOT")) /
                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

std::string mainJob(const fs::path& root, const std::string& arguments = "") {
    return "M714E_HOST_ROOT='" + root.string() + "' " + M714E_MAIN_JOB_EXE + (arguments.empty() ? "" : " " + arguments);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
    }
    return out;
}

}  // namespace

TEST(MainJob, EveryStepPassesAndTheSpooledJobReadsBack) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root));
    ASSERT_EQ(job.status, 0) << job.out;
    EXPECT_EQ(job.out.find("FAIL"), std::string::npos) << job.out;
    EXPECT_NE(job.out.find("main job: every step done"), std::string::npos) << job.out;

    std::vector<fs::path> spooled;
    for (const auto& entry : fs::directory_iterator(root / "drive_c/Windows/System32/spool/PRINTERS"))
        if (entry.path().extension() == ".SPL") spooled.push_back(entry.path());
    ASSERT_EQ(spooled.size(), 1u);
    EXPECT_NE(job.out.find(spooled[0].string()), std::string::npos) << job.out;

    const std::string bytes = m714e::test::slurp(spooled[0]);
    const std::string uel = "\x1b%-12345X";
    EXPECT_EQ(bytes.rfind(uel + "@PJL JOB MODE=PRINTER\n", 0), 0u) << bytes.substr(0, 40);
    EXPECT_NE(bytes.find("@PJL SET JOBATTR=\"@CPYS=2\"\n"), std::string::npos);
    const size_t stream = bytes.find(") HP-PCL XL;2;1;");
    ASSERT_NE(stream, std::string::npos);
    const std::string trailer = uel + "@PJL EOJ\n";
    ASSERT_GT(bytes.size(), trailer.size());
    const size_t end = bytes.size() - trailer.size();
    EXPECT_EQ(bytes.substr(end), trailer);

    const fs::path xl = root / "stream.xl";
    m714e::test::put(xl, bytes.substr(stream, end - stream));
    const Outcome read = run(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " '" + xl.string() + "'");
    ASSERT_EQ(read.status, 0) << read.out;
    const std::vector<std::string> ops = lines(read.out);
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(ops.front(), "BeginSession UnitsPerMeasure=uint16_xy:600,600 Measure=ubyte:0 ErrorReport=ubyte:0");
    EXPECT_EQ(ops.back(), "EndSession");
    EXPECT_NE(read.out.find("\nEndPage PageCopies=uint16:2\n"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("CompressMode=ubyte:1 data="), std::string::npos) << read.out;
}

namespace {

std::vector<fs::path> spoolFiles(const fs::path& root) {
    std::vector<fs::path> out;
    const fs::path folder = root / "drive_c/Windows/System32/spool/PRINTERS";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) out.push_back(entry.path());
    return out;
}

}  // namespace

// A document name longer than the job-control header has room for fails the job: the step
// reports it, and nothing of the job stays spooled (no job file, no job record).
TEST(MainJob, ADocumentNameTooLongForTheHeaderFailsTheJob) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root, "'" + std::string(20000, 'D') + "'"));
    EXPECT_EQ(job.status, 1) << job.out;
    EXPECT_NE(job.out.find("[FAIL] one-page PCL XL job spooled to the printer: no job-control header"),
              std::string::npos)
        << job.out;
    EXPECT_TRUE(spoolFiles(root).empty());
    EXPECT_NE(job.out.find("main job: some steps failed"), std::string::npos);
}

// Two main jobs on one machine at once: both finish every step, each with its own job and its
// own scanned files.
TEST(MainJob, TwoRunsAtOnceBothSucceed) {
    const fs::path root = freshRoot();
    FILE* first = popen((mainJob(root, "'first run'") + " 2>&1").c_str(), "r");
    FILE* second = popen((mainJob(root, "'second run'") + " 2>&1").c_str(), "r");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto finish = [](FILE* p) {
        Outcome r{-1, {}};
        char buf[512];
        while (fgets(buf, sizeof(buf), p)) r.out += buf;
        const int status = pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    };
    const Outcome a = finish(first), b = finish(second);
    EXPECT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(b.status, 0) << b.out;
    std::vector<fs::path> spooled;
    for (const fs::path& p : spoolFiles(root))
        if (p.extension() == ".SPL") spooled.push_back(p);
    ASSERT_EQ(spooled.size(), 2u);
    for (const fs::path& p : spooled) {
        const std::string bytes = m714e::test::slurp(p);
        const bool one = bytes.find("first run") != std::string::npos, other = bytes.find("second run") != std::string::npos;
        EXPECT_NE(one, other) << p << " holds one run's document";
        EXPECT_NE((one ? a : b).out.find(p.string()), std::string::npos) << "each run reports its own job";
    }
    int scans = 0;
    for (const auto& entry : fs::directory_iterator(root / "scans"))
        scans += entry.path().extension() == ".bmp";
    EXPECT_EQ(scans, 6);
}
