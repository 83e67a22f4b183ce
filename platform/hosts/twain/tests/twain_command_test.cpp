// The TWAIN host application as a person runs it, from the command line on the case's fresh host
// root: the sources it lists, the capabilities of the scanner's source, the walk through the
// states, and its exit status when the device is not there or the command line is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "plat_ui.h"
#include "sim_device.h"
#include "win/plat.h"
#include "test_command.h"

namespace {

using m714e::test::Outcome;

Outcome run(const std::string& args) { return m714e::test::runCommand(std::string(M714E_TWAIN_EXE) + " " + args); }
Outcome run_python(const std::string& program, const std::string& args) {
    return m714e::test::runCommand("/usr/bin/python3 -c \"" + program + "\"" + args);
}

// The source's windows draw their text in the fonts of the machine's font folder.
void installDialogFont() {
    const std::filesystem::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(TwainCommand, ListsTheScannersSourceWithItsIdentity) {
    const Outcome listed = run("list");
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "Corvane M714e Scanner\n"
              "  manufacturer Corvane International, Inc.\n"
              "  family Corvane M714e\n"
              "  version 1.0 1.00\n"
              "  protocol 1.8\n");
}

TEST(TwainCommand, PrintsEachOfTheTwentyFiveCapabilities) {
    m714e::test::SimDevice device;
    device.start();
    const Outcome caps = run("caps");
    ASSERT_EQ(caps.status, 0) << caps.err;
    const auto got = lines(caps.out);
    ASSERT_EQ(got.size(), 25u) << caps.out;
    EXPECT_EQ(got[0].rfind("CAP_SUPPORTEDCAPS UINT16 array [0x1005 0x0103 ", 0), 0u) << got[0];
    const std::vector<std::string> expected = {
        "ICAP_XFERMECH UINT16 enumeration [0 1 2] current 0 default 0",
        "ICAP_PIXELTYPE UINT16 enumeration [0 1 2] current 2 default 2",
        "ICAP_XRESOLUTION FIX32 range 50.0000..9600.0000 step 1.0000 current 300.0000 default 300.0000",
        "ICAP_PHYSICALWIDTH FIX32 one value current 8.4992 default 8.4992",
        "CAP_XFERCOUNT INT16 one value current -1 default -1",
        "CAP_FEEDERLOADED BOOL one value current 1 default 1",
        "CAP_DEVICEONLINE BOOL one value current 1 default 1",
        "ICAP_SUPPORTEDSIZES UINT16 enumeration [0 1 3 5 2 7 10 4] current 0 default 0",
        "ICAP_BITDEPTH UINT16 enumeration [24 48] current 24 default 24",
    };
    for (const std::string& line : expected)
        EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << line << "\n" << caps.out;
}

TEST(TwainCommand, WalksTheStatesUpToFiveAndBack) {
    m714e::test::SimDevice device;
    device.start();
    const Outcome walked = run("states");
    ASSERT_EQ(walked.status, 0) << walked.err;
    EXPECT_EQ(walked.out,
              "1 -> 2 LoadLibrary TWAIN_32.DLL\n"
              "2 -> 3 DG_CONTROL/DAT_PARENT/MSG_OPENDSM TWRC_SUCCESS TWCC_SUCCESS\n"
              "3 -> 4 DG_CONTROL/DAT_IDENTITY/MSG_OPENDS TWRC_SUCCESS TWCC_SUCCESS\n"
              "4 -> 5 DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS TWRC_SUCCESS TWCC_SUCCESS\n"
              "5 -> 6 DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT TWRC_DSEVENT MSG_XFERREADY\n"
              "6 -> 5 DG_CONTROL/DAT_PENDINGXFERS/MSG_RESET TWRC_SUCCESS TWCC_SUCCESS\n"
              "5 -> 4 DG_CONTROL/DAT_USERINTERFACE/MSG_DISABLEDS TWRC_SUCCESS TWCC_SUCCESS\n"
              "4 -> 3 DG_CONTROL/DAT_IDENTITY/MSG_CLOSEDS TWRC_SUCCESS TWCC_SUCCESS\n"
              "3 -> 2 DG_CONTROL/DAT_PARENT/MSG_CLOSEDSM TWRC_SUCCESS TWCC_SUCCESS\n"
              "2 -> 1 FreeLibrary TWAIN_32.DLL\n");
}

// Without the device: the source's warning (a box nobody can answer, on standard error), then the
// refused triplet with its condition code.
TEST(TwainCommand, AProtocolFailureNamesTheTripletAndItsCondition) {
    for (const char* command : {"states", "caps"}) {
        const Outcome refused = run(command);
        EXPECT_EQ(refused.status, 1) << command;
        EXPECT_EQ(refused.err,
                  "m714e-twain: message box \"Corvane M714e TWAIN Driver\": The power is off, or the printer is not "
                  "connected.\nm714e-twain: DG_CONTROL/DAT_IDENTITY/MSG_OPENDS TWRC_FAILURE TWCC_NODS\n")
            << command;
    }
    const Outcome unknown = run("states 'No Such Source'");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "m714e-twain: DG_CONTROL/DAT_IDENTITY/MSG_OPENDS TWRC_FAILURE TWCC_NODS\n");
}

TEST(TwainCommand, UsageOnRequestAndForACommandLineItDoesNotKnow) {
    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: m714e-twain list"), std::string::npos);
    for (const char* args : {"", "scan", "list extra", "caps a b", "scan --native --size a3 out.bmp",
                             "scan --native out.bmp --size"}) {
        const Outcome wrong = run(args);
        EXPECT_EQ(wrong.status, 2) << args;
        EXPECT_NE(wrong.err.find("usage:"), std::string::npos) << args;
        EXPECT_TRUE(wrong.out.empty()) << args;
    }
}

// The scan button's settings as a user's choice leaves them: numbers as REG_DWORD, the folder
// as REG_SZ; a command line with one value it cannot take writes none.
TEST(TwainCommand, MenuSettingsAreWrittenWholeOrNotAtAll) {
    const Outcome set = run("menu-settings 'Color mode=2' 'Resolution=600' 'Scan type=-1' 'Output folder=C:\\Scans\\Button'");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(lines(set.out), (std::vector<std::string>{"Color mode = 2", "Resolution = 600", "Scan type = 4294967295",
                                                          "Output folder = \"C:\\Scans\\Button\""}));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\M714e\\TwainDriver\\MenuSettings", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    const auto number = [&](const char* name) {
        DWORD type = 0, value = 0, size = sizeof value;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_DWORD));
        return value;
    };
    EXPECT_EQ(number("Color mode"), 2u);
    EXPECT_EQ(number("Resolution"), 600u);
    EXPECT_EQ(number("Scan type"), 0xFFFFFFFFu);
    char folder[MAX_PATH] = {};
    DWORD type = 0, size = sizeof folder;
    EXPECT_EQ(RegQueryValueExA(key, "Output folder", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_STREQ(folder, "C:\\Scans\\Button");
    for (const char* args : {"'Color mode=1' 'Colour mode=1'", "'Color mode=1' Resolution=", "'Color mode=1' 'Paper size=x'",
                             "'Color mode=1' 'Output folder='", "'Color mode=1' Resolution", "'Color mode=1' 'Resolution=99999999999'"}) {
        const Outcome wrong = run(std::string("menu-settings ") + args);
        EXPECT_EQ(wrong.status, 2) << args;
        EXPECT_NE(wrong.err.find("nothing was written"), std::string::npos) << args;
        EXPECT_EQ(number("Color mode"), 2u) << args;
    }
    RegCloseKey(key);
}

// The three default feeder sheets through each transfer at 150 dpi: three BMP files each, read
// by python3-pil as the same pixels whichever transfer wrote them and as the test's model of the
// page (the chart sampled where the feeder centres it across the 5100-column bed, matched between
// the installed profiles within lcms2's rounding, the scan highlight table), with the states,
// the image and the layout of each page.
constexpr int kFeederA4Left = (5100 - 4960) / 2;

TEST(TwainScan, EachTransferWritesTheFeedersThreePagesAsTheModelOfThePage) {
    const std::string root = std::getenv("M714E_HOST_ROOT");
    std::string files, model;
    for (const char* mechanism : {"native", "memory", "file"}) {
        SCOPED_TRACE(mechanism);
        m714e::test::SimDevice dev;  // three sheets in the feeder for each
        dev.start();
        const std::string out = root + "/" + mechanism + ".bmp";
        const Outcome scanned = run(std::string("scan --") + mechanism + " --feeder --dpi 150 " + out);
        ASSERT_EQ(scanned.status, 0) << scanned.out << scanned.err;
        std::vector<std::string> states;
        int images = 0;
        for (const std::string& line : lines(scanned.out)) {
            if (line.size() > 6 && line[2] == '-' && line[3] == '>') states.push_back(line.substr(0, 6));
            images += line.rfind("image 1274 x 1753, 24 bits, 150 dpi, frame 0 0 8.49916 11.6917 inches", 0) == 0;
        }
        EXPECT_EQ(states, (std::vector<std::string>{"1 -> 2", "2 -> 3", "3 -> 4", "4 -> 5", "5 -> 6", "6 -> 7",
                                                    "7 -> 6", "6 -> 7", "7 -> 6", "6 -> 7", "7 -> 5", "5 -> 4",
                                                    "4 -> 3", "3 -> 2", "2 -> 1"}))
            << scanned.out;
        EXPECT_EQ(images, 3) << "each page's information and layout\n" << scanned.out;
        for (const char* suffix : {"", "-2", "-3"}) {
            files += " " + root + "/" + mechanism + suffix + ".bmp";
            model += " " + root + "/" + mechanism + suffix + ".bmp 150 1274 1753 1 0 0 0 0";
        }
    }
    const Outcome same = run_python(
        "import sys, numpy; from PIL import Image; "
        "a = [numpy.asarray(Image.open(f).convert('RGB')) for f in sys.argv[1:]]; "
        "print(len(a), a[0].shape, all((x == a[0]).all() for x in a), int(a[0].min()), int(a[0].max()))",
        files);
    EXPECT_EQ(same.out, "9 (1753, 1274, 3) True 0 255\n") << same.err;

    const std::string chart = root + "/chart.png";
    ASSERT_EQ(m714e::test::runCommand((m714e::test::binDir() / "m714e-device").string() + " chart A4 600 " + chart).status, 0);
    const std::string colour = plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\color").string();
    const Outcome modelled = m714e::test::runCommand("/usr/bin/python3 " + std::string(M714E_PAGE_MODEL) + " " + chart +
                                                     "@" + std::to_string(kFeederA4Left) + " '" + colour +
                                                     "/Corvane M714e.icm' '" + colour +
                                                     "/sRGB Color Space Profile.icm'" + model);
    ASSERT_EQ(modelled.status, 0) << modelled.err;
    int pages = 0;
    for (const std::string& verdict : lines(modelled.out)) {
        EXPECT_TRUE(verdict == "0" || verdict == "1") << "page " << pages << ": " << verdict;
        ++pages;
    }
    EXPECT_EQ(pages, 9);
}

// --progress shows the source's progress window and draws it after the first strip of a memory
// transfer: the dialog with its bar part blue, read by python3-pil; the strips' progress printed.
TEST(TwainScan, ProgressDrawsTheSourcesWindowMidTransfer) {
    m714e::test::SimDevice dev;
    dev.start();
    const std::string root = std::getenv("M714E_HOST_ROOT");
    installDialogFont();
    const Outcome scanned = run("scan --memory --glass --dpi 150 --progress " + root + "/progress.png " + root + "/p.bmp");
    ASSERT_EQ(scanned.status, 0) << scanned.out << scanned.err;
    EXPECT_NE(scanned.out.find("progress window: " + root + "/progress.png"), std::string::npos) << scanned.out;
    EXPECT_NE(scanned.out.find("progress 1753 of 1753 lines"), std::string::npos) << scanned.out;
    const Outcome read = run_python(
        "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
        "c = im.getcolors(1 << 20); print(any(p == (0, 0, 255) for n, p in c), any(p == (255, 255, 255) for n, p in c))",
        " " + root + "/progress.png");
    EXPECT_EQ(read.out, "True True\n") << read.err;
}

// With the source's dialog, as a person scans: Preview, Scan, the page, Close, and the
// dialog's pictures left for a person to look at. In English, and with the user's UI language
// German, whose dialog has a title of its own.
TEST(TwainScan, TheDialogPreviewsScansAndClosesAsAUserPressesIt) {
    m714e::test::SimDevice dev;
    dev.start();
    const std::string root = std::getenv("M714E_HOST_ROOT");
    installDialogFont();
    std::filesystem::create_directories(root + "/ui");
    for (const char* language : {"0409", "0407"}) {
        SCOPED_TRACE(language);
        setenv("M714E_UILANG", language, 1);
        const Outcome scanned = run("scan --ui --native --ui-png " + root + "/ui " + root + "/page.bmp");
        unsetenv("M714E_UILANG");
        ASSERT_EQ(scanned.status, 0) << scanned.out << scanned.err;
        const std::vector<std::string> said = lines(scanned.out);
        for (const char* step : {"pressed Preview", "pressed Scan", "pressed Close",
                                 "5 DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT TWRC_DSEVENT MSG_CLOSEDSREQ"})
            EXPECT_NE(std::find(said.begin(), said.end(), step), said.end()) << step << "\n" << scanned.out;
        // The dialog's default selection, 8.5 x 11 inches less its last 1/1200 inch, at 300 dpi.
        const Outcome read = run_python(
            "import sys; from PIL import Image; im = Image.open(sys.argv[1]); print(im.size, im.mode); "
            "[print(Image.open(sys.argv[2] + n).size) for n in ('/dialog.png', '/preview.png', '/scanned.png')]",
            " " + root + "/page.bmp " + root + "/ui");
        ASSERT_EQ(read.status, 0) << read.err;
        const std::vector<std::string> got = lines(read.out);
        ASSERT_EQ(got.size(), 4u) << read.out;
        EXPECT_EQ(got[0], "(2549, 3300) RGB");
        EXPECT_EQ(got[1], got[2]);
        EXPECT_EQ(got[2], got[3]);
    }
}

// A person's own paper (page_model.py's) on the glass, at its corner: a native page of the whole
// glass at 300 and 600 dpi is the paper resized, within colour matching's rounding of 1.
TEST(TwainScan, APersonsPaperOnTheGlassComesBackAsItIs) {
    const std::string root = std::getenv("M714E_HOST_ROOT"), paper = root + "/paper.png";
    const std::string model = "/usr/bin/python3 " + std::string(M714E_PAGE_MODEL) + " ";
    ASSERT_EQ(m714e::test::runCommand(model + "paper " + paper).status, 0);
    m714e::test::SimDevice dev;
    dev.start({"--glass", paper});
    for (int dpi : {300, 600}) {
        SCOPED_TRACE(dpi);
        const std::string page = root + "/glass-" + std::to_string(dpi) + ".bmp";
        const Outcome scanned = run("scan --native --glass --dpi " + std::to_string(dpi) + " " + page);
        ASSERT_EQ(scanned.status, 0) << scanned.out << scanned.err;
        const int width = 10199 * dpi / 1200, height = 14030 * dpi / 1200;  // the whole glass
        const Outcome verdict = m714e::test::runCommand(model + paper + " x x " + page + " " + std::to_string(dpi) +
                                                        " " + std::to_string(width) + " " + std::to_string(height) +
                                                        " 0 0 0 0 0");
        EXPECT_TRUE(verdict.out == "0\n" || verdict.out == "1\n") << verdict.out << verdict.err;
        std::filesystem::remove(page);
    }
}

// On a fresh machine the scan side's own install puts the dialogs' fonts in place: the dialog
// is drawn with its texts. The captions of its bottom buttons (About..., Help, Preview, Scan,
// Close) leave ink in their row where nothing but the buttons' outlines would be without a font.
TEST(TwainScan, OnAFreshMachineTheDialogIsDrawnWithItsTexts) {
    m714e::test::SimDevice dev;
    dev.start();
    const std::string root = std::getenv("M714E_HOST_ROOT");
    ASSERT_FALSE(std::filesystem::exists(plat::hostPath(u"C:\\Windows\\Fonts"))) << "a fresh machine";
    std::filesystem::create_directories(root + "/ui");
    const Outcome scanned = run("scan --ui --native --ui-png " + root + "/ui " + root + "/page.bmp");
    ASSERT_EQ(scanned.status, 0) << scanned.out << scanned.err;
    EXPECT_TRUE(std::filesystem::exists(plat::hostPath(u"C:\\Windows\\Fonts\\DejaVuSans.ttf")));
    const Outcome ink = run_python(
        "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('L'); px = im.load(); "
        "w, h = im.size; "
        "print(sum(1 for y in range(h - 28, h - 16) for x in range(w) "
        "if px[x, y] < 100 and px[x, y - 8] >= 100 and px[x, y + 8] >= 100))",
        " " + root + "/ui/dialog.png");
    ASSERT_EQ(ink.status, 0) << ink.err;
    EXPECT_GT(std::stoi(ink.out), 100) << "dark pixels of the bottom buttons' captions";
}

// The preview's rulers in the unit a person chooses: the numbers along the top ruler of the
// preview's picture, found by python3-pil as groups of ink above the long ticks, are those of
// the unit (inches 1 to 8; centimetres every 5; pixels at 300 dpi every 600), each as wide as
// its digits' ink (a 1 is 3 pixels, the other digits 5, with a pixel between digit pictures).
TEST(TwainScan, ThePreviewsRulerShowsTheNumbersOfTheChosenUnit) {
    m714e::test::SimDevice dev;
    dev.start();
    const std::string root = std::getenv("M714E_HOST_ROOT");
    const struct {
        const char* unit;
        const char* numbers;  // the widths of the numbers' ink, left to right
    } cases[] = {{"in", "[3, 5, 5, 5, 5, 5, 5, 5]"}, {"cm", "[5, 10, 10, 11]"}, {"px", "[17, 22, 22, 23]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const std::string ui = root + "/ui-" + c.unit;
        std::filesystem::create_directories(ui);
        const Outcome scanned =
            run(std::string("scan --ui --native --ui-unit ") + c.unit + " --ui-png " + ui + " " + root + "/page.bmp");
        ASSERT_EQ(scanned.status, 0) << scanned.out << scanned.err;
        long w = 0, h = 0, x = 0, y = 0, rw = 0, rh = 0;
        for (const std::string& line : lines(scanned.out))
            if (std::sscanf(line.c_str(), "preview: client %ld x %ld at %ld %ld, ruler %ld x %ld", &w, &h, &x, &y, &rw, &rh) == 6)
                break;
        ASSERT_GT(rh, 7) << scanned.out;
        // The number band: below the ruler's frame, above the long ticks and their row.
        const Outcome numbers = run_python(
            "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('L'); px = im.load(); "
            "x0, x1, y0, y1 = map(int, sys.argv[2:]); "
            "c = [x for x in range(x0, x1) if any(px[x, y] < 100 for y in range(y0, y1))]; "
            "starts = [v for k, v in enumerate(c) if k == 0 or v - c[k - 1] > 4]; "
            "ends = [v for k, v in enumerate(c) if k == len(c) - 1 or c[k + 1] - v > 4]; "
            "print([b - a + 1 for a, b in zip(starts, ends)])",
            " " + ui + "/preview.png " + std::to_string(x + rw + 1) + " " + std::to_string(x + w - 1) + " " +
                std::to_string(y + 1) + " " + std::to_string(y + rh - 7));
        ASSERT_EQ(numbers.status, 0) << numbers.err;
        EXPECT_EQ(numbers.out, std::string(c.numbers) + "\n");
    }
}

// A person scanning an area of the glass: Preview, the selection dragged down on the preview, Scan
// and its page, Scan again between transfers and its page, then Close and the application's
// MSG_DISABLEDS and MSG_CLOSEDS. The preview's picture shows the chart's corner marks where the
// bed puts them (found by python3-pil), and both pages are the model of the selected area.
TEST(TwainScan, APreviewADragAndTwoScansGiveTheSelectedAreaTwice) {
    m714e::test::SimDevice dev;
    dev.start();
    const std::string root = std::getenv("M714E_HOST_ROOT");
    installDialogFont();
    std::filesystem::create_directories(root + "/ui");
    const Outcome scanned =
        run("scan --ui --native --ui-png " + root + "/ui --ui-drag 50,40,50,46 --ui-scans 2 " + root + "/area.bmp");
    ASSERT_EQ(scanned.status, 0) << scanned.out << scanned.err;
    std::vector<std::string> steps;
    long cw = 0, ch = 0, px = 0, py = 0, rw = 0, rh = 0;
    std::vector<std::string> frames;
    for (const std::string& line : lines(scanned.out)) {
        if (line.rfind("dragged ", 0) == 0)
            steps.push_back("dragged");
        else if (line.rfind("pressed ", 0) == 0 || line.rfind("page ", 0) == 0)
            steps.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
        else if (line.size() > 6 && line[2] == '-' && line[3] == '>')
            steps.push_back(line.substr(0, 6));
        std::sscanf(line.c_str(), "preview: client %ld x %ld at %ld %ld, ruler %ld x %ld", &cw, &ch, &px, &py, &rw, &rh);
        if (line.rfind("image ", 0) == 0) frames.push_back(line);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"1 -> 2", "2 -> 3", "3 -> 4", "4 -> 5", "pressed Preview", "dragged",
                                               "pressed Scan", "5 -> 6", "6 -> 7", "page 1:", "7 -> 5", "pressed Scan",
                                               "5 -> 6", "6 -> 7", "page 2:", "7 -> 5", "pressed Close", "5 -> 4",
                                               "4 -> 3", "3 -> 2", "2 -> 1"}))
        << scanned.out;
    ASSERT_GT(cw, 0) << scanned.out;
    ASSERT_EQ(frames.size(), 2u) << scanned.out;
    EXPECT_EQ(frames[0], frames[1]) << "the second Scan takes the same area";
    double left = 0, top = 0, right = 0, bottom = 0;
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(frames[0].c_str(), "image %d x %d, 24 bits, 300 dpi, frame %lf %lf %lf %lf inches", &width,
                          &height, &left, &top, &right, &bottom),
              6)
        << frames[0];
    EXPECT_EQ(left, 0);
    EXPECT_GT(top, 0) << "dragged down";

    // The marks' centres (1/600 inch on the chart at the glass's corner) where the bed's drawing
    // puts them: the bed 98 percent of the client beside the rulers, its height by the glass's
    // aspect, each point rounded as MulDiv rounds.
    const std::string chart = root + "/chart.png";
    ASSERT_EQ(m714e::test::runCommand((m714e::test::binDir() / "m714e-device").string() + " chart A4 600 " + chart).status, 0);
    const Outcome marks = run_python(
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1]).convert('RGB'); px = im.load()\n"
        "cw, ch, x0, y0, rw, rh = map(int, sys.argv[2:8])\n"
        "x = 0.98 * (cw - rw - 6); bw = int(x); bh = int(x * 293.18 * 9.8 * 0.00047262999688064196)\n"
        "md = lambda a, b, c: (a * b + c // 2) // c\n"
        "kinds = {'red': lambda p: p[0] > 150 and p[1] < 100 and p[2] < 100,\n"
        "         'green': lambda p: p[1] > 150 and p[0] < 100 and p[2] < 100,\n"
        "         'blue': lambda p: p[2] > 150 and p[0] < 100 and p[1] < 100,\n"
        "         'black': lambda p: max(p) < 80}\n"
        "found = 0\n"
        "for name, cx, cy in (('red', 250, 250), ('green', 4710, 250), ('blue', 250, 6766), ('black', 4710, 6766)):\n"
        "    ex = x0 + rw + md(cx * 2, bw, 10199); ey = y0 + rh + md(cy * 2, bh, 14030)\n"
        "    if ex + 20 >= x0 + cw or ey + 20 >= y0 + ch: continue\n"
        "    ink = kinds[name]\n"
        "    pts = [(i, j) for j in range(ey - 20, ey + 21) for i in range(ex - 20, ex + 21)\n"
        "           if all(ink(px[i + di, j + dj]) for di in (-1, 0, 1) for dj in (-1, 0, 1))]\n"
        "    if not pts: print(name, 'missing'); continue\n"
        "    mx = sum(p[0] for p in pts) / len(pts); my = sum(p[1] for p in pts) / len(pts)\n"
        "    found += 1\n"
        "    if abs(mx - ex) > 2 or abs(my - ey) > 2: print(name, 'at', mx, my, 'not', ex, ey)\n"
        "print('found', found)\n",
        " " + root + "/ui/preview.png " + std::to_string(cw) + " " + std::to_string(ch) + " " + std::to_string(px) + " " +
            std::to_string(py) + " " + std::to_string(rw) + " " + std::to_string(rh));
    ASSERT_EQ(marks.status, 0) << marks.err;
    const std::vector<std::string> said = lines(marks.out);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.size(), 1u) << marks.out;
    EXPECT_TRUE(said.back() == "found 2" || said.back() == "found 4") << marks.out;

    // The pages: the chart from the selection's corner, at 300 dpi, matched between the installed
    // profiles and through the scan highlight table.
    const std::string areaChart = root + "/area_chart.png";
    const Outcome cut = run_python(
        "import sys\nfrom PIL import Image\n"
        "im = Image.open(sys.argv[1]); l, t = round(float(sys.argv[3]) * 600), round(float(sys.argv[4]) * 600)\n"
        "im.crop((l, t, im.size[0], im.size[1])).save(sys.argv[2])\n",
        " " + chart + " " + areaChart + " " + std::to_string(left) + " " + std::to_string(top));
    ASSERT_EQ(cut.status, 0) << cut.err;
    const std::string colour = plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\color").string();
    std::string model;
    for (const char* file : {"/area.bmp", "/area-2.bmp"})
        model += " " + root + file + " 300 " + std::to_string(width) + " " + std::to_string(height) + " 1 0 0 0 0";
    const Outcome modelled = m714e::test::runCommand("/usr/bin/python3 " + std::string(M714E_PAGE_MODEL) + " " + areaChart +
                                                     " '" + colour + "/Corvane M714e.icm' '" + colour +
                                                     "/sRGB Color Space Profile.icm'" + model);
    ASSERT_EQ(modelled.status, 0) << modelled.err;
    EXPECT_EQ(modelled.out, "0\n0\n") << "within lcms2's rounding of pil's: at most 1";
}

// Message boxes take the --answer list in turn: an empty feeder asks once and the Cancel ends
// the run, where the default answers OK three times before the Cancel.
TEST(TwainScan, AnswersScriptTheSourcesMessageBoxes) {
    const std::string root = std::getenv("M714E_HOST_ROOT");
    const struct {
        const char* answer;
        int boxes;
    } cases[] = {{"", 4}, {" --answer cancel", 1}, {" --answer ok,cancel", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m714e::test::SimDevice dev;
        dev.start({"--feeder", "none"});
        const Outcome scanned = run(std::string("scan --native --feeder") + c.answer + " " + root + "/empty.bmp");
        EXPECT_EQ(scanned.status, 1);
        int boxes = 0;
        for (const std::string& line : lines(scanned.out)) boxes += line.rfind("message box: No original", 0) == 0;
        EXPECT_EQ(boxes, c.boxes) << scanned.out;
    }
    EXPECT_EQ(run("scan --native --answer maybe " + root + "/x.bmp").status, 2) << "a button it does not know";
}

// With the device stopped the source cannot be opened: the triplet and its condition are named.
TEST(TwainScan, WithoutTheDeviceTheOpenFailsNamingTheTriplet) {
    const std::string root = std::getenv("M714E_HOST_ROOT");
    const Outcome scanned = run("scan --native " + root + "/none.bmp");
    EXPECT_EQ(scanned.status, 1);
    EXPECT_NE(scanned.err.find("DG_CONTROL/DAT_IDENTITY/MSG_OPENDS TWRC_FAILURE TWCC_NODS"), std::string::npos)
        << scanned.err;
}

// A jam on the second sheet: the first page's file stays, the source's message is printed and the
// run ends with 1.
TEST(TwainScan, AJamOnTheSecondSheetLeavesTheFirstPage) {
    m714e::test::SimDevice dev;
    dev.start({"--fault", "jam@2"});
    const std::string root = std::getenv("M714E_HOST_ROOT");
    const Outcome scanned = run("scan --file --feeder --dpi 75 --pixel gray " + root + "/jam.bmp");
    EXPECT_EQ(scanned.status, 1);
    EXPECT_TRUE(std::filesystem::exists(root + "/jam.bmp"));
    EXPECT_FALSE(std::filesystem::exists(root + "/jam-2.bmp"));
    EXPECT_NE(scanned.out.find("message box: A document jam has occurred."), std::string::npos) << scanned.out;
    EXPECT_NE(scanned.err.find("DG_IMAGE/DAT_IMAGEFILEXFER/MSG_GET TWRC_FAILURE"), std::string::npos) << scanned.err;
}

}  // namespace
