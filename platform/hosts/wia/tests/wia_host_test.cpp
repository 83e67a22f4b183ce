// m714e-wia against the device program: props prints the driver's two items with their
// properties; wait-event, for buttons 1 to 5 pressed in turn, prints the events of the driver's
// table, and no press ends with status 1 after the time-out; scan writes the feeder's pages as
// BMP files, by file transfer and by callback, that python3-pil reads as the model of the chart;
// the glass scans with the feeder empty; the usage and its exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim_device.h"
#include "test_command.h"
#include "win/plat.h"
#include "wtext.h"

namespace {

TEST(WiaHost, PropsPrintsBothItemsWithTheirValidValues) {
    m714e::test::SimDevice device;
    ASSERT_NO_FATAL_FAILURE(device.start());
    const m714e::test::Outcome out = m714e::test::runCommand(std::string(M714E_WIA_EXE) + " props");
    ASSERT_EQ(out.status, 0) << out.err;
    const char* lines[] = {
        "0000\\Root (flags 0x4C)\n",
        "  3074 Horizontal Bed Size = 8490  R\n",
        "  3100 Preview = 0  RW list {0, 1} nominal 0\n",
        "  3088 Document Handling Select = 2  RW flag bits 0x3 nominal 0x2\n",
        "  3096 Pages = 1  RW range 0..50 step 1 nominal 1\n",
        "0000\\Root\\Flatbed (flags 0x43)\n",
        "  6147 Horizontal Resolution = 75  RW list {75, 100, 150, 200, 300, 400, 600} nominal 75\n",
        "  6151 Horizontal Extent = 636  RW range 1..636 step 1 nominal 636\n",
        "  4113 Bytes Per Line = 1908  R\n",
        "  4106 Format = {B96B3CAA-0728-11D3-9D7B-0000F81EF32E}  RW list {{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}}\n",
        "  4116 Item Size = 1671448  R\n",
    };
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = out.out.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\nin\n" << out.out;
        if (found != std::string::npos && std::string(line).find("(flags") != std::string::npos) at = found;
    }
}

TEST(WiaHost, WaitEventPrintsEachButtonsEvent) {
    m714e::test::SimDevice device;
    ASSERT_NO_FATAL_FAILURE(device.start());
    const char* events[] = {"{38B94A1D-5D81-420B-3ADB-E9C003DD4049}", "{38B94A1D-5D82-420B-3ADB-E9C003DD4049}",
                            "{38B94A1D-5D83-420B-3ADB-E9C003DD4049}", "{38B94A1D-5D84-420B-3ADB-E9C003DD4049}",
                            "{38B94A1D-5D85-420B-3ADB-E9C003DD4049}"};
    for (int button = 1; button <= 5; ++button) {
        auto waiting = std::async(std::launch::async, [] {
            return m714e::test::runCommand(std::string(M714E_WIA_EXE) + " wait-event --timeout 20000");
        });
        // The press waits in the device's queue until the host's wait reaches the port.
        ASSERT_EQ(m714e::test::deviceCtl("press " + std::to_string(button)).substr(0, 2), "ok");
        const m714e::test::Outcome out = waiting.get();
        EXPECT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.out, std::string(events[button - 1]) + "\n") << button;
    }
    const m714e::test::Outcome none = m714e::test::runCommand(std::string(M714E_WIA_EXE) + " wait-event --timeout 300");
    EXPECT_EQ(none.status, 1) << none.err;
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no button"), std::string::npos) << none.err;
}

// The feeder's three default sheets, each a BMP file by the driver's file transfer; then, the
// feeder empty, status 1; then two of three new sheets by callback. Every page is the model of the
// chart at 75 dpi on the feeder's whole sheet, matched between the staged profiles: the feeder
// centres the A4 chart (4960 columns at 600 dpi) across its 5100-column bed.
constexpr int kFeederA4Left = (5100 - 4960) / 2;

TEST(WiaHost, ScanWritesTheFeedersPagesAsTheModelOfTheChart) {
    m714e::test::SimDevice device;
    ASSERT_NO_FATAL_FAILURE(device.start());
    const std::filesystem::path root = plat::hostRoot() / "wia-scan", chart = root / "chart.png";
    const std::filesystem::path colour = plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\drivers\\color"));
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    const auto drawn = m714e::test::runCommand((m714e::test::binDir() / "m714e-device").string() + " chart A4 600 " +
                                               chart.string());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const std::string wia = std::string(M714E_WIA_EXE) + " scan --feeder ";
    const auto files = m714e::test::runCommand(wia + "--bmp " + (root / "page.bmp").string());
    ASSERT_EQ(files.status, 0) << files.err;
    const std::string p = root.string() + "/page";
    EXPECT_EQ(files.out, p + "-1.bmp\n" + p + "-2.bmp\n" + p + "-3.bmp\n");
    const auto empty = m714e::test::runCommand(wia + "--bmp " + (root / "more.bmp").string());
    EXPECT_EQ(empty.status, 1) << empty.err;
    EXPECT_NE(empty.err.find("feeder is empty"), std::string::npos) << empty.err;
    EXPECT_FALSE(std::filesystem::exists(root / "more-1.bmp"));
    ASSERT_EQ(m714e::test::deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
    const auto bands = m714e::test::runCommand(wia + "--pages 2 --callback " + (root / "band.bmp").string());
    ASSERT_EQ(bands.status, 0) << bands.err;
    const std::string b = root.string() + "/band";
    EXPECT_EQ(bands.out, b + "-1.bmp\n" + b + "-2.bmp\n");
    EXPECT_EQ(m714e::test::deviceCtl("status"), "ok feeder 1 taken 5 buttons none\n");
    std::string args;
    const std::vector<std::string> pages = {p + "-1.bmp", p + "-2.bmp", p + "-3.bmp", b + "-1.bmp", b + "-2.bmp"};
    for (const std::string& page : pages) args += " " + page + " 75 637 1050 1 0 0 0 0";
    const auto model = m714e::test::runCommand("/usr/bin/python3 " + std::string(M714E_PAGE_MODEL) + " " +
                                               chart.string() + "@" + std::to_string(kFeederA4Left) + " '" +
                                               (colour / "Corvane M714e.icm").string() + "' '" +
                                               (colour / "sRGB Color Space Profile.icm").string() + "'" + args);
    ASSERT_EQ(model.status, 0) << model.err;
    std::istringstream verdicts(model.out);
    for (const std::string& page : pages) {
        std::string verdict;
        std::getline(verdicts, verdict);
        EXPECT_TRUE(!verdict.empty() && std::isdigit(static_cast<unsigned char>(verdict[0])) && std::stoi(verdict) <= 1)
            << page << ": " << verdict;
    }
    std::filesystem::remove_all(root, ec);
}

// A BMP file's width and height, from its header; 0 and 0 when it is none.
std::pair<int, int> bmpSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[26] = {};
    if (!in.read(header, sizeof header) || header[0] != 'B' || header[1] != 'M') return {0, 0};
    int32_t w = 0, h = 0;
    std::memcpy(&w, header + 18, 4);
    std::memcpy(&h, header + 22, 4);
    return {w, h < 0 ? -h : h};
}

// With no paper in the feeder the device still answers ready, so a page comes from the glass;
// so it does after a feeder scan has taken the feeder's last sheet. Each page is the model of the
// glass's chart at its corner, at 150 dpi.
TEST(WiaHost, TheGlassScansWithTheFeederEmptyBeforeAndAfterAFeederScan) {
    m714e::test::SimDevice device;
    ASSERT_NO_FATAL_FAILURE(device.start({"--feeder", "none"}));
    const std::filesystem::path root = plat::hostRoot() / "wia-glass", chart = root / "chart.png";
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    const std::string wia = std::string(M714E_WIA_EXE) + " scan ";
    const auto before = m714e::test::runCommand(wia + "--intent colour --dpi 150 --bmp " + (root / "before.bmp").string());
    EXPECT_EQ(before.status, 0) << before.err;
    const auto none = m714e::test::runCommand(wia + "--feeder --bmp " + (root / "none.bmp").string());
    EXPECT_EQ(none.status, 1) << "an empty feeder: " << none.err;
    ASSERT_EQ(m714e::test::deviceCtl("feeder chart:A4"), "ok\n");
    const auto fed = m714e::test::runCommand(wia + "--feeder --bmp " + (root / "fed.bmp").string());
    EXPECT_EQ(fed.status, 0) << fed.err;
    EXPECT_EQ(m714e::test::deviceCtl("status"), "ok feeder 0 taken 1 buttons none\n");
    const auto after = m714e::test::runCommand(wia + "--intent colour --dpi 150 --bmp " + (root / "after.bmp").string());
    EXPECT_EQ(after.status, 0) << after.err;

    ASSERT_EQ(m714e::test::runCommand((m714e::test::binDir() / "m714e-device").string() + " chart A4 600 " +
                                      chart.string()).status, 0);
    const std::filesystem::path colour = plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\drivers\\color"));
    std::string args;
    for (const char* page : {"before.bmp", "after.bmp"}) {
        const auto [w, h] = bmpSize(root / page);
        EXPECT_GT(w, 0) << page;
        args += " " + (root / page).string() + " 150 " + std::to_string(w) + " " + std::to_string(h) + " 1 0 0 0 0";
    }
    const auto model = m714e::test::runCommand("/usr/bin/python3 " + std::string(M714E_PAGE_MODEL) + " " +
                                               chart.string() + " '" + (colour / "Corvane M714e.icm").string() +
                                               "' '" + (colour / "sRGB Color Space Profile.icm").string() + "'" + args);
    ASSERT_EQ(model.status, 0) << model.err;
    std::istringstream verdicts(model.out);
    for (const char* page : {"before.bmp", "after.bmp"}) {
        std::string verdict;
        std::getline(verdicts, verdict);
        EXPECT_TRUE(!verdict.empty() && std::isdigit(static_cast<unsigned char>(verdict[0])) && std::stoi(verdict) <= 1)
            << page << ": " << verdict;
    }
    std::filesystem::remove_all(root, ec);
}

TEST(WiaHost, UsageAndItsExitCodes) {
    const auto help = m714e::test::runCommand(std::string(M714E_WIA_EXE) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: m714e-wia props"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("exit status: 0 done"), std::string::npos) << help.out;
    for (const char* bad : {"", " scan --dpi", " scan --intent sepia --bmp x.bmp", " wait-event --forever", " print"}) {
        const auto out = m714e::test::runCommand(std::string(M714E_WIA_EXE) + bad);
        EXPECT_EQ(out.status, 2) << bad;
        EXPECT_NE(out.err.find("usage:"), std::string::npos) << bad;
    }
}

}  // namespace
