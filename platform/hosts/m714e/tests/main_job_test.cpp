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

// Standard error goes with standard output unless the command sends it elsewhere.
Outcome run(const std::string& command, bool mergeErrors = true) {
    Outcome r{-1, {}};
    FILE* p = popen((mergeErrors ? command + " 2>&1" : command).c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof(buf), p)) r.out += buf;
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The program's standard output and standard error apart.
struct Split {
    int status;
    std::string out, err;
};

Split runSplit(const std::string& command) {
    const fs::path errFile = fs::path(std::getenv("M714E_HOST_ROOT")) / "stderr.txt";
    const Outcome r = run(command + " 2>'" + errFile.string() + "'", false);
    Split s{r.status, r.out, fs::exists(errFile) ? m714e::test::slurp(errFile) : std::string()};
    fs::remove(errFile);
    return s;
}

bool anyJobSpooled() {
    const fs::path folder = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/System32/spool/PRINTERS";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".SPL") return true;
    return false;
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
    const Outcome job = run(M714E_MAIN_JOB_EXE);
    ASSERT_EQ(job.status, 0) << job.out;
    EXPECT_EQ(job.out.find("FAIL"), std::string::npos) << job.out;
    EXPECT_NE(job.out.find("main job: every step done"), std::string::npos) << job.out;

    const fs::path root = std::getenv("M714E_HOST_ROOT");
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

TEST(MainJob, HelpAndArgumentsItDoesNotKnow) {
    const struct {
        const char* args;
        int status;
        bool usageOnStdout;
    } cases[] = {{"--help", 0, true}, {"-h", 0, true}, {"-x", 2, false}, {"extra", 2, false}, {"--help extra", 2, false}};
    for (const auto& c : cases) {
        const Split r = runSplit(std::string(M714E_MAIN_JOB_EXE) + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        const std::string& usage = c.usageOnStdout ? r.out : r.err;
        EXPECT_NE(usage.find("usage: m714e [--help]\n"), std::string::npos) << c.args << ": " << usage;
        if (c.usageOnStdout) {
            EXPECT_EQ(r.err, "") << c.args;
        } else {
            EXPECT_EQ(r.out, "") << c.args;  // nothing of the job ran
        }
        EXPECT_FALSE(anyJobSpooled()) << c.args;
    }
}

TEST(MainJob, AFailingStepSaysWhy) {
    // A standard user may not administer printers: the spooler refuses the driver.
    const Outcome job = run(std::string("M714E_ADMIN=0 ") + M714E_MAIN_JOB_EXE);
    EXPECT_EQ(job.status, 1) << job.out;
    EXPECT_NE(job.out.find("[FAIL] printer driver added to the spooler: Corvane M714e PCL XL, ERROR_ACCESS_DENIED (5)\n"),
              std::string::npos)
        << job.out;
    EXPECT_NE(job.out.find("main job: some steps failed"), std::string::npos) << job.out;
}
