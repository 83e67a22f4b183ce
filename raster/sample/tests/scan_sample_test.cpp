// The scan sample run as a person runs it: the files it writes are read whole by other
// programs (djpeg, qpdf, pdfinfo, the independent Pagefolio reader), a write that fails is told
// in the raster library's own words and leaves no part-written file, and bad arguments change
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_command.h"
#include "test_files.h"

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;

namespace {

// A folder of the test's own below the process's host root.
fs::path freshFolder() {
    const fs::path folder = fs::path(std::getenv("M714E_HOST_ROOT")) /
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The host folder as Windows names it (the machine's Z: drive is the host's root).
std::string windowsPath(const fs::path& host) {
    std::string out = "Z:" + host.string();
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string sample(const std::string& arguments) { return std::string(M714E_SCAN_SAMPLE_EXE) + " " + arguments; }

std::vector<fs::path> filesEndingIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(ScanSample, EveryFileReadsBackInOtherPrograms) {
    const fs::path root = freshFolder();
    const fs::path scans = root / "scans";  // made by the program
    const Outcome run = runCommand(sample("'" + windowsPath(scans) + "'"));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("FAIL"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[ ok ] TIFF sample pages read back through the probe: sample-"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" (JFIF), 240x120, 24 bits, 300 dpi"), std::string::npos) << run.out;
    EXPECT_EQ(filesEndingIn(scans, ".bmp").size(), 3u);

    // libjpeg's djpeg decodes the JFIF pages without a word.
    const std::vector<fs::path> jfif = filesEndingIn(scans, ".jpg");
    ASSERT_EQ(jfif.size(), 2u);
    for (const fs::path& file : jfif) {
        const Outcome decoded = runCommand("djpeg -outfile /dev/null '" + file.string() + "'");
        EXPECT_EQ(decoded.status, 0) << file;
        EXPECT_EQ(decoded.out + decoded.err, "") << file;
    }

    // The PDF file of the three pages passes qpdf's check and holds three pages with thumbnails.
    std::vector<fs::path> pdfs = filesEndingIn(scans, ".pdf");
    ASSERT_EQ(pdfs.size(), 2u) << run.out;
    // The same pages linearised: qpdf finds its linearisation whole.
    const auto linear = std::find_if(pdfs.begin(), pdfs.end(), [](const fs::path& p) {
        return p.filename().string().find("-linear") != std::string::npos;
    });
    ASSERT_NE(linear, pdfs.end());
    const Outcome linearCheck = runCommand("qpdf --check-linearization '" + linear->string() + "'");
    EXPECT_EQ(linearCheck.status, 0) << linearCheck.out;
    EXPECT_NE(linearCheck.out.find("no linearization errors"), std::string::npos) << linearCheck.out;
    EXPECT_EQ(linearCheck.out.find("WARNING"), std::string::npos) << linearCheck.out;
    EXPECT_NE(runCommand("pdfinfo '" + linear->string() + "'").out.find("Pages:           3"), std::string::npos);
    pdfs.erase(linear);
    const Outcome check = runCommand("qpdf --check '" + pdfs[0].string() + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    const Outcome info = runCommand("pdfinfo '" + pdfs[0].string() + "'");
    EXPECT_NE(info.out.find("Pages:           3"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Corvane M714e Scanner"), std::string::npos) << info.out;
    EXPECT_NE(m714e::test::slurp(pdfs[0]).find("/PageMode /UseThumbs\n"), std::string::npos);

    // The Pagefolio document read whole by the independent reader: the bilevel page MMR-coded
    // with its checkerboard's black pixels, the gray and colour pages JPEG-coded (colour at
    // 4:2:2) as djpeg decodes them, each with its 12.5-dpi thumbnail.
    const std::vector<fs::path> documents = filesEndingIn(scans, ".pfl");
    ASSERT_EQ(documents.size(), 1u) << run.out;
    const Outcome pfl = runCommand(std::string("/usr/bin/python3 ") + M714E_PFL_CHECK + " file '" + documents[0].string() + "'");
    EXPECT_EQ(pfl.out,
              "page 1: kind 9 240x120 samples 1 black 14400 thumbnail 10x5 L\n"
              "page 2: kind 5 240x120 samples 1 sampling 11 thumbnail 10x5 L\n"
              "page 3: kind 5 240x120 samples 3 sampling 21,11,11 thumbnail 10x5 RGB\n"
              "ok\n");
}

// A scanned page, a JFIF file as the scan road writes it, once more as a linearised PDF: qpdf
// finds the linearisation whole; a file that is not JFIF, or a PDF already there, is refused
// with its reason and changes nothing.
TEST(ScanSample, AScannedPageOnceMoreAsALinearisedPdf) {
    const fs::path scans = freshFolder() / "scans";
    ASSERT_EQ(runCommand(sample("'" + windowsPath(scans) + "'")).status, 0);
    const std::vector<fs::path> jfif = filesEndingIn(scans, ".jpg"), bmp = filesEndingIn(scans, ".bmp");
    ASSERT_FALSE(jfif.empty());
    ASSERT_FALSE(bmp.empty());
    const fs::path pdf = scans / "page-linear.pdf";
    const Outcome run = runCommand(sample("--linear-pdf '" + windowsPath(jfif.back()) + "' '" + windowsPath(pdf) + "'"));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "  [ ok ] scanned page written as one linearised PDF file: " + windowsPath(pdf) + "\n");
    const Outcome check = runCommand("qpdf --check-linearization '" + pdf.string() + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("no linearization errors"), std::string::npos) << check.out;
    const Outcome info = runCommand("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.out.find("Pages:           1"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Optimized:       yes"), std::string::npos) << info.out;
    const std::string written = m714e::test::slurp(pdf);
    const struct {
        fs::path image, pdf;
        const char* why;
    } refused[] = {{bmp.front(), scans / "bmp.pdf", "the scanned page is not a JFIF file"},
                   {jfif.back(), pdf, "the file could not be made: File exists"}};
    for (const auto& r : refused) {
        const Outcome no = runCommand(sample("--linear-pdf '" + windowsPath(r.image) + "' '" + windowsPath(r.pdf) + "'"));
        EXPECT_EQ(no.status, 1) << no.out;
        EXPECT_EQ(no.out, "  [FAIL] scanned page written as one linearised PDF file: " + windowsPath(r.pdf) + ", " + r.why + "\n");
    }
    EXPECT_FALSE(fs::exists(scans / "bmp.pdf"));
    EXPECT_EQ(m714e::test::slurp(pdf), written) << "the PDF already there stays";
}

// Whatever the umask, every file and folder the sample makes is its owner's alone.
TEST(ScanSample, EverythingItMakesIsTheOwnersAloneUnderAnyUmask) {
    const fs::path base = freshFolder();
    for (const char* mask : {"000", "022", "077"}) {
        const fs::path scans = base / (std::string("umask-") + mask);
        const Outcome r = runCommand(std::string("umask ") + mask + "; " + sample("'" + windowsPath(scans) + "'"));
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<std::string> open = m714e::test::notOwnerOnly(scans);
        EXPECT_TRUE(open.empty()) << "under umask " << mask << ": " << ::testing::PrintToString(open);
    }
}

// A raster failure is told in the raster library's own words. A file size limit, as a full disk
// would, stops the colour page's BMP part way: the shell ignores the signal a write past the
// limit raises, so the write fails instead, and 80 blocks (of 512 or 1024 bytes, as the shell
// counts them) hold the gray and bilevel pages but not the colour one.
TEST(ScanSample, ARasterFailureSaysWhatTheRasterLibrarySaid) {
    const fs::path scans = freshFolder() / "scans";
    const Outcome run =
        runCommand("sh -c \"trap '' XFSZ; ulimit -f 80; exec " + sample("'" + windowsPath(scans) + "'") + "\"");
    EXPECT_EQ(run.status, 1) << run.out;
    const std::string line = "[FAIL] sample page scanned to BMP: " + windowsPath(scans) + "\\sample_rgb-";
    const size_t at = run.out.find(line);
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string rest = run.out.substr(at, run.out.find('\n', at) - at);
    // "<status name> (<code>): <meaning>: RstWriteRaw::write() - <reason>", whichever of its
    // write or seek the limit stopped.
    const size_t status = rest.find(".bmp, RST_ERROR_");
    EXPECT_NE(status, std::string::npos) << rest;
    EXPECT_NE(rest.find(": RstWriteRaw::write() - can't ", status), std::string::npos) << rest;
    // The files that could not be written whole are not left behind (the colour BMP, the TIFF of
    // all three pages); the small ones are.
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(scans)) kept.push_back(entry.path().filename().string());
    const auto has = [&](const std::string& prefix, const std::string& suffix) {
        return std::any_of(kept.begin(), kept.end(), [&](const std::string& name) {
            return name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
                   name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        });
    };
    EXPECT_TRUE(has("sample_bw-", ".bmp")) << run.out;
    EXPECT_TRUE(has("sample_gray-", ".bmp")) << run.out;
    EXPECT_FALSE(has("sample_rgb-", ".bmp")) << run.out;
    EXPECT_FALSE(has("sample-", ".tif")) << run.out;
}

TEST(ScanSample, HelpAndArgumentsItDoesNotKnow) {
    const fs::path root = freshFolder();
    const struct {
        std::string args;
        int status;
        bool usageOnStdout;
        const char* said;
    } cases[] = {{"--help", 0, true, ""},
                 {"-h", 0, true, ""},
                 {"", 2, false, "m714e-scan-sample: no folder given\n"},
                 {"-x", 2, false, "m714e-scan-sample: unknown argument \"-x\"\n"},
                 {"'" + windowsPath(root / "a") + "' extra", 2, false, "m714e-scan-sample: unknown argument \"extra\"\n"},
                 {"--linear-pdf '" + windowsPath(root / "a") + "'", 2, false,
                  "m714e-scan-sample: --linear-pdf takes a JFIF file and a PDF file\n"}};
    for (const auto& c : cases) {
        const Outcome r = runCommand(sample(c.args));
        EXPECT_EQ(r.status, c.status) << c.args;
        const std::string& usage = c.usageOnStdout ? r.out : r.err;
        EXPECT_NE(usage.find("usage: m714e-scan-sample <folder>\n"), std::string::npos) << c.args << ": " << usage;
        EXPECT_EQ(usage.rfind(c.said, 0), 0u) << c.args << ": " << usage;
        EXPECT_EQ(c.usageOnStdout ? r.err : r.out, "") << c.args;
    }
    EXPECT_FALSE(fs::exists(root / "a"));  // nothing of the scan ran
}

// A folder that cannot be made (its parent is a file) fails the run before any page.
TEST(ScanSample, AFolderThatCannotBeMadeFailsTheRun) {
    const fs::path root = freshFolder();
    m714e::test::put(root / "file", "x");
    const Outcome run = runCommand(sample("'" + windowsPath(root / "file" / "scans") + "'"));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out.rfind("  [FAIL] scan folder: " + windowsPath(root / "file" / "scans"), 0), 0u) << run.out;
    EXPECT_EQ(run.out.find("sample page"), std::string::npos) << run.out;
}
