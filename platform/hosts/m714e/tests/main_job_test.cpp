// The main job on a fresh simulated machine: every step passes, the document it prints through
// the engine is taken whole by the strict independent reader (the job-control header line by
// line, the PCL XL pages operator by operator, the trailer), and the scan road it runs as a
// command of its own reports its steps in the same output, its files proven by the outside readers.
#include <cstdio>

#include "main_job_fixture.h"

#include <windows.h>

#include "win/plat.h"

using namespace main_job_fixture;

// ctest's fixture: the one run the cases that only read it share (see mainJobOnce).
TEST(MainJobOnce, RunsForTheCasesThatReadIt) {
    const char* folder = std::getenv("M714E_MAIN_JOB_ONCE_MAKE");
    if (!folder) GTEST_SKIP() << "ctest's fixture of the main job's one run";
    runMainJobInto(folder);
}

TEST(MainJob, EveryStepPassesAndTheSpooledJobReadsBack) {
    const JobRun once = mainJobOnce();
    const fs::path& root = once.root;
    const Split& job = once.job;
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
    // One scanned page once more as a linearised PDF, named on the step's line after the road's,
    // whose linearisation qpdf finds whole.
    std::vector<fs::path> linear;
    for (const auto& entry : fs::directory_iterator(root / "scans" / "linear")) linear.push_back(entry.path());
    ASSERT_EQ(linear.size(), 1u) << job.out;
    const size_t step = job.out.find("[ ok ] a scanned page written once more as one linearised PDF file: " +
                                     windowsPath(linear[0]) + " from ");
    EXPECT_NE(step, std::string::npos) << job.out;
    EXPECT_LT(job.out.find("[ ok ] scan road run as a command of its own: "), step) << job.out;
    const Outcome check = run("qpdf --check-linearization '" + linear[0].string() + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("no linearization errors"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    EXPECT_NE(run("pdfinfo '" + linear[0].string() + "'").out.find("Pages:           1"), std::string::npos);

    // The two-page document through the engine is the one PCL XL job.
    const std::vector<fs::path> spooled = spooledJobs(root, false);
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
    const std::vector<std::vector<std::string>> pages = byPage(texts.out);
    ASSERT_EQ(pages.size(), 2u) << texts.out;
    for (const auto& page : pages) {
        auto times = [&](const std::string& text) { return std::count(page.begin(), page.end(), text); };
        EXPECT_EQ(times("M714e sample page: resident font"), 1) << texts.out;
        EXPECT_EQ(times("M714e sample page: TrueType outlines"), 1) << texts.out;
        EXPECT_GT(times("DRAFT"), 1) << "the stamp repeated over the page\n" << texts.out;
        EXPECT_EQ(times(user && *user ? user : "User"), 1) << "the print information once\n" << texts.out;
    }
}

// The job's first page as a person sees it, drawn from the job by the strict reader's picture
// program: the stamp in its light grey over a fifth or so of the page, no more than a third, and
// the sample page's black under it (its text lines, bar and frame), not covered by the stamp.
TEST(MainJob, TheJobsPagePictureShowsTheSamplePageUnderItsStamp) {
    const JobRun once = mainJobOnce();
    const fs::path& root = once.root;
    const Split& job = once.job;
    ASSERT_EQ(job.status, 0) << job.out;
    const std::vector<fs::path> spooled = spooledJobs(root, false);
    ASSERT_EQ(spooled.size(), 1u) << job.out;
    const fs::path own = ownFolder(once), prefix = own / "page";
    const Outcome picture = run(std::string("/usr/bin/python3 ") + M714E_PCLXL_PICTURE + " --font '" +
                                (root / "drive_c/Windows/Fonts/DejaVuSans.ttf").string() + "' '" + spooled[0].string() +
                                "' '" + prefix.string() + "'");
    ASSERT_EQ(picture.status, 0) << picture.out;
    ASSERT_TRUE(fs::exists(own / "page-1.png") && fs::exists(own / "page-2.png")) << picture.out;
    // Shares of the whole page at 150 dpi: the stamp's own grey (0xD0D0D0) and black; and the
    // black of the three sample lines' band (x 600-4060, y 960-1420 in the page's dots).
    const Outcome census = run(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
        "px = list(im.getdata()); band = list(im.crop((150 + 25, 240 + 25, 1015 + 25, 355 + 25)).getdata()); "
        "dark = lambda ps: sum(max(p) < 64 for p in ps) / len(ps); "
        "print('%.4f %.4f %.4f' % (sum(p == (208, 208, 208) for p in px) / len(px), dark(px), dark(band)))\" '" +
        (own / "page-1.png").string() + "'");
    ASSERT_EQ(census.status, 0) << census.out;
    double stamp = 0, black = 0, lines = 0;
    ASSERT_EQ(std::sscanf(census.out.c_str(), "%lf %lf %lf", &stamp, &black, &lines), 3) << census.out;
    EXPECT_GT(stamp, 0.10) << "the stamp repeated over the page";
    EXPECT_LT(stamp, 0.33) << "a stamp the page shows through";
    EXPECT_GT(black, 0.02) << "the sample page's black";
    EXPECT_GT(lines, 0.02) << "the sample lines under the stamp";
}

TEST(MainJob, ASettingChangedThroughDdmstoreReadsBack) {
    const Split job = mainJobOnce().job;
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
    const JobRun once = mainJobOnce();
    const fs::path& root = once.root;
    const Split& job = once.job;
    ASSERT_EQ(job.status, 0) << job.out;
    const std::vector<fs::path> spooled = spooledJobs(root, false);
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
        // the photograph scaled into its box, then the logo drawn with a ROP through a brush: the
        // photograph makes the page a colour page, which goes out at once, and the rest of the
        // page is drawn straight out with the state sent afresh
        "SetROP", "SetClipToPage", "SetCursor", "BeginImage", "ReadImage", "EndImage", "SetROP", "SetPaintTxMode",
        "SetSourceTxMode", "SetColorSpace", "SetBrushSource", "SetColorSpace", "SetCursor", "BeginImage", "ReadImage",
        "EndImage",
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
                                                 "SetPageScale", "SetClipToPage", "SetFillMode", "SetCharBoldValue",
                                                 "SetCharShear", "SetCharScale", "SetCharAngle"};
    for (const std::string& op : overlays)
        EXPECT_NE(std::find(overlayOps.begin(), overlayOps.end(), op), overlayOps.end()) << op;
    EXPECT_GT(std::count(overlays.begin(), overlays.end(), "Text"), 2) << "the stamp's tiles and the information";
    // The stamp is light: the page reads through its letters' light grey.
    const size_t stampFont = document.out.find("CharSize=real32:300");
    ASSERT_NE(stampFont, std::string::npos) << document.out;
    const std::string colour = "SetBrushSource RGBColor=ubyte_array:#";
    const size_t brush = document.out.rfind(colour, stampFont);
    ASSERT_NE(brush, std::string::npos) << document.out;
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(std::stoi(document.out.substr(brush + colour.size() + size_t(2 * c), 2), nullptr, 16), 0xC0)
            << document.out.substr(brush, 60);
    const std::string outline = "FontName=ubyte_array:\"DejaVu Sans:OL\"";
    const std::string bitmap = "FontName=ubyte_array:\"@DejaVu Sans:42A00000:0000:3F800000:BM\"";
    EXPECT_EQ(fonts, (std::vector<std::string>{
                         "SetFont FontName=ubyte_array:\"Courier         \" CharSize=real32:80 SymbolSet=uint16:629",
                         "BeginFontHeader " + outline + " FontFormat=ubyte:0",
                         "SetFont " + outline + " CharSize=real32:80 SymbolSet=uint16:590",
                         "BeginFontHeader " + bitmap + " FontFormat=ubyte:0",
                         "SetFont " + bitmap + " CharSize=real32:80 SymbolSet=uint16:309",
                         // the overlays' lines in the outlines again, at their own sizes: the
                         // stamp's 36 points and the information's 12 at 600 dots an inch
                         "SetFont " + outline + " CharSize=real32:300 SymbolSet=uint16:590",
                         "SetFont " + outline + " CharSize=real32:100 SymbolSet=uint16:590", "RemoveFont " + bitmap,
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

// The PostScript road as a person checks it: the main job's step passes, the queue lists the
// job, and its spool file passes the job-control reader and Ghostscript, whose render of it has
// two pages with the frame and the square where the page puts them.
TEST(MainJob, ThePostScriptRoadsJobRunsInGhostscript) {
    const JobRun once = mainJobOnce();
    const Split& job = once.job;
    ASSERT_EQ(job.status, 0) << job.out;
    const fs::path root = ownMachine(once);  // the queue's listing opens the machine's store
    EXPECT_NE(job.out.find("[ ok ] PostScript road: the two-page document printed to the PostScript queue with job control on: job "),
              std::string::npos)
        << job.out;
    const std::vector<fs::path> spooled = spooledJobs(root, true);
    ASSERT_EQ(spooled.size(), 1u) << job.out;
    const std::string file = spooled[0].string();
    const Outcome listed =
        run("M714E_HOST_ROOT='" + root.string() + "' " + M714E_PRINTERS_EXE + " jobs 'Corvane M714e PS'");
    EXPECT_EQ(listed.status, 0) << listed.out;
    EXPECT_NE(listed.out.find("\tM714e sample page\t2 pages\t"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(file), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("  @PJL ENTER LANGUAGE=POSTSCRIPT\n"), std::string::npos) << listed.out;

    const Outcome reader = run(std::string("/usr/bin/python3 ") + M714E_JOBCONTROL + " --postscript '" + file + "'");
    ASSERT_EQ(reader.status, 0) << reader.out;
    const std::vector<std::string> header = lines(reader.out);
    ASSERT_GE(header.size(), 3u) << reader.out;
    EXPECT_EQ(header.front(), "@PJL SET STRINGCODESET=UTF8");
    EXPECT_EQ(header.back(), "@PJL EOJ");
    // The machine's address heads the job's items, "I" and its four bytes in hexadecimal.
    const std::string hoad = "@PJL SET JOBATTR=\"@HOAD=I";
    ASSERT_EQ(header[1].rfind(hoad, 0), 0u) << reader.out;
    EXPECT_EQ(header[1].size(), hoad.size() + 9) << header[1];
    EXPECT_EQ(header[1].find_first_not_of("0123456789ABCDEF", hoad.size()), hoad.size() + 8) << header[1];
    // Job control is on: the job names its user and computer as the device's accounting reads them.
    WCHAR user[260] = {}, computer[64] = {};
    DWORD userUnits = 260, computerUnits = 64;
    ASSERT_TRUE(GetUserNameW(user, &userUnits) && GetComputerNameW(computer, &computerUnits));
    EXPECT_NE(reader.out.find("@PJL SET JOBATTR=\"@CNAM=" + plat::toUtf8(computer) + "\"\n"), std::string::npos)
        << reader.out;
    EXPECT_NE(reader.out.find("@PJL SET JOBATTR=\"@JOAU=" + plat::toUtf8(user) + "\"\n"), std::string::npos)
        << reader.out;
    EXPECT_NE(reader.out.find("@PJL SET JOBATTR=\"@NLPP=1\"\n"), std::string::npos) << reader.out;
    EXPECT_NE(reader.out.find("@PJL COMMENT DNAME=M714e sample page\n"), std::string::npos) << reader.out;

    const Outcome null = run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage '" + file + "'");
    EXPECT_EQ(null.status, 0) << null.out;
    EXPECT_EQ(null.out, "");
    const fs::path pages = root / "ps-pages";
    fs::create_directories(pages);
    const Outcome png = run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r72 -sOutputFile='" +
                            (pages / "page%d.png").string() + "' '" + file + "'");
    ASSERT_EQ(png.status, 0) << png.out;
    EXPECT_EQ(png.out, "");
    EXPECT_TRUE(fs::exists(pages / "page2.png"));
    EXPECT_FALSE(fs::exists(pages / "page3.png"));
    const Outcome drawn = run(std::string("/usr/bin/python3 ") + M714E_PS_PAGE_CHECK + " '" +
                              (pages / "page1.png").string() + "' '" + (pages / "page2.png").string() + "'");
    EXPECT_EQ(drawn.status, 0) << drawn.out;
}
