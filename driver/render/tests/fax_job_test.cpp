// Fax jobs through the module as the engine drives it: the destination list of the escape,
// the cover sheet in front of the document, a broadcast that sends the held document once per
// destination (the spooler's job and a RAW job for each further one), a cover sheet alone, a
// prepared cover file, and a cover text the device's font cannot draw. Every job is read back
// whole by the independent reader, which lists the cover data records too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "faxlines.h"
#include "module_fixture.h"
#include "render_fixture.h"
#include "spool_writer.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr ULONG kEscFaxList = 0x5024;
constexpr WORD kCoverOn = 376, kCoverKind = 377, kCoverAlternative = 379, kDestinations = 380, kCoverOnly = 381;
constexpr WORD kMessage = 1821, kDocumentPath = 1830;
constexpr WORD kJobType = 334, kJobTypeFax = 5, kFaxKit = 4125;
constexpr LONG kMarkX = 100, kMarkStep = 50, kMarkY = 200, kMarkSize = 30;

struct Recipient {
    std::u16string name, number;
};

void putText(Bytes& b, size_t at, const std::u16string& text, size_t units) {
    const size_t n = std::min(text.size(), units - 1);
    std::memcpy(b.data() + at, text.data(), n * sizeof(char16_t));
}

// A DFAX001 list of these recipients (`count` in its head, by default their number) with the
// sender's two texts.
Bytes faxList(const std::vector<Recipient>& to, int count = -1) {
    Bytes b(kDfaxHeadBytes + kDfaxEntryBytes * to.size(), 0);
    putText(b, 0, u"DFAX001", 8);
    const WORD n = WORD(count < 0 ? to.size() : size_t(count));
    std::memcpy(b.data() + 16, &n, 2);
    putText(b, 18, u"Ada Sender", 41);
    putText(b, 100, u"Sender office", 671);
    for (size_t i = 0; i < to.size(); ++i) {
        const size_t at = kDfaxHeadBytes + kDfaxEntryBytes * i;
        putText(b, at + 2, to[i].number, 129);
        putText(b, at + 262, to[i].name, 41);
    }
    return b;
}

std::vector<std::string> withPrefix(const rendertest::Decoded& d, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : d.lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

bool anyHas(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// What the writer hands WritePrinter, piece by piece, passed on to it.
struct Pieces {
    std::vector<DWORD> sizes;
    static BOOL write(void* context, HANDLE printer, const void* data, DWORD length, DWORD* written) {
        static_cast<Pieces*>(context)->sizes.push_back(length);
        return WritePrinter(printer, const_cast<void*>(data), length, written);
    }
};

class FaxJob : public rendertest::DirectJob {
protected:
    void TearDown() override {
        std::error_code ec;
        if (!coverFile.empty()) std::filesystem::remove(coverFile, ec);
        DirectJob::TearDown();
    }
    void setText(WORD id, const std::u16string& text) {
        const char16_t* p = text.c_str();
        ASSERT_EQ(DrvDmaSetValue(id, &spooled.dm, nullptr, 6, INT32((text.size() + 1) * 2), &p), 0) << id;
    }
    // The fax settings: the cover sheet on (a page of the renderer's own), the recipients'
    // own names on it, and `destinations` recipients.
    void faxSettings(int destinations) {
        set(kJobType, kJobTypeFax);
        set(kCoverOn, 1);
        set(kCoverKind, 1);
        set(kCoverAlternative, 0);
        set(kDestinations, destinations);
        set(kCoverOnly, 0);
        setText(kMessage, u"Quarterly figures");
        setText(kDocumentPath, u"C:\\Users\\ada\\Figures.txt");
    }
    // The spooler's job, a PDEV for it, the document begun and the destination list given.
    void begin(const Bytes& list) {
        spool(u"fax");
        pdev = enable();
        ASSERT_NE(pdev, nullptr);
        ASSERT_TRUE(pdev->jobLanguageFlag);
        // The fax kit the printer has, which a fax job's header asks for.
        bool kit = false;
        for (WORD kind : {WORD(1), WORD(5), WORD(4), WORD(2), WORD(3)})
            for (INT32 size : {4, 2}) {
                const INT32 one = 1;
                kit = kit || DrvDmaSetValue(kFaxKit, &pdev->devmode, pdev->printerData, kind, size, &one) == 0;
            }
        ASSERT_TRUE(kit);
        surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
        ASSERT_TRUE(startDoc(&surface, const_cast<LPWSTR>(u"C:\\Users\\ada\\Figures.txt"), jobId));
        ASSERT_EQ(esc(kEscFaxList, list), 1u);
    }
    ULONG esc(ULONG code, const Bytes& in) {
        return escape(&surface, code, ULONG(in.size()), const_cast<BYTE*>(in.data()), 0, nullptr);
    }
    void page(int n) {
        ASSERT_TRUE(startPage(&surface));
        RECTL box{kMarkX + kMarkStep * n, kMarkY, kMarkX + kMarkStep * n + kMarkSize, kMarkY + kMarkSize};
        ASSERT_TRUE(bitBlt(&surface, nullptr, nullptr, nullptr, nullptr, &box, nullptr, nullptr, nullptr, nullptr, 0));
        ASSERT_TRUE(sendPage(&surface));
    }
    // The printer's jobs, in the order the spooler took them.
    std::vector<DWORD> jobIds() {
        DWORD needed = 0, count = 0;
        EnumJobsW(printer, 0, 100, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed ? needed : 1);
        EXPECT_TRUE(EnumJobsW(printer, 0, 100, 1, buffer.data(), needed, &needed, &count));
        std::vector<DWORD> ids;
        for (DWORD i = 0; i < count; ++i) ids.push_back(reinterpret_cast<JOB_INFO_1W*>(buffer.data())[i].JobId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The document ended; the printer's jobs it made, in the order the spooler took them.
    std::vector<Bytes> finish() {
        EXPECT_TRUE(endDoc(&surface, 0));
        EXPECT_TRUE(EndDocPrinter(printer));
        jobId = 0;
        std::vector<Bytes> jobs;
        for (DWORD id : jobIds())
            if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
                jobs.push_back(rendertest::spooledJob(id));
                seen.push_back(id);
            }
        return jobs;
    }
    // A job read whole, as operators and records and as pages.
    struct Read {
        rendertest::Decoded ops, pages;
    };
    static Read read(const Bytes& job) {
        Read r{rendertest::decodeStream(job), rendertest::decodeStream(job, "", false, true)};
        EXPECT_EQ(r.ops.status, 0) << r.ops.error;
        EXPECT_EQ(r.pages.status, 0) << r.pages.error;
        return r;
    }
    static std::vector<std::string> pageLines(const Read& r) { return withPrefix(r.pages, "page "); }

    std::filesystem::path coverFile;
    std::vector<DWORD> seen;  // jobs an earlier document of the test made
};

TEST_F(FaxJob, BroadcastSendsEachDestinationItsOwnJobAndCoverSheet) {
    faxSettings(2);
    const std::vector<Recipient> to = {{u"Alice North", u"5551234"}, {u"Bob South", u"5559876"}};
    begin(faxList(to));
    page(0);
    page(1);
    const std::vector<Bytes> jobs = finish();
    ASSERT_EQ(jobs.size(), 2u);  // the spooler's own and one RAW job
    std::vector<std::vector<std::string>> held;
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        const Read r = read(jobs[i]);
        const std::string mine = i == 0 ? "5551234" : "5559876", other = i == 0 ? "5559876" : "5551234";
        const std::string name = i == 0 ? "Alice North" : "Bob South";
        // The header names this job's destination and no other.
        const std::vector<std::string> fanu = withPrefix(r.ops, "@PJL SET JOBATTR=\"@FANU=");
        ASSERT_EQ(fanu.size(), 1u);
        EXPECT_NE(fanu[0].find("@FANU=" + mine), std::string::npos) << fanu[0];
        EXPECT_FALSE(anyHas(r.ops.lines, other));
        // The cover sheet comes first: the document's name, then the block with this
        // destination's name and number.
        const std::vector<std::string> names = withPrefix(r.ops, "CoverName ");
        ASSERT_EQ(names.size(), 1u);
        EXPECT_NE(names[0].find("text=\"Figures\""), std::string::npos) << names[0];
        EXPECT_EQ(withPrefix(r.ops, "CoverHeader").size(), 1u);
        const std::vector<std::string> texts = withPrefix(r.ops, "CoverText ");
        EXPECT_TRUE(anyHas(texts, "text=\"" + name + "\""));
        EXPECT_TRUE(anyHas(texts, "text=\"" + mine + "\""));
        EXPECT_TRUE(anyHas(texts, "text=\"Quarterly figures\""));
        EXPECT_TRUE(anyHas(texts, "text=\"Ada Sender\""));
        std::vector<std::string> pages = pageLines(r);
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(pages[0].find("mark="), std::string::npos) << pages[0];  // the cover sheet
        // Past the cover sheet the two jobs hold the same pages: only the numbers differ.
        for (std::string& p : pages) p = p.substr(p.find(' ', 5));
        held.emplace_back(pages.begin() + 1, pages.end());
        EXPECT_NE(held.back()[0].find("mark=Rectangle"), std::string::npos);
    }
    EXPECT_EQ(held[0], held[1]);
}

// Without a broadcast one job carries every destination's fax line: with the cover sheet off,
// or with one cover sheet under the alternative name for all of them.
TEST_F(FaxJob, WithoutBroadcastOneJobNamesEveryDestination) {
    struct Case {
        int coverOn, alternative;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.coverOn);
        faxSettings(2);
        set(kCoverOn, c.coverOn);
        set(kCoverAlternative, c.alternative);
        setText(1806, u"All branches");
        begin(faxList({{u"Alice North", u"5551234"}, {u"Bob South", u"5559876"}}));
        page(0);
        const std::vector<Bytes> jobs = finish();
        disablePdev(reinterpret_cast<DHPDEV>(pdev));
        pdev = nullptr;
        ASSERT_EQ(jobs.size(), 1u);
        const Read r = read(jobs[0]);
        const std::vector<std::string> fanu = withPrefix(r.ops, "@PJL SET JOBATTR=\"@FANU=");
        ASSERT_EQ(fanu.size(), 2u);
        EXPECT_NE(fanu[0].find("5551234"), std::string::npos);
        EXPECT_NE(fanu[1].find("5559876"), std::string::npos);
        const std::vector<std::string> texts = withPrefix(r.ops, "CoverText ");
        EXPECT_EQ(pageLines(r).size(), c.coverOn ? 2u : 1u);
        if (c.coverOn) {
            EXPECT_TRUE(anyHas(texts, "text=\"All branches\""));
            EXPECT_FALSE(anyHas(texts, "North") || anyHas(texts, "5551234"));
        } else {
            EXPECT_TRUE(texts.empty());
        }
    }
}

TEST_F(FaxJob, CoverSheetAloneIsTheWholeJob) {
    faxSettings(1);
    set(kCoverOnly, 1);
    begin(faxList({{u"Alice North", u"5551234"}}));
    page(0);
    page(1);
    const std::vector<Bytes> jobs = finish();
    ASSERT_EQ(jobs.size(), 1u);
    const Read r = read(jobs[0]);
    // The document's pages, drawn as ever, are not sent.
    ASSERT_EQ(pageLines(r).size(), 1u);
    EXPECT_EQ(pageLines(r)[0].find("mark="), std::string::npos);
    EXPECT_TRUE(anyHas(withPrefix(r.ops, "CoverText "), "text=\"Alice North\""));
    // A cover sheet alone carries no fax line of its own.
    EXPECT_TRUE(withPrefix(r.ops, "@PJL SET JOBATTR=\"@FANU=").empty());
}

TEST_F(FaxJob, OneDestinationGetsItsCoverSheetInFrontOfTheDocument) {
    faxSettings(1);
    begin(faxList({{u"Alice North", u"5551234"}}));
    page(0);
    const std::vector<Bytes> jobs = finish();
    ASSERT_EQ(jobs.size(), 1u);
    const Read r = read(jobs[0]);
    const std::vector<std::string> pages = pageLines(r);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].find("mark="), std::string::npos);
    EXPECT_NE(pages[1].find("mark=Rectangle"), std::string::npos);
    EXPECT_TRUE(anyHas(withPrefix(r.ops, "CoverText "), "text=\"5551234\""));
    EXPECT_EQ(withPrefix(r.ops, "@PJL SET JOBATTR=\"@FANU=5551234").size(), 1u);
}

TEST_F(FaxJob, ACharacterTheFontLacksFailsTheCoverSheetAndTheDocument) {
    faxSettings(1);
    setText(kMessage, u"Caf\u00e9 menu");  // the resident fonts end at code 126
    begin(faxList({{u"Alice North", u"5551234"}}));
    // The first drawing begins the job and its cover sheet, which cannot be drawn.
    ASSERT_TRUE(startPage(&surface));
    RECTL box{kMarkX, kMarkY, kMarkX + kMarkSize, kMarkY + kMarkSize};
    EXPECT_FALSE(bitBlt(&surface, nullptr, nullptr, nullptr, nullptr, &box, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(pdev->jobFlags & kJobAborted);
    EXPECT_FALSE(sendPage(&surface) && startPage(&surface));
    (void)endDoc(&surface, 0);
    EXPECT_TRUE(EndDocPrinter(printer));
    const DWORD id = jobId;
    jobId = 0;
    const Bytes job = rendertest::spooledJob(id);
    // Nothing of the cover data reached the wire, and no page.
    const std::string text(job.begin(), job.end());
    EXPECT_EQ(text.find("ARAK"), std::string::npos);
    const rendertest::Decoded d = rendertest::decodeStream(job);
    EXPECT_TRUE(withPrefix(d, "BeginPage").empty() || d.status != 0);
    EXPECT_TRUE(withPrefix(d, "CoverText").empty());
}

// A further destination whose cover sheet cannot be drawn gets no job: its RAW job is withdrawn
// rather than sent cut short, and the document ends failed; the first destination's job stays
// whole.
TEST_F(FaxJob, AFailedCoverSheetWithdrawsItsDestinationsJob) {
    faxSettings(2);
    begin(faxList({{u"Alice North", u"5551234"}, {u"B\u00e9atrice", u"5559876"}}));
    page(0);
    EXPECT_FALSE(endDoc(&surface, 0));
    EXPECT_TRUE(EndDocPrinter(printer));
    jobId = 0;
    const std::vector<DWORD> ids = jobIds();
    ASSERT_EQ(ids.size(), 1u);
    const Read r = read(rendertest::spooledJob(ids[0]));
    EXPECT_EQ(pageLines(r).size(), 2u);
    EXPECT_TRUE(anyHas(withPrefix(r.ops, "CoverText "), "text=\"Alice North\""));
}

TEST_F(FaxJob, PreparedCoverFileIsCopiedIn16KiBPieces) {
    faxSettings(1);
    set(kCoverKind, 0);
    // The prepared page: one comment of 40000 bytes in all.
    Bytes file = {0xC8, 0xC1};
    const WORD length = 40000 - 7;
    file.push_back(BYTE(length)), file.push_back(BYTE(length >> 8));
    file.insert(file.end(), length, 'c');
    file.insert(file.end(), {0xF8, 0x81, 0x47});
    ASSERT_EQ(file.size(), 40000u);
    coverFile = rendertest::driverDir() / "M714EFAX.CVR";
    m714e::test::put(coverFile.string(), std::string(file.begin(), file.end()));
    begin(faxList({{u"Alice North", u"5551234"}}));
    Pieces pieces;
    SpoolWriter_SetSink(pdev->spoolWriter, SpoolSink{&Pieces::write, &pieces});
    page(0);
    const std::vector<Bytes> jobs = finish();
    ASSERT_EQ(jobs.size(), 1u);
    const std::vector<DWORD> copied = {16384, 16384, 7232};
    const auto at = std::search(pieces.sizes.begin(), pieces.sizes.end(), copied.begin(), copied.end());
    EXPECT_NE(at, pieces.sizes.end()) << ::testing::PrintToString(pieces.sizes);
    const Read r = read(jobs[0]);
    ASSERT_EQ(withPrefix(r.ops, "Comment CommentData=ubyte_array:").size() >= 1, true);
    // A prepared page carries the destination's block but not the document's name.
    EXPECT_TRUE(withPrefix(r.ops, "CoverName").empty());
    EXPECT_TRUE(anyHas(withPrefix(r.ops, "CoverText "), "text=\"Alice North\""));
}

TEST_F(FaxJob, AListWhoseCountDoesNotFitItsBytesIsRefused) {
    faxSettings(2);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"fax"), nullptr, const_cast<LPWSTR>(u"RAW")};
    jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(jobId, 0u);
    pdev = enable();
    ASSERT_NE(pdev, nullptr);
    surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    ASSERT_TRUE(startDoc(&surface, const_cast<LPWSTR>(u"fax"), jobId));
    const std::vector<Recipient> two = {{u"A", u"1"}, {u"B", u"2"}};
    const std::vector<Recipient> many(87, Recipient{u"C", u"3"});
    const Bytes whole = faxList(two);
    const Bytes cut(whole.begin(), whole.end() - 1);
    struct Case {
        Bytes list;
        bool taken;
    };
    const Case cases[] = {{faxList(two, 3), false}, {faxList(many), false}, {cut, false}, {whole, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.size());
        EXPECT_EQ(esc(kEscFaxList, c.list), c.taken ? 1u : 0xFFFFFFFFu);
        EXPECT_EQ(pdev->faxList != nullptr, c.taken);
    }
}

// The reader takes the cover records only as they stand.
TEST(FaxCoverRecords, TheReaderRefusesABrokenBlock) {
    const Bytes head = {'A', 'R', 'A', 'K', 2, 'A', 'L', 1, 0, 0, 0, 0x0D, 'A', 'M', 2, 4, 0, 0, 0};
    const Bytes font = {'D', 'A', 0, 3};
    Bytes size = {'D', 'b', 0x43, 0x16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC3, 0x16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes text = {'D', 'd', 0x41, 0x20, 0, 0, 0x41, 0x20, 0, 0, 2, 0, 1, 0x41, 0x20, 0, 0, 0, 1, 'x'};
    auto block = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const rendertest::Decoded good = rendertest::decodeStream(block({head, font, size, text}), "page");
    EXPECT_EQ(good.status, 0) << good.error;
    EXPECT_EQ(withPrefix(good, "CoverText x=10 y=10 font=3 advances=10 text=\"x\"").size(), 1u);
    Bytes badHeader = head;
    badHeader[4] = 3;
    Bytes badKind = text;
    badKind[10] = 1;
    const Bytes cases[] = {
        block({badHeader, font, size, text}),              // another header
        block({head, text}),                               // a text before its font and size
        block({head, font, size, badKind}),                // a text record of another kind
        block({head, font, size, Bytes(text.begin(), text.end() - 1)}),  // cut short
    };
    for (const Bytes& c : cases) EXPECT_EQ(rendertest::decodeStream(c, "page").status, 1);
    // Outside a page the bytes are no records at all.
    EXPECT_EQ(rendertest::decodeStream(block({head, font, size, text}), "session").status, 1);
}

}  // namespace
