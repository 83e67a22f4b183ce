// m714e-scan as a person runs it: on a fresh host root every button's step passes and the
// outside readers prove the folder; run again on the same root, the new files get new names and
// nothing is overwritten; without the device program the step naming it fails; a folder that
// cannot be written fails with the program's own reason; the usage.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;

const fs::path kScan = M714E_SCAN_EXE;

fs::path scanFolder() { return plat::hostRoot() / "scans" / "button"; }

// Every file of the folder by name, with its bytes.
std::map<std::string, std::string> folderContents() {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(scanFolder(), ec))
        out[e.path().filename().string()] = m714e::test::slurp(e.path());
    return out;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

TEST(ScanCommand, TheRoadPassesOnAFreshRootAndAgainWithoutOverwriting) {
    std::map<std::string, std::string> first;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const Outcome out = runCommand(kScan.string());
        EXPECT_EQ(out.status, 0) << out.out << out.err;
        for (int button = 1; button <= 5; ++button)
            EXPECT_NE(out.out.find("  [ ok ] button " + std::to_string(button) + " ("), std::string::npos) << out.out;
        EXPECT_EQ(count(out.out, "[FAIL]"), 0u) << out.out;
        const Outcome verdicts = runCommand("/usr/bin/python3 " + std::string(SCAN_FILE_CHECK) + " " + scanFolder().string());
        EXPECT_EQ(verdicts.status, 0) << verdicts.out << verdicts.err;
        const std::map<std::string, std::string> now = folderContents();
        // Three JPEG and three BMP files, one TIFF, PDF and Pagefolio document a run.
        EXPECT_EQ(now.size(), 9u * run);
        EXPECT_EQ(count(verdicts.out, ": ok\n"), now.size()) << verdicts.out;
        for (const auto& [name, bytes] : first) {
            ASSERT_TRUE(now.count(name)) << name << " is gone";
            EXPECT_TRUE(now.at(name) == bytes) << name << " was overwritten";
        }
        first = now;
    }
}

// The programs beside a copy of the command are those of the build but the device's. The copy
// lies beside the host root, not in it: a program under the host root is one of the machine's,
// which starts only the machine's programs.
TEST(ScanCommand, WithoutTheDeviceProgramTheDeviceStepFails) {
    const fs::path bin = plat::hostRoot().parent_path() / (plat::hostRoot().filename().string() + "-bin");
    fs::create_directories(bin);
    struct Removed {
        fs::path path;
        ~Removed() { fs::remove_all(path); }
    } removed{bin};
    for (const auto& e : fs::directory_iterator(kScan.parent_path())) {
        const std::string name = e.path().filename().string();
        if (name != "m714e-device" && name != kScan.filename()) fs::create_symlink(fs::absolute(e.path()), bin / name);
    }
    fs::copy_file(kScan, bin / kScan.filename());
    const Outcome out = runCommand((bin / kScan.filename()).string());
    EXPECT_EQ(out.status, 1) << out.out << out.err;
    EXPECT_NE(out.out.find("  [FAIL] simulated device m714e-device started: m714e-device could not be started"),
              std::string::npos)
        << out.out;
    EXPECT_EQ(count(out.out, "] button "), 0u) << "no press without the device: " << out.out;
}

// A person's own paper (page_model.py's: an A4 PNG at 600 dpi of blocks of colour the highlight
// table leaves as they are) in the feeder, scanned through the road as BMP files at 300 and 600
// dpi: each page is the paper resized where the feeder lays it (centred across the 8.5-inch bed,
// 2 columns of 600 dpi from the frame's edge) within colour matching's rounding of 1, so its
// PSNR is above 48 dB.
TEST(ScanCommand, APersonsPaperComesBackAsItIsAt300And600Dpi) {
    const fs::path paper = plat::hostRoot() / "paper.png";
    const std::string model = "/usr/bin/python3 " + std::string(M714E_PAGE_MODEL) + " ";
    ASSERT_EQ(runCommand(model + "paper " + paper.string()).status, 0);
    for (int dpi : {300, 600}) {
        SCOPED_TRACE(dpi);
        const auto before = folderContents();
        const Outcome out =
            runCommand(kScan.string() + " --button 2 --colour 0 --dpi " + std::to_string(dpi) + " --paper " + paper.string());
        ASSERT_EQ(out.status, 0) << out.out << out.err;
        std::string page;
        for (const auto& [name, bytes] : folderContents())
            if (!before.count(name)) page = (scanFolder() / name).string();
        ASSERT_FALSE(page.empty()) << out.out;
        const int width = 9924 * dpi / 1200, height = 14030 * dpi / 1200;  // the A4 feeder frame
        const Outcome verdict = runCommand(model + paper.string() + "@2 x x " + page + " " + std::to_string(dpi) + " " +
                                           std::to_string(width) + " " + std::to_string(height) + " 0 0 0 0 0");
        EXPECT_TRUE(verdict.out == "0\n" || verdict.out == "1\n") << verdict.out << verdict.err;
        fs::remove(page);
    }
}

// A person whose output folder cannot be written: the step fails with what scandock told them
// (its message 4103), the log holds the box's line, and the road exits 1. The folder is made
// read-only for the road alone: a read-only bind mount in a mount namespace of its own when the
// test runs as root (whom the folder's mode does not stop), else the folder's mode.
TEST(ScanCommand, AReadOnlyOutputFolderGivesScandocksReason) {
    const fs::path folder = scanFolder();
    fs::create_directories(folder);
    std::string command = kScan.string() + " --button 2";
    if (::geteuid() == 0) {
        if (runCommand("unshare -m true").status != 0) GTEST_SKIP() << "no mount namespace for a read-only folder";
        command = "unshare -m sh -c 'mount --bind " + folder.string() + " " + folder.string() +
                  " && mount -o remount,bind,ro " + folder.string() + " && " + command + "'";
    } else {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const Outcome out = runCommand(command);
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(out.status, 1) << out.out << out.err;
    EXPECT_NE(out.out.find("  [FAIL] button 2 (BMP): 0 .bmp files written, 3 expected; scandock said \"Failed to "
                           "export the file.\""),
              std::string::npos)
        << out.out;
    EXPECT_NE(m714e::test::slurp(plat::hostRoot() / "m714e-scan.log")
                  .find("scandock: message box \"Halcrest\": Failed to export the file.\n"),
              std::string::npos);
}

TEST(ScanCommand, UsageAndItsExitCodes) {
    const Outcome help = runCommand(kScan.string() + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: m714e-scan [--button N] [--paper FILE...] [--dpi N] [--colour 0-3]"),
              std::string::npos)
        << help.out;
    // The colour modes as the settings read them: 2 diffuses, 3 thresholds.
    EXPECT_NE(help.out.find("2 black and white by error diffusion, 3 black and\n         white by threshold"),
              std::string::npos)
        << help.out;
    const struct {
        const char* args;
        const char* reason;
    } bad[] = {{" --button 6", "--button is no option"},   {" --button", "--button is no option"},
               {" --dpi 123", "--dpi is no option"},       {" --colour 4", "--colour is no option"},
               {" --paper", "--paper is no option"},       {" --paper /nowhere/sheet.png", "/nowhere/sheet.png cannot be read"},
               {" --color 1", "--color is no option"}};
    for (const auto& b : bad) {
        const Outcome out = runCommand(kScan.string() + b.args);
        EXPECT_EQ(out.status, 2) << b.args;
        EXPECT_NE(out.err.find(b.reason), std::string::npos) << b.args << ": " << out.err;
        EXPECT_NE(out.err.find("usage:"), std::string::npos) << b.args;
        EXPECT_FALSE(fs::exists(scanFolder())) << b.args << " touched nothing";
    }
}

}  // namespace
