// The main job on a fresh simulated machine: every step passes, and the one job it spools is
// taken whole by the strict independent reader: the job-control header line by line, a PCL XL
// page of a bar, a frame and a grey ramp, and the trailer; the document's page of text, rules and
// shapes operator by operator.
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
    // Another driver's A4, two copies and long-edge duplex survive the merge and the conversion.
    EXPECT_NE(job.out.find("[ ok ] another driver's device mode merged and converted: paper 9 \"A4\", 2 copies, "
                           "duplex 2 (long edge), 1548 bytes for the spooler"),
              std::string::npos)
        << job.out;
    EXPECT_NE(job.out.find("[ ok ] graphics driver drvrender enabled through the engine: PDEV and surface of"),
              std::string::npos)
        << job.out;
    EXPECT_NE(job.out.find("pixels at 600 x 600 dpi, both disabled again"), std::string::npos) << job.out;
    EXPECT_NE(job.out.find("[ ok ] TIFF sample pages read back through the probe"), std::string::npos) << job.out;

    std::vector<fs::path> spooled;
    for (const auto& entry : fs::directory_iterator(root / "drive_c/Windows/System32/spool/PRINTERS"))
        if (entry.path().extension() == ".SPL") spooled.push_back(entry.path());
    // The one-page job written by hand, then the two-page document through the engine.
    ASSERT_EQ(spooled.size(), 2u);
    std::sort(spooled.begin(), spooled.end());
    EXPECT_NE(job.out.find(spooled[0].string()), std::string::npos) << job.out;
    EXPECT_NE(job.out.find("[ ok ] two-page two-sided document printed through drvrender: job 2, "), std::string::npos)
        << job.out;
    {
        const Outcome document =
            run(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " '" + spooled[1].string() + "'");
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
        EXPECT_EQ(starting("EndPage"), 2);
        EXPECT_EQ(starting("@PJL SET DUPLEX=ON"), 1);
        EXPECT_EQ(starting(std::string("@PJL COMMENT TZJOBINFO PAGEINFO=") + paper->size), 2) << document.out;
        EXPECT_EQ(starting("@PJL COMMENT TZJOBINFO DUPLEXTYPE=DUPLEX"), 1);
    }

    // The whole job through the strict reader: its PJL lines one by one, the stream, the trailer.
    const std::string bytes = m714e::test::slurp(spooled[0]);
    const std::string uel = "\x1b%-12345X";
    EXPECT_EQ(bytes.rfind(uel + "@PJL JOB MODE=PRINTER\n", 0), 0u) << bytes.substr(0, 40);
    const Outcome read =
        run(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " --state '" + spooled[0].string() + "'");
    ASSERT_EQ(read.status, 0) << read.out;
    const std::vector<std::string> ops = lines(read.out);
    auto has = [&](const std::string& line) { return std::count(ops.begin(), ops.end(), line); };
    auto index = [&](const std::string& prefix) {
        for (size_t i = 0; i < ops.size(); ++i)
            if (ops[i].rfind(prefix, 0) == 0) return i;
        return ops.size();
    };
    // The copies are said once, in the job header, and not again at the page's end.
    EXPECT_EQ(has("@PJL SET JOBATTR=\"@CPYS=2\""), 1) << read.out;
    EXPECT_EQ(read.out.find("PageCopies"), std::string::npos) << read.out;
    EXPECT_EQ(has("EndPage"), 1) << read.out;
    EXPECT_EQ(has("BeginSession UnitsPerMeasure=uint16_xy:600,600 Measure=ubyte:0 ErrorReport=ubyte:0"), 1);
    EXPECT_EQ(has("@PJL EOJ"), 1);

    // The bar, the frame and the ramp, in that order, each painted with what it needs.
    const size_t bar = index("Rectangle BoundingBox=sint16_box:600,600,4060,900");
    const size_t frame = index("PaintPath");
    const size_t image = index("BeginImage ");
    ASSERT_LT(bar, frame) << read.out;
    ASSERT_LT(frame, image) << read.out;
    ASSERT_LT(image + 1, ops.size());
    EXPECT_EQ(ops[bar + 1], "  paint: colorspace=gray brush=gray:0 pen=null rop=252");
    EXPECT_EQ(ops[frame + 1], "  paint: colorspace=gray brush=null pen=gray:128 rop=252");
    // Under ROP 252 the image paints through the brush: a black one leaves the image as it is.
    EXPECT_EQ(ops[image + 1], "  at BeginImage: colorspace=gray brush=gray:0 pen=gray:128 rop=252");
    std::string ramp;
    for (int level = 0; level < 64; ++level) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", level * 4);
        ramp += hex;
    }
    EXPECT_EQ(has("  row 15: " + ramp), 1) << read.out;
    EXPECT_NE(read.out.find("CompressMode=ubyte:1 data="), std::string::npos) << read.out;
}

// The document's first page operator by operator: the bar and the frame, the three lines of
// text (a resident font, a TrueType font as outlines and as bitmaps, both removed at the page's
// end), then the rules and shapes, each with the state it changes, and the two ellipses under
// one clip path.
TEST(MainJob, ASettingChangedThroughDdmstoreReadsBack) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root));
    EXPECT_NE(job.out.find("[ ok ] one setting changed through ddmstore and read back: public ID 0x303 = 1, "
                           "setting 0x1003 (hard disk installed) in the printer's data"),
              std::string::npos)
        << job.out;
}

TEST(MainJob, TheDocumentsPageDrawsItsRulesAndShapes) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root));
    ASSERT_EQ(job.status, 0) << job.out;
    std::vector<fs::path> spooled;
    for (const auto& entry : fs::directory_iterator(root / "drive_c/Windows/System32/spool/PRINTERS"))
        if (entry.path().extension() == ".SPL") spooled.push_back(entry.path());
    ASSERT_EQ(spooled.size(), 2u);
    std::sort(spooled.begin(), spooled.end());
    const Outcome document = run(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " '" + spooled[1].string() + "'");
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
    EXPECT_EQ(page, expected) << document.out;
    const std::string outline = "FontName=ubyte_array:\"DejaVu Sans:OL\"";
    const std::string bitmap = "FontName=ubyte_array:\"@DejaVu Sans:42A00000:0000:3F800000:BM\"";
    EXPECT_EQ(fonts, (std::vector<std::string>{
                         "SetFont FontName=ubyte_array:\"Courier         \" CharSize=real32:80 SymbolSet=uint16:629",
                         "BeginFontHeader " + outline + " FontFormat=ubyte:0",
                         "SetFont " + outline + " CharSize=real32:80 SymbolSet=uint16:590",
                         "BeginFontHeader " + bitmap + " FontFormat=ubyte:0",
                         "SetFont " + bitmap + " CharSize=real32:80 SymbolSet=uint16:309", "RemoveFont " + outline,
                         "RemoveFont " + bitmap}));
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

// A raster failure is told in the raster library's own words. A file size limit, as a full disk
// would, stops the colour sample page's BMP part way: the shell ignores the signal a write past
// the limit raises, so the write fails instead, and 80 blocks (of 512 or 1024 bytes, as the shell
// counts them) hold the gray and bilevel pages but not the colour one.
TEST(MainJob, ARasterFailureSaysWhatTheRasterLibrarySaid) {
    const fs::path root = freshRoot();
    const Outcome job = run("M714E_HOST_ROOT='" + root.string() + "' sh -c \"trap '' XFSZ; ulimit -f 80; exec " +
                            M714E_MAIN_JOB_EXE + "\"");
    EXPECT_EQ(job.status, 1) << job.out;
    const std::string line = "[FAIL] sample page scanned to BMP: " + (root / "scans" / "sample_rgb-").string();
    const size_t at = job.out.find(line);
    ASSERT_NE(at, std::string::npos) << job.out;
    const std::string rest = job.out.substr(at, job.out.find('\n', at) - at);
    // The reason is the raster writer's own report, whichever of its write or seek the limit
    // stopped: "<status name> (<code>): <meaning>: RstWriteRaw::write() - <reason>".
    const size_t status = rest.find(".bmp, RST_ERROR_");
    EXPECT_NE(status, std::string::npos) << rest;
    EXPECT_NE(rest.find(": RstWriteRaw::write() - can't ", status), std::string::npos)
        << rest;
    // The files that could not be written whole are not left behind (the colour BMP, the TIFF of
    // all three pages); the small ones are.
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(root / "scans")) kept.push_back(entry.path().filename().string());
    std::sort(kept.begin(), kept.end());
    const auto has = [&](const std::string& prefix, const std::string& suffix) {
        return std::any_of(kept.begin(), kept.end(), [&](const std::string& name) {
            return name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
                   name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        });
    };
    EXPECT_TRUE(has("sample_bw-", ".bmp")) << job.out;
    EXPECT_TRUE(has("sample_gray-", ".bmp")) << job.out;
    EXPECT_FALSE(has("sample_rgb-", ".bmp")) << job.out;
    EXPECT_FALSE(has("sample-", ".tif")) << job.out;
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

// A document name longer than the job-control header has room for fails the job: the step
// reports it, and nothing of the job stays spooled (no job file, no job record).
TEST(MainJob, ADocumentNameTooLongForTheHeaderFailsTheJob) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root, "'" + std::string(20000, 'D') + "'"));
    EXPECT_EQ(job.status, 1) << job.out;
    EXPECT_NE(job.out.find("[FAIL] one-page PCL XL job spooled to the printer: writing the job-control header failed: no job-control header"),
              std::string::npos)
        << job.out;
    // The engine's document takes the name as a document's, cut to 260 characters: only that
    // job is spooled.
    EXPECT_EQ(spoolFiles(root).size(), 1u);
    EXPECT_NE(job.out.find("[ ok ] two-page two-sided document printed through drvrender"), std::string::npos)
        << job.out;
    EXPECT_NE(job.out.find("main job: some steps failed"), std::string::npos);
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
    ASSERT_EQ(spooled.size(), 4u);  // each run's one-page job and its document
    for (const fs::path& p : spooled) {
        const std::string bytes = m714e::test::slurp(p);
        const bool one = bytes.find("first run") != std::string::npos, other = bytes.find("second run") != std::string::npos;
        EXPECT_NE(one, other) << p << " holds one run's document";
        EXPECT_NE((one ? a : b).out.find(p.string()), std::string::npos) << "each run reports its own job";
    }
    int scans = 0, jfif = 0;
    for (const auto& entry : fs::directory_iterator(root / "scans")) {
        scans += entry.path().extension() == ".bmp";
        if (entry.path().extension() != ".jpg") continue;
        ++jfif;
        // libjpeg's djpeg decodes the JFIF pages without a word.
        FILE* p = popen(("djpeg -outfile /dev/null '" + entry.path().string() + "' 2>&1").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string said;
        char buf[256];
        while (fgets(buf, sizeof(buf), p)) said += buf;
        EXPECT_EQ(pclose(p), 0) << entry.path();
        EXPECT_EQ(said, "") << entry.path();
    }
    EXPECT_EQ(scans, 6);
    EXPECT_EQ(jfif, 4);
    // The probe knows the JFIF pages and the JPEG reader reads them back.
    EXPECT_NE(a.out.find(" (JFIF), "), std::string::npos) << a.out;
}

// The scan road's PDF file of the three sample pages passes qpdf's check and holds three pages
// with their thumbnails.
TEST(MainJob, ScannedPagesMakeOneCheckedPdf) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root));
    EXPECT_NE(job.out.find("sample pages scanned to one PDF file"), std::string::npos) << job.out;
    std::vector<fs::path> pdfs;
    for (const auto& entry : fs::directory_iterator(root / "scans"))
        if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
    ASSERT_EQ(pdfs.size(), 1u) << job.out;
    const Outcome check = run("qpdf --check '" + pdfs[0].string() + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    const Outcome info = run("pdfinfo '" + pdfs[0].string() + "'");
    EXPECT_NE(info.out.find("Pages:           3"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Corvane M714e Scanner"), std::string::npos) << info.out;
    EXPECT_NE(m714e::test::slurp(pdfs[0]).find("/PageMode /UseThumbs\n"), std::string::npos);
}

// The scan road's Pagefolio document of the three sample pages, read whole by the independent
// reader: the bilevel page MMR-coded with its checkerboard's black pixels, the gray and colour
// pages JPEG-coded (colour at 4:2:2) as djpeg decodes them, each with its 12.5-dpi thumbnail.
TEST(MainJob, ScannedPagesMakeOneCheckedPagefolioDocument) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root));
    EXPECT_NE(job.out.find("[ ok ] sample pages scanned to one Pagefolio document"), std::string::npos) << job.out;
    std::vector<fs::path> documents;
    for (const auto& entry : fs::directory_iterator(root / "scans"))
        if (entry.path().extension() == ".pfl") documents.push_back(entry.path());
    ASSERT_EQ(documents.size(), 1u) << job.out;
    const Outcome check = run(std::string("/usr/bin/python3 ") + M714E_PFL_CHECK + " file '" + documents[0].string() + "'");
    EXPECT_EQ(check.out,
              "page 1: kind 9 240x120 samples 1 black 14400 thumbnail 10x5 L\n"
              "page 2: kind 5 240x120 samples 1 sampling 11 thumbnail 10x5 L\n"
              "page 3: kind 5 240x120 samples 3 sampling 21,11,11 thumbnail 10x5 RGB\n"
              "ok\n");
}

// The printer's capabilities as an application asks for them: the description's papers without
// the user-defined size (the printer does not offer it), every source the rules leave usable.
TEST(MainJob, ReportsThePrintersCapabilities) {
    const fs::path root = freshRoot();
    const Outcome job = run(mainJob(root));
    ASSERT_EQ(job.status, 0) << job.out;
    EXPECT_NE(job.out.find("[ ok ] printer capabilities from the driver: 8 papers (A4, Letter, Legal, A5, B5 (JIS), "
                           "Executive, Envelope #10, Envelope DL), 4 bins (Automatically Select, Tray 1, Tray 2, "
                           "Multipurpose Tray), no combined resolutions\n"),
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
    const size_t spooled = job.out.find("[ ok ] one-page PCL XL job spooled to the printer");
    ASSERT_NE(mode, std::string::npos) << job.out;
    ASSERT_NE(checked, std::string::npos) << job.out;
    ASSERT_NE(spooled, std::string::npos) << job.out;
    EXPECT_LT(mode, checked);
    EXPECT_LT(checked, spooled);
    EXPECT_EQ(job.out.find("settings were changed"), std::string::npos) << job.out;
}
