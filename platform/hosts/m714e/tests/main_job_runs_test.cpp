// The main job's runs: of their own, a very long document name and two runs at once; in the run
// the cases share (mainJobOnce), the printer's capabilities and the validation of its own device
// mode.
#include "main_job_fixture.h"

using namespace main_job_fixture;

// A document name longer than an application's document information has room for is cut to
// 260 characters as the engine takes a document's name, and the job is printed under it.
TEST(MainJob, AVeryLongDocumentNameIsCutAndTheDocumentPrinted) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root, "'" + std::string(20000, 'D') + "'"));
    EXPECT_EQ(job.status, 0) << job.out;
    EXPECT_EQ(spooledJobs(root, false).size(), 1u);
    EXPECT_NE(job.out.find("[ ok ] two-page two-sided document with a repeated stamp"), std::string::npos)
        << job.out;
    // The PostScript road takes the same name, cut in the job-control header to what the
    // device's items hold.
    const std::vector<fs::path> ps = spooledJobs(root, true);
    ASSERT_EQ(ps.size(), 1u) << job.out;
    const std::string bytes = m714e::test::slurp(ps[0]);
    EXPECT_NE(bytes.find("@PJL COMMENT DNAME=" + std::string(32, 'D') + "\r\n"), std::string::npos);
}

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
    const std::vector<fs::path> spooled = spooledJobs(root, false);
    ASSERT_EQ(spooled.size(), 2u);  // each run's document
    EXPECT_EQ(spooledJobs(root, true).size(), 2u);  // and each run's PostScript road
    for (const fs::path& p : spooled) {
        const std::string bytes = m714e::test::slurp(p);
        const bool one = bytes.find("first run") != std::string::npos, other = bytes.find("second run") != std::string::npos;
        EXPECT_NE(one, other) << p << " holds one run's document";
        EXPECT_NE((one ? a : b).out.find(p.string()), std::string::npos) << "each run reports its own job";
    }
    // The machine's one scanner serves one road at a time: both runs' files, none overwritten.
    int bmp = 0, jpeg = 0;
    for (const auto& entry : fs::directory_iterator(root / "scans" / "button")) {
        bmp += entry.path().extension() == ".bmp";
        jpeg += entry.path().extension() == ".jpg";
    }
    EXPECT_EQ(bmp, 6);
    EXPECT_EQ(jpeg, 6);
    // Each run's scanned page once more as a linearised PDF of its own.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "scans" / "linear"), fs::directory_iterator()), 2);
}

// The printer's capabilities as an application asks for them: the description's papers without
// the user-defined size (the printer does not offer it), every source the rules leave usable.
TEST(MainJob, ReportsThePrintersCapabilities) {
    const Split job = mainJobOnce().job;
    ASSERT_EQ(job.status, 0) << job.out;
    EXPECT_NE(job.out.find("[ ok ] printer capabilities from the driver: 8 papers (A4, Letter, Legal, A5, B5 (JIS), "
                           "Executive, Envelope #10, Envelope DL), 4 bins (Automatically Select, Tray 1, Tray 2, "
                           "Multipurpose Tray), resolutions 600 x 600, 1200 x 1200\n"),
              std::string::npos)
        << job.out;
}

TEST(MainJob, ThePrintersOwnDeviceModePassesItsValidation) {
    const Split job = mainJobOnce().job;
    ASSERT_EQ(job.status, 0) << job.out;
    // The validation comes between the application's device mode and the job built from it. The
    // printer's defaults with the application's copies and the user's resolution are a device
    // mode the description's own rules accept: nothing is changed in it.
    const size_t mode = job.out.find("[ ok ] device mode through DocumentPropertiesW");
    const size_t checked = job.out.find("[ ok ] job device mode validated: nothing to change\n");
    const size_t spooled = job.out.find("[ ok ] two-page two-sided document with a repeated stamp");
    ASSERT_NE(mode, std::string::npos) << job.out;
    ASSERT_NE(checked, std::string::npos) << job.out;
    ASSERT_NE(spooled, std::string::npos) << job.out;
    EXPECT_LT(mode, checked);
    EXPECT_LT(checked, spooled);
    EXPECT_EQ(job.out.find("settings were changed"), std::string::npos) << job.out;
}
