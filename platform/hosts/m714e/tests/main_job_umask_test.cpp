// The main job's files and folders under any umask, a program of its own: its three runs take
// as long as the other programs' cases together under the sanitizers.
#include "main_job_fixture.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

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

namespace {

// Runs the shell command in a process that may not change a file's mode by name (chmod and
// fchmodat refused) and has no umask: a file made wider than its owner's and narrowed only
// afterwards stays wide there. The command's exit status, or -1.
int withoutNarrowing(const std::string& command) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        struct sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_chmod, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmodat, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        };
        struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(126);
        umask(0);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The registry's store and its journal files, and the colour profiles staged with the scanner,
// are made owner-only, not made wider and narrowed afterwards: with no umask and no way to
// narrow a file by name, adding the printer and laying the scanner's source out still leave
// nothing that others may read.
TEST(MainJob, ItsStoreAndProfilesAreTheOwnersAloneFromTheirCreation) {
    const fs::path root = freshRoot();
    const fs::path bin = fs::path(M714E_MAIN_JOB_EXE).parent_path();
    for (const auto& [program, verb] : {std::pair{"m714e-printers", "add"}, std::pair{"m714e-twain", "list"}})
        ASSERT_EQ(withoutNarrowing("M714E_HOST_ROOT='" + root.string() + "' '" + (bin / program).string() + "' " + verb +
                                   " >/dev/null"),
                  0)
            << program;
    ASSERT_TRUE(fs::exists(root / "registry.db"));
    ASSERT_TRUE(fs::exists(root / "drive_c/Windows/System32/spool/drivers/color/Corvane M714e.icm"));
    EXPECT_EQ(m714e::test::notOwnerOnly(root), std::vector<std::string>{});
}
