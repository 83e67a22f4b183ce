// The main job on a fresh simulated machine: every step passes, the document it prints through
// the engine is taken whole by the strict independent reader (the job-control header line by
// line, the PCL XL pages operator by operator, the trailer), and the scan road it runs as a
// command of its own reports its steps in the same output, its files proven by the outside readers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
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

// A host folder as the machine names it: its Z: drive is the host's root.
std::string windowsPath(const fs::path& host) {
    std::string out = "Z:" + host.string();
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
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
    const Split job = runSplit(mainJob(root));
    ASSERT_EQ(job.status, 0) << job.out;
    // Nothing goes to standard error when every step succeeds (the font enumeration's
    // configuration once warned there five times a run).
    EXPECT_EQ(job.err, "");
    EXPECT_EQ(job.out.find("FAIL"), std::string::npos) << job.out;
    EXPECT_NE(job.out.find("main job: every step done"), std::string::npos) << job.out;
    // The printer's driver and its data libraries as a program outside the driver reaches them,
    // and another driver's A4, two copies and long-edge duplex through the driver's merge.
    EXPECT_NE(job.out.find("[ ok ] the printer's driver as the spooler knows it: \"Corvane M714e PCL XL\", data file "
                           "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\M714E.DDD, configuration module "),
              std::string::npos)
        << job.out;
    EXPECT_NE(job.out.find("[ ok ] printer data stored through ddmstore and read back through GetUpgradedPrinterData: "
                           "4736 bytes, Tray 2 installed, the user's setting 0x1409 \"Accounts\"\n"),
              std::string::npos)
        << job.out;
    EXPECT_NE(job.out.find("[ ok ] another driver's device mode merged through DocumentPropertiesW: paper 9 \"A4\", 2 "
                           "copies, duplex 2 (long edge), the public part of 220 bytes as the application gave\n"),
              std::string::npos)
        << job.out;
    EXPECT_NE(job.out.find("[ ok ] graphics driver drvrender enabled through the engine: PDEV and surface of"),
              std::string::npos)
        << job.out;
    EXPECT_NE(job.out.find("pixels at 600 x 600 dpi, both disabled again"), std::string::npos) << job.out;
    // The scan road's own steps, a button's each, then the main job's step that ran it; its
    // files as the outside readers take them.
    for (int button = 1; button <= 5; ++button)
        EXPECT_NE(job.out.find("  [ ok ] button " + std::to_string(button) + " ("), std::string::npos) << job.out;
    EXPECT_LT(job.out.find("  [ ok ] button 5 (Pagefolio): "),
              job.out.find("[ ok ] scan road run as a command of its own: " + windowsPath(root / "scans" / "button")))
        << job.out;
    const Outcome verdicts = run("/usr/bin/python3 " + std::string(SCAN_FILE_CHECK) + " " + (root / "scans" / "button").string());
    EXPECT_EQ(verdicts.status, 0) << verdicts.out;
    EXPECT_EQ(std::count(verdicts.out.begin(), verdicts.out.end(), '\n'), 9) << verdicts.out;

    std::vector<fs::path> spooled;
    for (const auto& entry : fs::directory_iterator(root / "drive_c/Windows/System32/spool/PRINTERS"))
        if (entry.path().extension() == ".SPL") spooled.push_back(entry.path());
    // The two-page document through the engine is the one job.
    ASSERT_EQ(spooled.size(), 1u);
    EXPECT_NE(job.out.find("[ ok ] two-page two-sided document with a repeated stamp and the print information printed "
                           "through drvrender: job 1, "),
              std::string::npos)
        << job.out;
    EXPECT_NE(job.out.find(spooled[0].string()), std::string::npos) << job.out;
    const Outcome document =
        run(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " --state '" + spooled[0].string() + "'");
    ASSERT_EQ(document.status, 0) << document.out;
    const std::vector<std::string> ops = lines(document.out);
    auto starting = [&](const std::string& prefix) {
        return std::count_if(ops.begin(), ops.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // The pages are on the paper the application was told of: the printer's default form,
    // which its device mode names alike in its public part and in the driver's.
    const struct {
        const char* reported;
        const char* mediaSize;
        const char* size;
    } papers[] = {{"paper size 1, ", "MediaSize=ubyte:0", "SIZE[215.9X279.4]"},
                  {"paper size 9, ", "MediaSize=ubyte:2", "SIZE[210.0X297.0]"}};
    const auto paper = std::find_if(std::begin(papers), std::end(papers), [&](const auto& p) {
        return job.out.find(std::string("device mode through DocumentPropertiesW: 1548 bytes, 2 copies, ") +
                            p.reported) != std::string::npos;
    });
    ASSERT_NE(paper, std::end(papers)) << job.out;
    EXPECT_EQ(starting(std::string("BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 ") + paper->mediaSize), 2)
        << document.out;
    EXPECT_EQ(starting("@PJL SET DUPLEX=ON"), 1);
    EXPECT_EQ(starting(std::string("@PJL COMMENT TZJOBINFO PAGEINFO=") + paper->size), 2) << document.out;
    EXPECT_EQ(starting("@PJL COMMENT TZJOBINFO DUPLEXTYPE=DUPLEX"), 1);
    // The job as a whole: the job-control header first, the copies said once in it and not
    // again at a page's end, one session, two pages, the trailer.
    EXPECT_EQ(m714e::test::slurp(spooled[0]).rfind("\x1b%-12345X@PJL JOB MODE=PRINTER\n", 0), 0u);
    EXPECT_EQ(starting("@PJL SET JOBATTR=\"@CPYS=2\""), 1) << document.out;
    EXPECT_EQ(document.out.find("PageCopies"), std::string::npos) << document.out;
    EXPECT_EQ(starting("BeginSession UnitsPerMeasure=uint16_xy:600,600 Measure=ubyte:0 ErrorReport=ubyte:0"), 1);
    EXPECT_EQ(starting("EndPage"), 2);
    EXPECT_EQ(starting("@PJL EOJ"), 1);
    EXPECT_EQ(starting("@PJL COMMENT DNAME=M714e sample page"), 1) << "the document's name in the header";

    // The pages' texts as the font file's own character map reads the downloaded characters:
    // the sample lines, the stamp repeated over each page, the user's name once at its place.
    const Outcome texts = run(std::string("/usr/bin/python3 ") + M714E_PAGE_TEXTS + " " + M714E_PCLXL_DECODE + " '" +
                              spooled[0].string() + "' /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_EQ(texts.status, 0) << texts.out;
    const char* user = std::getenv("M714E_USER");
    std::vector<std::vector<std::string>> pages;
    for (const std::string& line : lines(texts.out)) {
        if (line.rfind("page ", 0) == 0) pages.emplace_back();
        else if (!pages.empty()) pages.back().push_back(line);
    }
    ASSERT_EQ(pages.size(), 2u) << texts.out;
    for (const auto& page : pages) {
        auto times = [&](const std::string& text) { return std::count(page.begin(), page.end(), text); };
        EXPECT_EQ(times("M714e sample page: resident font"), 1) << texts.out;
        EXPECT_EQ(times("M714e sample page: TrueType outlines"), 1) << texts.out;
        EXPECT_GT(times("DRAFT"), 1) << "the stamp repeated over the page\n" << texts.out;
        EXPECT_EQ(times(user && *user ? user : "User"), 1) << "the print information once\n" << texts.out;
    }
}

TEST(MainJob, ASettingChangedThroughDdmstoreReadsBack) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root));
    EXPECT_NE(job.out.find("[ ok ] one setting changed through ddmstore and read back: public ID 0x303 = 1, "
                           "setting 0x1003 (hard disk installed) in the printer's data"),
              std::string::npos)
        << job.out;
}

// The document's first page operator by operator: the bar and the frame, the three lines of
// text (a resident font, a TrueType font as outlines and as bitmaps, both removed at the page's
// end), then the rules and shapes, each with the state it changes, the two ellipses under one
// clip path, the images, and last the overlays.
TEST(MainJob, TheDocumentsPageDrawsItsRulesAndShapes) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root));
    ASSERT_EQ(job.status, 0) << job.out;
    std::vector<fs::path> spooled;
    for (const auto& entry : fs::directory_iterator(root / "drive_c/Windows/System32/spool/PRINTERS"))
        if (entry.path().extension() == ".SPL") spooled.push_back(entry.path());
    ASSERT_EQ(spooled.size(), 1u);
    const Outcome document = run(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " '" + spooled[0].string() + "'");
    ASSERT_EQ(document.status, 0) << document.out;
    std::vector<std::string> page, shapes, fonts;
    bool inPage = false;
    for (const std::string& line : lines(document.out)) {
        const std::string op = line.substr(0, line.find(' '));
        if (op == "BeginPage") inPage = true;
        if (!inPage || op.empty()) continue;
        page.push_back(op);
        if (op == "Rectangle" || op == "Ellipse") shapes.push_back(line);
        if (op == "SetFont" || op == "BeginFontHeader" || op == "RemoveFont") fonts.push_back(line);
        if (op == "EndPage") break;
    }
    auto glyphs = [](size_t n) { return std::vector<std::string>(n, "ReadChar"); };
    std::vector<std::string> expected = {
        // the page's place on the sheet: its printable corner
        "BeginPage", "PushGS", "Comment", "SetPageDefaultCTM", "SetPageOrigin", "SetPageRotation", "SetPageScale",
        "Comment", "SetClipToPage",
        // the bar and the frame
        "SetPenWidth", "SetLineDash", "SetROP", "SetPaintTxMode", "SetSourceTxMode", "SetColorSpace", "SetPenSource",
        "SetBrushSource", "SetFillMode", "Rectangle", "SetBrushSource", "NewPath", "SetCursor", "LineRelPath",
        "PaintPath",
        // the resident font's line with the whole text state
        "SetBrushSource", "SetCharBoldValue", "SetCharShear", "SetCharScale", "SetCharSubMode", "SetCharAttributes",
        "SetFont", "SetCursor", "SetCharAngle", "Text",
        // DejaVu Sans downloaded as outlines: its header and the line's 21 glyphs
        "BeginFontHeader", "ReadFontHeader", "EndFontHeader", "BeginChar"};
    const std::vector<std::string> outlines = {"EndChar", "SetFont", "SetCursor", "Text",
                                               // its vertical face as bitmaps: 18 glyphs and the vertical modes
                                               "BeginFontHeader", "ReadFontHeader", "EndFontHeader", "BeginChar"};
    const std::vector<std::string> bitmaps = {"EndChar", "SetCharSubMode", "SetCharAttributes", "SetFont", "SetCursor",
                                              "Text"};
    for (const auto& part : {glyphs(21), outlines, glyphs(18), bitmaps}) expected.insert(expected.end(), part.begin(), part.end());
    const std::vector<std::string> rest = {
        // the thin rule, the thick one
        "SetBrushSource", "NewPath", "SetCursor", "LineRelPath", "PaintPath", "SetLineJoin", "SetLineCap", "SetMiterLimit", "SetPenWidth",
        "NewPath", "SetCursor", "LineRelPath", "PaintPath",
        // the dashed frame
        "SetPenWidth", "SetLineDash", "NewPath", "SetCursor", "LineRelPath", "CloseSubPath", "PaintPath",
        // stroked, then filled: a rectangle and an ellipse each
        "SetLineDash", "Rectangle", "Ellipse", "SetBrushSource", "SetPenSource", "Rectangle", "Ellipse",
        // the curve
        "SetPenWidth", "SetPenSource", "SetBrushSource", "NewPath", "SetCursor", "BezierRelPath", "PaintPath",
        // the hatch, the pattern
        "SetColorSpace", "BeginRastPattern", "ReadRastPattern", "EndRastPattern", "SetBrushSource", "SetPenSource",
        "Rectangle", "BeginRastPattern", "ReadRastPattern", "EndRastPattern", "SetBrushSource", "Rectangle",
        // the clip of two squares, once for both ellipses
        "NewPath", "SetCursor", "LineRelPath", "CloseSubPath", "SetCursor", "LineRelPath", "CloseSubPath",
        "SetClipMode", "SetClipReplace", "SetColorSpace", "SetBrushSource", "SetPenSource", "Ellipse", "Ellipse",
        // the photograph scaled into its box, then the logo drawn with a ROP through a brush
        "SetROP", "SetClipToPage", "SetCursor", "BeginImage", "ReadImage", "EndImage", "SetROP", "SetBrushSource",
        "SetColorSpace", "SetCursor", "BeginImage", "ReadImage", "EndImage",
        // the page's fonts leave the device at its end
        "RemoveFont", "RemoveFont", "Comment", "EndPage"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    // The overlays come after the page's own drawing, before its fonts leave: the stamp's and the
    // print information's characters, then each line at its place in the page's own transform
    // (their texts are read by the test of the whole job).
    const auto logo = std::find(std::find(page.begin(), page.end(), "EndImage") + 1, page.end(), "EndImage");
    ASSERT_NE(logo, page.end()) << document.out;
    const auto fontsLeave = std::find(logo, page.end(), "RemoveFont");
    const std::vector<std::string> overlays(logo + 1, fontsLeave);
    page.erase(logo + 1, fontsLeave);
    EXPECT_EQ(page, expected) << document.out;
    const std::vector<std::string> overlayOps = {"SetROP", "SetColorSpace", "SetBrushSource", "BeginChar", "ReadChar",
                                                 "EndChar", "SetCharSubMode", "SetCharAttributes", "SetFont", "SetCursor",
                                                 "Text", "SetPageDefaultCTM", "SetPageOrigin", "SetPageRotation",
                                                 "SetPageScale"};
    for (const std::string& op : overlays)
        EXPECT_NE(std::find(overlayOps.begin(), overlayOps.end(), op), overlayOps.end()) << op;
    EXPECT_GT(std::count(overlays.begin(), overlays.end(), "Text"), 2) << "the stamp's tiles and the information";
    const std::string outline = "FontName=ubyte_array:\"DejaVu Sans:OL\"";
    const std::string bitmap = "FontName=ubyte_array:\"@DejaVu Sans:42A00000:0000:3F800000:BM\"";
    EXPECT_EQ(fonts, (std::vector<std::string>{
                         "SetFont FontName=ubyte_array:\"Courier         \" CharSize=real32:80 SymbolSet=uint16:629",
                         "BeginFontHeader " + outline + " FontFormat=ubyte:0",
                         "SetFont " + outline + " CharSize=real32:80 SymbolSet=uint16:590",
                         "BeginFontHeader " + bitmap + " FontFormat=ubyte:0",
                         "SetFont " + bitmap + " CharSize=real32:80 SymbolSet=uint16:309",
                         // the overlays' lines in the outlines again, at their own size
                         "SetFont " + outline + " CharSize=real32:1000 SymbolSet=uint16:590", "RemoveFont " + bitmap,
                         "RemoveFont " + outline}));
    EXPECT_EQ(shapes, (std::vector<std::string>{"Rectangle BoundingBox=sint16_box:600,600,4060,900",
                                                "Rectangle BoundingBox=sint16_box:700,2100,1500,2700",
                                                "Ellipse BoundingBox=sint16_box:1800,2100,2600,2700",
                                                "Rectangle BoundingBox=sint16_box:700,2900,1500,3500",
                                                "Ellipse BoundingBox=sint16_box:1800,2900,2600,3500",
                                                "Rectangle BoundingBox=sint16_box:700,3700,1500,4300",
                                                "Rectangle BoundingBox=sint16_box:1800,3700,2600,4300",
                                                "Ellipse BoundingBox=sint16_box:2800,3600,4000,5000",
                                                "Ellipse BoundingBox=sint16_box:3000,3800,3800,4800"}));
}

TEST(MainJob, HelpAndArgumentsItDoesNotKnow) {
    const struct {
        const char* args;
        int status;
        bool usageOnStdout;
    } cases[] = {{"--help", 0, true}, {"-h", 0, true}, {"-x", 2, false}, {"one two", 2, false}, {"--help extra", 2, false}};
    for (const auto& c : cases) {
        const Split r = runSplit(std::string(M714E_MAIN_JOB_EXE) + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        const std::string& usage = c.usageOnStdout ? r.out : r.err;
        EXPECT_NE(usage.find("usage: m714e [document name]\n"), std::string::npos) << c.args << ": " << usage;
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

// A step of the scan road that fails fails the main job: the machine's scan folder cannot be
// made where a file has its name, the road says so and exits 1, and the main job's step tells
// that exit code.
TEST(MainJob, AFailingScanRoadFailsTheJob) {
    const fs::path root = freshRoot();
    fs::create_directories(root / "scans");
    m714e::test::put(root / "scans" / "button", "a file, not a folder");
    const Outcome job = run(mainJob(root));
    EXPECT_EQ(job.status, 1) << job.out;
    const size_t failed = job.out.find("[FAIL] menu settings: the output folder " + windowsPath(root / "scans" / "button") +
                                       " could not be made");
    ASSERT_NE(failed, std::string::npos) << job.out;
    EXPECT_NE(job.out.find("[FAIL] scan road run as a command of its own: the road failed: its exit code is 1\n", failed),
              std::string::npos)
        << job.out;
    EXPECT_NE(job.out.find("main job: some steps failed"), std::string::npos) << job.out;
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

// A document name longer than an application's document information has room for is cut to
// 260 characters as the engine takes a document's name, and the job is printed under it.
TEST(MainJob, AVeryLongDocumentNameIsCutAndTheDocumentPrinted) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root, "'" + std::string(20000, 'D') + "'"));
    EXPECT_EQ(job.status, 0) << job.out;
    EXPECT_EQ(spoolFiles(root).size(), 1u);
    EXPECT_NE(job.out.find("[ ok ] two-page two-sided document with a repeated stamp"), std::string::npos)
        << job.out;
}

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
    ASSERT_EQ(spooled.size(), 2u);  // each run's document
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
}

// The printer's capabilities as an application asks for them: the description's papers without
// the user-defined size (the printer does not offer it), every source the rules leave usable.
TEST(MainJob, ReportsThePrintersCapabilities) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root));
    ASSERT_EQ(job.status, 0) << job.out;
    EXPECT_NE(job.out.find("[ ok ] printer capabilities from the driver: 8 papers (A4, Letter, Legal, A5, B5 (JIS), "
                           "Executive, Envelope #10, Envelope DL), 4 bins (Automatically Select, Tray 1, Tray 2, "
                           "Multipurpose Tray), resolutions 600 x 600, 1200 x 1200\n"),
              std::string::npos)
        << job.out;
}

TEST(MainJob, ThePrintersOwnDeviceModePassesItsValidation) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root));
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
