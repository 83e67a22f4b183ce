// The main job's files and folders under any umask, a program of its own: its three runs take
// as long as the other programs' cases together under the sanitizers.
#include "main_job_fixture.h"

using namespace main_job_fixture;

// Whatever the umask, every file and folder the main job leaves on its machine is its owner's
// alone: the registry, the spool, the driver's staged files, the fonts, the scans.
TEST(MainJob, EverythingItMakesIsTheOwnersAloneUnderAnyUmask) {
    const fs::path base = freshRoot();
    for (const char* mask : {"000", "022", "077"}) {
        const fs::path root = base / (std::string("umask-") + mask);
        fs::create_directories(root);
        const Outcome r = run(std::string("umask ") + mask + "; " + mainJob(root));
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_TRUE(fs::exists(root / "scans"));
        const std::vector<std::string> open = m714e::test::notOwnerOnly(root);
        EXPECT_TRUE(open.empty()) << "under umask " << mask << ": " << ::testing::PrintToString(open);
    }
}

// Two main jobs on one machine at once: both finish every step, each with its own job and its
// own scanned files.
