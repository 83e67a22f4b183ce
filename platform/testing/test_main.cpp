// Test entry: every test case gets a fresh, empty host root and the root is removed after it,
// so no case sees another's registry, spooler or files, whether the program runs whole,
// shuffled or one case at a time. What a case changed in the process's Windows environment is
// put back as well (through the platform layer's hook, when the program links it).
// A child process that a test starts (M714E_TEST_CHILD set) keeps its parent's root, so both
// see one simulated machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "test_python.h"

extern char** environ;

// Defined by the platform layer's base library; absent from programs that do not link it.
extern "C" __attribute__((weak)) void m714e_test_reset_process();

namespace {

// Never freed: the environment points into these strings until the process ends.
const std::vector<std::string>* g_startEnvironment = [] {
    auto* entries = new std::vector<std::string>;
    for (char** e = environ; *e; ++e) entries->emplace_back(*e);
    return entries;
}();

std::string newRoot() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "m714e-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "cannot make a host root like %s\n", tmpl.c_str());
        std::abort();
    }
    return tmpl;
}

void removeRoot(const std::string& root) {
    if (std::getenv("M714E_KEEP_HOST_ROOT")) return;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// Each case runs on a root of its own; between cases and after the last one the process's own
// root stands, so work done outside any case never lands in a person's machine.
class FreshHostRoot : public ::testing::EmptyTestEventListener {
public:
    explicit FreshHostRoot(std::string processRoot) : processRoot_(std::move(processRoot)) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        root_ = newRoot();
        setenv("M714E_HOST_ROOT", root_.c_str(), 1);
        if (m714e_test_reset_process) m714e_test_reset_process();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        restoreEnvironment();
        if (m714e_test_reset_process) m714e_test_reset_process();
        removeRoot(root_);
    }

private:
    // The host settings a case sets (M714E_LOCALE, M714E_WINVER, TZ...) end with it: the
    // process's environment is put back as it was before the first case.
    void restoreEnvironment() {
        clearenv();
        for (const std::string& entry : *g_startEnvironment) putenv(const_cast<char*>(entry.c_str()));
        setenv("M714E_HOST_ROOT", processRoot_.c_str(), 1);
    }

    std::string processRoot_;
    std::string root_;
};

}  // namespace

int main(int argc, char** argv) {
    // The paths a test program is built with (its scripts, fixtures, the programs beside it) are
    // relative to the source root, so that every clone compiles the same command line and shares
    // one compiler cache; the program runs from there, wherever it was started.
    if (chdir(m714e_source_root) != 0) {
        std::fprintf(stderr, "cannot enter the source root %s\n", m714e_source_root);
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("M714E_TEST_CHILD")) return RUN_ALL_TESTS();
    const std::string processRoot = newRoot();
    setenv("M714E_HOST_ROOT", processRoot.c_str(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHostRoot(processRoot));
    int rc = RUN_ALL_TESTS();
    removeRoot(processRoot);
    return rc;
}
