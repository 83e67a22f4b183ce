// The job-information comment: the lines of a whole job, required keys, page counts, line
// ends, draining through small buffers and the chunked page list.
#include "jobinfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct WriterDeleter {
    void operator()(JobInfoWriter* w) const { JobInfo_Free(w); }
};
using Writer = std::unique_ptr<JobInfoWriter, WriterDeleter>;

Writer newWriter(DWORD initial = 4, DWORD growth = 4) {
    Writer w(JobInfo_New(initial, growth));
    EXPECT_NE(w, nullptr);
    return w;
}

// The whole block from one large buffer.
std::string drain(JobInfoWriter* w, WORD* status = nullptr) {
    std::vector<char> buffer(1 << 20);
    int more = -1;
    WORD st = 0xFFFF;
    DWORD n = JobInfo_Write(w, buffer.data(), DWORD(buffer.size()), &more, &st);
    EXPECT_EQ(more, 0);
    if (status) *status = st;
    return std::string(buffer.data(), n);
}

std::string lines(std::initializer_list<const char*> texts, const char* end = "\n") {
    std::string out;
    for (const char* t : texts) out += std::string("@PJL COMMENT TZJOBINFO ") + t + end;
    return out;
}

void fillPrintJob(JobInfoWriter* w) {
    JobInfo_SetPdl(w, 3, "2.1");
    JobInfo_SetJobType(w, 0);
    JobInfo_SetStoredJobType(w, 0);
    JobInfo_SetJobCopies(w, 2);
    JobInfo_SetPageCopies(w, 1);
    JobInfo_SetDuplexType(w, 1);
    JobInfo_SetNup(w, 2);
    JobInfo_SetBooklet(w, 0, 0);
    JobInfo_SetPageOrder(w, 0);
    JobInfo_SetTonerSave(w, 1);
    JobInfo_SetLogicalPages(w, 4);
    JobInfo_SetEstimatedSheets(w, 2);
    const struct {
        const char* size;
        INT32 mode, colors, tray, duplex;
    } pages[] = {{"A4", 1, 3, 1, 1}, {"A4", 2, 0, 1, 1}, {"LETTER", 3, 0, 2, 0}};
    for (const auto& p : pages) {
        ASSERT_TRUE(JobInfo_AddPage(w));
        JobInfo_SetPageSize(w, p.size);
        JobInfo_SetPageMode(w, p.mode);
        JobInfo_SetPageColors(w, p.colors);
        JobInfo_SetPageInTray(w, p.tray);
        JobInfo_SetPageDuplex(w, p.duplex);
    }
}

TEST(JobInfo, EmptyWriterWritesThreeLinesAndIsIncomplete) {
    Writer w = newWriter();
    WORD status = 0;
    EXPECT_EQ(drain(w.get(), &status), lines({"VERSION=1.1.0", "BEGIN", "END"}));
    EXPECT_EQ(status & kJobInfoIncomplete, kJobInfoIncomplete);
}

TEST(JobInfo, WholePrintJob) {
    Writer w = newWriter();
    fillPrintJob(w.get());
    EXPECT_EQ(JobInfo_CurrentPage(w.get()), 3u);
    WORD status = 0xFFFF;
    const std::string expected =
        lines({"VERSION=1.1.0", "BEGIN", "PDLTYPE=PDL[PCLXL]:VERSION[2.1]", "JOBTYPE=PRINT", "STOREDJOBTYPE=IMMEDIATE",
               "JOBCOPIES=2", "PAGECOPIES=1", "DUPLEXTYPE=DUPLEX", "NUP=2", "BOOKLETTYPE=TYPE[NOBOOKLET]",
               "PAGEORDER=1TON", "TONERSAVE=ON", "PHYSICALPAGES=2", "LOGICALPAGES=4", "ESTIMATEDSHEETS=2",
               "PAGEINFOBEGIN", "PAGEINFO=SIZE[A4]:MODE[COLOR]:COLORS[3]:INTRAY[1]:DUPLEX[DUPLEX]",
               "PAGEINFO=SIZE[A4]:MODE[MONOCHROME]:INTRAY[1]:DUPLEX[DUPLEX]",
               "PAGEINFO=SIZE[LETTER]:MODE[EMPTY]:INTRAY[2]:DUPLEX[SIMPLEX]", "PAGEINFOEND", "END"});
    EXPECT_EQ(drain(w.get(), &status), expected);
    EXPECT_EQ(status, 0);
    // A later call writes the same block again.
    EXPECT_EQ(drain(w.get()), expected);

    // CR LF makes every line one byte longer.
    JobInfo_SetLineEnd(w.get(), 1);
    std::string crlf = drain(w.get());
    EXPECT_EQ(crlf.size(), expected.size() + 21);
    EXPECT_EQ(crlf.substr(0, 39), "@PJL COMMENT TZJOBINFO VERSION=1.1.0\r\n@");
}

TEST(JobInfo, OutOfRangeValuesLeaveEmptyLines) {
    Writer w = newWriter();
    JobInfo_SetBooklet(w.get(), 2, 0);  // auto-divide without a threshold
    JobInfo_SetJobCopies(w.get(), 0);
    JobInfo_SetDuplexType(w.get(), 7);
    JobInfo_SetPoster(w.get(), 4);
    EXPECT_EQ(drain(w.get()), lines({"VERSION=1.1.0", "BEGIN", "", "", "POSTER=4", "", "END"}));
    JobInfo_SetBooklet(w.get(), 3, 16);
    EXPECT_NE(drain(w.get()).find("BOOKLETTYPE=TYPE[MANUALDIVIDE]:THRESHOLD[16]\n"), std::string::npos);
}

TEST(JobInfo, PagesWithoutSizeMakeTheBlockIncomplete) {
    Writer w = newWriter();
    fillPrintJob(w.get());
    ASSERT_TRUE(JobInfo_AddPage(w.get()));
    JobInfo_SetPageMode(w.get(), 1);
    JobInfo_SetPageColors(w.get(), -1);
    WORD status = 0;
    std::string block = drain(w.get(), &status);
    EXPECT_NE(block.find("PAGEINFO=MODE[COLOR]::INTRAY[0]:DUPLEX[SIMPLEX]\n"), std::string::npos);
    EXPECT_NE(block.find("PHYSICALPAGES=3\n"), std::string::npos);
    EXPECT_EQ(status & kJobInfoIncomplete, kJobInfoIncomplete);

    Writer fax = newWriter();
    JobInfo_SetPdl(fax.get(), 3, "2.1");
    JobInfo_SetJobType(fax.get(), 1);  // fax jobs need no copies
    ASSERT_TRUE(JobInfo_AddPage(fax.get()));
    JobInfo_SetPageSize(fax.get(), "A4");
    drain(fax.get(), &status);
    EXPECT_EQ(status, 0);
}

// Draining through buffers that hold one line (or a few bytes more) equals one large write.
TEST(JobInfo, DrainingInPiecesEqualsOneWrite) {
    Writer w = newWriter();
    fillPrintJob(w.get());
    const std::string whole = drain(w.get());
    // Each call given exactly the next line's length.
    std::string exact;
    for (size_t at = 0; at < whole.size();) {
        const size_t end = whole.find('\n', at) + 1;
        std::vector<char> buffer(end - at);
        int more = -1;
        DWORD n = JobInfo_Write(w.get(), buffer.data(), DWORD(buffer.size()), &more, nullptr);
        ASSERT_EQ(n, end - at);
        EXPECT_EQ(more, end == whole.size() ? 0 : 1);
        exact.append(buffer.data(), n);
        at = end;
    }
    EXPECT_EQ(exact, whole);
    for (DWORD capacity : {88u, 101u, 150u, 400u}) {
        std::string pieces;
        std::vector<char> buffer(capacity);
        int more = 1, calls = 0;
        while (more && calls++ < 100) {
            DWORD n = JobInfo_Write(w.get(), buffer.data(), capacity, &more, nullptr);
            ASSERT_GT(n, 0u) << capacity;
            pieces.append(buffer.data(), n);
        }
        EXPECT_EQ(pieces, whole) << capacity;
    }
    int more = 0;
    char tiny[10];
    EXPECT_EQ(JobInfo_Write(w.get(), tiny, sizeof tiny, &more, nullptr), 0u);
    EXPECT_EQ(more, 1);
}

TEST(JobInfo, PageListGrowsAcrossChunks) {
    Writer w = newWriter(1, 2000);  // one record, then the last chunk grows and new chunks follow
    fillPrintJob(w.get());
    const DWORD pages = 3 + 3400;
    for (DWORD i = 4; i <= pages; ++i) {
        ASSERT_TRUE(JobInfo_AddPage(w.get()));
        JobInfo_SetPageInTray(w.get(), INT32(i));
    }
    EXPECT_EQ(JobInfo_CurrentPage(w.get()), pages);
    EXPECT_EQ(w->pages->count, pages);
    for (DWORD i = 0; i < w->pages->chunkCount; ++i) EXPECT_LE(w->pages->chunks[i].capacity, kPageChunkRecords);
    EXPECT_STREQ(PageRecordList_At(w->pages, 1)->size, "A4");
    EXPECT_EQ(PageRecordList_At(w->pages, 3)->inTray, 2);
    for (DWORD i : {4u, 1600u, 1601u, 2001u, 3201u, pages}) EXPECT_EQ(PageRecordList_At(w->pages, i)->inTray, INT32(i));
    EXPECT_EQ(PageRecordList_At(w->pages, pages + 1), nullptr);

    Writer fixed = newWriter(1, 0);
    EXPECT_TRUE(JobInfo_AddPage(fixed.get()));
    JobInfo_SetPageSize(fixed.get(), "A4");
    EXPECT_FALSE(JobInfo_AddPage(fixed.get()));  // cannot grow: the setters keep the last record
    JobInfo_SetPageSize(fixed.get(), "A5");
    EXPECT_EQ(JobInfo_CurrentPage(fixed.get()), 1u);
    EXPECT_STREQ(PageRecordList_At(fixed->pages, 1)->size, "A5");
}

}  // namespace
