// Form files through the engine and the module: one job creates a form, the next prints over it
// at another resolution. The form file, the second job and the stream it defines are read back
// by the independent reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <winuser.h>

#include "dmatable.h"
#include "drvdma.h"
#include "drvservices.h"
#include "form_files.h"
#include "module_fixture.h"
#include "plat_ui.h"
#include "rd_settings.h"
#include "render_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::u16string kFolder = u"C:\\Users\\Public\\Documents\\Corvane\\Forms\\";

std::vector<std::string> names(const rendertest::Decoded& d) {
    std::vector<std::string> out;
    for (const std::string& l : d.lines) out.push_back(l.substr(0, l.find(' ')));
    return out;
}

size_t count(const std::vector<std::string>& ops, const char* name) { return size_t(std::count(ops.begin(), ops.end(), name)); }

class FormJob : public rendertest::PrinterDoc {
protected:
    void formSettings(int mode, const WCHAR* name) {
        set(kSetFormMode, mode);
        ASSERT_EQ(DrvDmaSetTypedV(&spooled.dm, nullptr, kSetFormFileName, kDmaKindText, name), kDmaOk);
    }
    // A document of `pages` pages, each with a box and a small picture; the job read back.
    std::vector<BYTE> print(const WCHAR* title, int pages, bool* ended = nullptr) {
        if (dc) DeleteDC(dc);
        dc = nullptr;
        EXPECT_GT(openDoc(title), 0);
        std::vector<BYTE> picture(8 * 8 * 3);
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = BYTE(i * 5);
        for (int p = 0; p < pages; ++p) {
            EXPECT_GT(StartPage(dc), 0);
            EXPECT_TRUE(Rectangle(dc, 300 + 20 * p, 400, 900, 700));
            rendertest::drawPicture(dc, picture, 8, 8, 1000, 1000);
            EXPECT_GT(EndPage(dc), 0);
        }
        const int end = EndDoc(dc);
        if (ended) *ended = end > 0;
        else EXPECT_GT(end, 0);
        return rendertest::spooledJob(DWORD(job));
    }
    static std::string text(const std::vector<BYTE>& b) { return std::string(b.begin(), b.end()); }
};

TEST_F(FormJob, AFormCreatedByOneJobIsExecutedOnEveryPageOfTheNext) {
    formSettings(1, u"letterhead");
    const std::vector<BYTE> creation = print(u"make the form", 1);
    // The form's bytes went to the form folder, not to the printer.
    EXPECT_EQ(text(creation).find("HP-PCL XL"), std::string::npos);
    const fs::path formPath = plat::hostPath(kFolder + u"letterhead.frm");
    ASSERT_TRUE(fs::exists(formPath));
    const std::string formText = m714e::test::slurp(formPath);
    if (const char* dir = std::getenv("M714E_FORM_SEEDS_OUT")) m714e::test::put(fs::path(dir) / "letterhead.frm", formText);
    const std::vector<BYTE> form(formText.begin(), formText.end());
    // The stream header, the page with its three comments first, and the job's end: no job
    // control, no session, no page of its own.
    ASSERT_EQ(formText.rfind(") HP-PCL XL;2;1;", 0), 0u);
    EXPECT_EQ(formText.find("\x1b%-12345X"), std::string::npos);
    EXPECT_EQ(formText.find("@PJL"), std::string::npos);
    const auto body = rendertest::decodeStream(
        std::vector<BYTE>(std::find(form.begin(), form.end(), BYTE('\n')) + 1, form.end()), "page");
    ASSERT_EQ(body.status, 0) << body.error;
    const std::vector<std::string> formOps = names(body);
    ASSERT_GE(formOps.size(), 5u);
    EXPECT_NE(body.lines[0].find("FormResoX=600"), std::string::npos) << body.lines[0];
    EXPECT_NE(body.lines[1].find("FormResoY=600"), std::string::npos) << body.lines[1];
    EXPECT_NE(body.lines[2].find("ColorMode="), std::string::npos) << body.lines[2];
    // The job's end comment, "[..ms]EndJob" in quotes, which the reader shows in hex.
    EXPECT_EQ(formOps.back(), "Comment");
    EXPECT_NE(body.lines.back().find("456e644a6f6222"), std::string::npos) << body.lines.back();
    for (const char* op : {"BeginSession", "EndSession", "BeginPage", "EndPage", "OpenDataSource", "CloseDataSource"})
        EXPECT_EQ(count(formOps, op), 0u) << op;

    // The overlay at twice the form's resolution.
    formSettings(2, u"letterhead");
    set16(kSetResolution, 1200);
    set16(21, 1200);
    const std::vector<BYTE> overlay = print(u"print over it", 3);
    const auto d = rendertest::decodeStream(overlay);
    ASSERT_EQ(d.status, 0) << d.error;
    const std::vector<std::string> ops = names(d);
    // Defined once, before the first page: BeginStream "MACRO", ReadStream, its bytes, EndStream.
    ASSERT_EQ(count(ops, "BeginStream"), 1u);
    const size_t define = size_t(std::find(ops.begin(), ops.end(), "BeginStream") - ops.begin());
    EXPECT_NE(d.lines[define].find("StreamName=ubyte_array:\"MACRO\""), std::string::npos) << d.lines[define];
    ASSERT_LT(define + 2, ops.size());
    EXPECT_EQ(ops[define + 1], "ReadStream");
    EXPECT_EQ(ops[define + 2], "EndStream");
    EXPECT_LT(define, size_t(std::find(ops.begin(), ops.end(), "BeginPage") - ops.begin()));
    // Executed on every page, inside a saved graphics state.
    EXPECT_EQ(count(ops, "BeginPage"), 3u);
    EXPECT_EQ(count(ops, "ExecStream"), 3u);
    int inPage = -1;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i] == "BeginPage") inPage = 0;
        if (ops[i] == "EndPage") {
            EXPECT_EQ(inPage, 1) << i;
            inPage = -1;
        }
        if (ops[i] != "ExecStream") continue;
        ASSERT_GE(inPage, 0) << "ExecStream outside a page at " << i;
        ++inPage;
        EXPECT_NE(d.lines[i].find("MACRO"), std::string::npos);
        ASSERT_TRUE(i > 0 && i + 1 < ops.size());
        EXPECT_EQ(ops[i - 1], "PushGS");
        EXPECT_EQ(ops[i + 1], "PopGS");
    }
    // The stream's bytes are the form rescaled from 600 to 1200 units an inch.
    rendertest::MemorySink sink;
    DrvPdev scanning{};
    scanning.signature = scanning.signatureEnd = kPdevSignature;
    ASSERT_EQ(Pdev_CreateSpoolWriter(&scanning), 0);
    SpoolWriter_SetSink(scanning.spoolWriter, sink.sink());
    ASSERT_EQ(Pdev_OpenOutput(&scanning, rendertest::kFakePrinter), 0);
    DWORD size = 0;
    const std::u16string windowsPath = kFolder + u"letterhead.frm";
    EXPECT_TRUE(FormFile_Scan(&scanning, windowsPath.c_str(), &size, nullptr, nullptr, nullptr, 1200, 1200));
    ASSERT_EQ(SpoolWriter_Flush(scanning.spoolWriter), 0);
    Pdev_DestroySpoolWriter(&scanning);
    ASSERT_EQ(size, form.size());
    ASSERT_EQ(sink.bytes.size(), form.size());
    EXPECT_NE(std::search(overlay.begin(), overlay.end(), sink.bytes.begin(), sink.bytes.end()), overlay.end());
    // The form's page carries its transform, which the copy doubles.
    EXPECT_GT(count(formOps, "SetPageOrigin"), 0u);
    EXPECT_NE(sink.bytes, form);
}

// Pages held for reverse order come out at the end, the first side last: the form is defined
// before any of them executes it.
TEST_F(FormJob, PagesHeldForReverseOrderFindTheFormDefinedBeforeThem) {
    formSettings(1, u"held");
    (void)print(u"form", 1);
    formSettings(2, u"held");
    set(kSetReverseOrder, 1);
    const auto d = rendertest::decodeStream(print(u"held overlay", 3));
    ASSERT_EQ(d.status, 0) << d.error;
    const std::vector<std::string> ops = names(d);
    EXPECT_EQ(count(ops, "BeginStream"), 1u);
    EXPECT_EQ(count(ops, "BeginPage"), 3u);
    EXPECT_EQ(count(ops, "ExecStream"), 3u);
    EXPECT_LT(std::find(ops.begin(), ops.end(), "BeginStream"), std::find(ops.begin(), ops.end(), "BeginPage"));
}

// A booklet's pages are placed only when they are replayed: the form is defined with the first
// of them and executed once on each side, where the side begins.
TEST_F(FormJob, ABookletDefinesTheFormWithItsFirstSideAndExecutesItOnEach) {
    formSettings(1, u"booklet");
    (void)print(u"form", 1);
    formSettings(2, u"booklet");
    set(kSetPosterBooklet, 2);
    set(kSetBookletMode, 0);  // one booklet of all the pages
    const auto d = rendertest::decodeStream(print(u"booklet overlay", 4));
    ASSERT_EQ(d.status, 0) << d.error;
    const std::vector<std::string> ops = names(d);
    EXPECT_EQ(count(ops, "BeginStream"), 1u);
    EXPECT_EQ(count(ops, "BeginPage"), 2u);
    EXPECT_EQ(count(ops, "ExecStream"), 2u);
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i] == "BeginPage") {
            ASSERT_LT(i + 2, ops.size());
            EXPECT_EQ(ops[i + 1], "PushGS");
            EXPECT_EQ(ops[i + 2], "ExecStream");
        }
    EXPECT_LT(std::find(ops.begin(), ops.end(), "BeginStream"), std::find(ops.begin(), ops.end(), "BeginPage"));
}

TEST_F(FormJob, AFormNameOutsideTheFormFolderMakesNoFormAndPrintsNone) {
    plat::ui::ScriptedMessageBoxes answers({}, IDCANCEL);
    for (const WCHAR* name : {u"..\\..\\escaped", u"C:\\Users\\Public\\Documents\\escaped", u"\\\\server\\share\\f"}) {
        SCOPED_TRACE(plat::toUtf8(name));
        formSettings(1, name);
        bool ended = true;
        (void)print(u"refused form", 1, &ended);
        EXPECT_FALSE(ended);  // the form creation failed
        EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\Users\\Public\\Documents\\escaped.frm")));
        EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\Users\\Public\\escaped.frm")));
    }
    // The writer's message told the user each time.
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 3u);
    // A form made where it belongs is not printed over when the overlay names it by a path
    // that leads elsewhere, nor when the file is missing: the pages come without it.
    formSettings(1, u"kept");
    (void)print(u"form", 1);
    ASSERT_TRUE(fs::exists(plat::hostPath(kFolder + u"kept.frm")));
    for (const WCHAR* name : {u"..\\Forms\\kept", u"missing"}) {
        SCOPED_TRACE(plat::toUtf8(name));
        formSettings(2, name);
        const auto d = rendertest::decodeStream(print(u"overlay", 2));
        ASSERT_EQ(d.status, 0) << d.error;
        const std::vector<std::string> ops = names(d);
        EXPECT_EQ(count(ops, "BeginPage"), 2u);
        EXPECT_EQ(count(ops, "BeginStream"), 0u);
        EXPECT_EQ(count(ops, "ExecStream"), 0u);
    }
}

// While it lives no file of the process may grow beyond `bytes`: a write past them fails as on
// a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        signalWas = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit low{bytes, saved.rlim_max};
        ok = ::setrlimit(RLIMIT_FSIZE, &low) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, signalWas);
    }
    bool ok = false;

private:
    rlimit saved{};
    void (*signalWas)(int) = nullptr;
};

std::set<std::string> folderNames() {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(plat::hostPath(kFolder))) out.insert(e.path().filename().string());
    return out;
}

// A form made again takes the old one's place only once written whole: a re-creation whose
// writes fail leaves the old form byte for byte and nothing of its own in the folder.
TEST_F(FormJob, AFormMadeAgainReplacesTheOldOneOnlyWhenWrittenWhole) {
    plat::ui::ScriptedMessageBoxes answers({}, IDCANCEL);
    const fs::path formPath = plat::hostPath(kFolder + u"whole.frm");
    formSettings(1, u"whole");
    (void)print(u"first", 1);
    const std::string first = m714e::test::slurp(formPath);
    ASSERT_FALSE(first.empty());
    // Made again from another page: replaced, owner-only, and alone in the folder.
    const std::set<std::string> before = folderNames();
    if (dc) DeleteDC(dc);
    dc = nullptr;
    ASSERT_GT(openDoc(u"second"), 0);
    // A page of noise, which no compression shrinks: the form is far larger than the limit below.
    std::vector<BYTE> noise(160 * 160 * 3);
    UINT seed = 12345;
    for (BYTE& b : noise) b = BYTE((seed = seed * 1103515245u + 12345u) >> 24);
    ASSERT_GT(StartPage(dc), 0);
    rendertest::drawPicture(dc, noise, 160, 160, 500, 500);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    const std::string second = m714e::test::slurp(formPath);
    ASSERT_GT(second.size(), 3 * 4096u);
    EXPECT_TRUE(second != first);
    EXPECT_EQ(fs::status(formPath).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folderNames(), before);
    ASSERT_TRUE(plat::ui::messageBoxCalls().empty());

    // Once more with the same page, ended while no file may grow beyond 4096 bytes: the form's
    // writes fail, the user is told, the document fails.
    DeleteDC(dc);
    dc = nullptr;
    ASSERT_GT(openDoc(u"third"), 0);
    ASSERT_GT(StartPage(dc), 0);
    rendertest::drawPicture(dc, noise, 160, 160, 500, 500);
    ASSERT_GT(EndPage(dc), 0);
    int ended = 0;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok);
        ended = EndDoc(dc);
    }
    EXPECT_LE(ended, 0);
    EXPECT_FALSE(plat::ui::messageBoxCalls().empty()) << "the failed form write was not reported";
    const std::string after = fs::exists(formPath) ? m714e::test::slurp(formPath) : std::string();
    EXPECT_TRUE(after == second) << "the old form of " << second.size() << " bytes became " << after.size();
    EXPECT_EQ(folderNames(), before);
}

}  // namespace
