// Test entry: each test process gets a fresh, empty host root and removes it afterwards, so no
// test sees another's registry, spooler or files. ctest runs every case as its own process.
// A child process that a test starts (M714E_TEST_CHILD set) keeps its parent's root, so both
// see one simulated machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("M714E_TEST_CHILD")) return RUN_ALL_TESTS();
    std::string tmpl = (std::filesystem::temp_directory_path() / "m714e-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    setenv("M714E_HOST_ROOT", tmpl.c_str(), 1);
    int rc = RUN_ALL_TESTS();
    if (!std::getenv("M714E_KEEP_HOST_ROOT")) {
        std::error_code ec;
        std::filesystem::remove_all(tmpl, ec);
    }
    return rc;
}
