// The page store of held pages: recording and replaying pages with their chunks, the record
// tables and their growth, and the held-page state rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "page_store.h"
#include "render_fixture.h"
#include "win/plat.h"

namespace {

class Store : public rendertest::PdevTest {
protected:
    void SetUp() override {
        PdevTest::SetUp();
        pdev.jobFlags = kJobBegun;
    }
    SpoolWriter* w() { return pdev.spoolWriter; }
    void write(const std::string& s) { ASSERT_EQ(SpoolWriter_Write(w(), DWORD(s.size()), s.data()), int(s.size())); }

    // A page's replay: plain bytes as they are, each chunk as "<kind:data>".
    std::string replay(WORD page) {
        std::string out;
        EXPECT_EQ(PageStore_OpenPage(w(), page), 0);
        for (;;) {
            char buf[1024];
            int n = PageStore_ReadData(w(), sizeof buf, buf);
            EXPECT_GE(n, 0);
            if (n < 0) return out;
            out.append(buf, n);
            if (n == int(sizeof buf)) continue;
            ChunkHeader h{};
            int r = PageStore_NextChunk(w(), &h);
            if (r == 3) return out;
            EXPECT_EQ(r, 0);
            if (r != 0) return out;
            std::string data(h.length, '\0');
            EXPECT_EQ(PageStore_ReadChunk(w(), h.length, data.data()), h.length ? int(h.length) : 0);
            out += "<" + std::to_string(h.kind) + ":" + data + ">";
        }
    }
};

}  // namespace

TEST_F(Store, PagesReplayWithTheirChunksInPlace) {
    ASSERT_EQ(HeldPages_Open(&pdev, 1, 80), 0);
    ASSERT_EQ(HeldPages_BeginPage(&pdev, 1, 2, kHeldChunkBegin | kHeldChunkEnd, 1, 4, 0), 0);
    write("head;");
    ASSERT_EQ(PageStore_AddChunk(w(), kChunkPageBegin, 3, "BGN"), 0);
    ASSERT_EQ(PageStore_AddChunk(w(), kChunkTransform, 4, "MTRX"), 0);  // back to back
    std::string body(3000, 'x');
    write(body);
    ASSERT_EQ(PageStore_AddChunk(w(), kChunkPageEnd, 0, nullptr), 0);
    write("tail");
    ASSERT_EQ(HeldPages_EndPage(&pdev, 1), 0);

    ASSERT_EQ(HeldPages_BeginPage(&pdev, 2, 0, kHeldKeep, 0, 0, 0), 0);
    write("plain page");
    ASSERT_EQ(HeldPages_EndPage(&pdev, 2), 0);
    EXPECT_EQ(pdev.heldPageCount, 2);
    EXPECT_TRUE(sink.bytes.empty());  // nothing of a held page reaches the printer

    EXPECT_EQ(replay(1), "head;<0:BGN><3:MTRX>" + body + "<1:>tail");
    EXPECT_EQ(replay(2), "plain page");
    EXPECT_EQ(replay(1), "head;<0:BGN><3:MTRX>" + body + "<1:>tail");  // as often as asked

    // The file itself: the first chunk links to the second by 8 + its length.
    PageIndexEntry e{};
    ASSERT_EQ(RecordTable_Get(&w()->pageIndex, 0, &e), 0);
    EXPECT_EQ(e.start, 0u);
    EXPECT_EQ(e.firstChunk, 5);
    // A store this small stays in memory: no file on the disk.
    ASSERT_NE(w()->storeFile.memory, nullptr);
    EXPECT_EQ(w()->storeFile.name[0], 0);
    const std::string file(reinterpret_cast<const char*>(w()->storeFile.memory), w()->storeFile.size);
    ChunkHeader first{};
    std::memcpy(&first, file.data() + e.firstChunk, sizeof first);
    EXPECT_EQ(first.kind, kChunkPageBegin);
    EXPECT_EQ(first.next, 8u + 3u);
    ASSERT_EQ(RecordTable_Get(&w()->pageIndex, 1, &e), 0);
    EXPECT_EQ(e.firstChunk, -1);
    EXPECT_EQ(e.end - e.start, 10u);

    // After the store, output goes to the printer again.
    write("after");
    EXPECT_EQ(take(), (std::vector<BYTE>{'a', 'f', 't', 'e', 'r'}));
    ASSERT_EQ(HeldPages_Close(&pdev), 0);
    EXPECT_EQ(w()->storeFile.memory, nullptr);
    EXPECT_EQ(pdev.heldState, 0u);
}

// A page past the store's memory moves into a file of the temporary folder on its way, the
// links already written going with it; it replays the same, and the file goes with the store.
TEST_F(Store, ALargePageMovesIntoItsFileAndReplaysTheSame) {
    ASSERT_EQ(HeldPages_Open(&pdev, 1, 1), 0);
    ASSERT_EQ(HeldPages_BeginPage(&pdev, 1, 2, kHeldChunkBegin | kHeldChunkEnd, 1, 4, 0), 0);
    write("head;");
    ASSERT_EQ(PageStore_AddChunk(w(), kChunkPageBegin, 3, "BGN"), 0);
    write("small");
    EXPECT_EQ(w()->storeFile.name[0], 0);
    std::string big(kStoreInMemory, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 23);
    write(big);
    ASSERT_EQ(PageStore_AddChunk(w(), kChunkPageEnd, 0, nullptr), 0);  // links from the first chunk
    write("tail");
    ASSERT_EQ(HeldPages_EndPage(&pdev, 1), 0);
    EXPECT_EQ(w()->storeFile.memory, nullptr);
    const std::u16string name = w()->storeFile.name;
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::filesystem::exists(plat::hostPath(name)));
    EXPECT_EQ(replay(1), "head;<0:BGN>small" + big + "<1:>tail");
    ASSERT_EQ(HeldPages_Close(&pdev), 0);
    EXPECT_FALSE(std::filesystem::exists(plat::hostPath(name)));
}

TEST_F(Store, RecordsKeepTheCensusColourModeAndSetup) {
    ASSERT_EQ(HeldPages_Open(&pdev, 5, 1), 0);
    ASSERT_EQ(HeldPages_BeginPage(&pdev, 5, 3, kHeldKeep, 1, 2, 1), 0);
    ASSERT_EQ(Census_Add(&pdev.census, 0xFF0000), 0);
    ASSERT_EQ(HeldPages_EndPage(&pdev, 5), 0);
    BYTE setup[32];
    for (int i = 0; i < 32; ++i) setup[i] = BYTE(i);
    ASSERT_EQ(HeldPages_SetPageSetup(&pdev, setup, 1, 5), 0);
    HeldPageRecord r{};
    ASSERT_EQ(PageStore_GetRecord(w(), 5, sizeof r, &r), 0);
    EXPECT_EQ(r.colourMode, 3u);
    EXPECT_EQ(r.census.count, 1);
    EXPECT_EQ(r.census.colours[0], 0xFF0000u);
    EXPECT_EQ(r.setupValue, 1u);
    BYTE back[32] = {};
    DWORD value = 0;
    ASSERT_EQ(HeldPages_GetPageSetup(&pdev, back, &value, 5), 0);
    EXPECT_EQ(std::memcmp(back, setup, 32), 0);
    EXPECT_EQ(PageStore_GetRecord(w(), 4, sizeof r, &r), -1);    // before the first page
    EXPECT_EQ(PageStore_GetRecord(w(), 5, 100, &r), -1);         // wrong record size
    EXPECT_EQ(PageStore_OpenPage(w(), 6), -1);                   // not recorded
}

TEST_F(Store, TablesGrowByTheirStep) {
    ASSERT_EQ(HeldPages_Open(&pdev, 1, 80), 0);
    for (WORD page = 1; page <= 81; ++page) {
        ASSERT_EQ(HeldPages_BeginPage(&pdev, page, 0, kHeldKeep, 0, 0, 0), 0);
        write("p" + std::to_string(page));
        ASSERT_EQ(HeldPages_EndPage(&pdev, page), 0);
    }
    EXPECT_EQ(RecordTable_Capacity(&w()->pageTable), 160);
    EXPECT_EQ(RecordTable_Capacity(&w()->pageIndex), 160);
    EXPECT_EQ(replay(81), "p81");
    EXPECT_EQ(replay(1), "p1");

    RecordTable t{};
    EXPECT_EQ(RecordTable_Alloc(&t, 0, 4), -1);
    ASSERT_EQ(RecordTable_Alloc(&t, 4, 3), 0);
    const DWORD v = 0xAABBCCDD;
    ASSERT_EQ(RecordTable_Put(&t, 2, &v), 0);
    ASSERT_EQ(RecordTable_Grow(&t), 0);
    DWORD got = 0;
    ASSERT_EQ(RecordTable_Get(&t, 2, &got), 0);
    EXPECT_EQ(got, v);
    EXPECT_EQ(RecordTable_Capacity(&t), 6);
    EXPECT_EQ(RecordTable_Zero(&t, 6, 0), -1);
    RecordTable_Free(&t);
    EXPECT_EQ(RecordTable_Capacity(&t), 0);
}

TEST_F(Store, StateRulesRefuseWithoutChangingAnything) {
    EXPECT_EQ(HeldPages_BeginPage(&pdev, 1, 0, kHeldKeep, 0, 0, 0), -1);  // no store
    pdev.jobFlags = 0;
    EXPECT_EQ(HeldPages_Open(&pdev, 1, 1), -1);  // no job
    pdev.jobFlags = kJobBegun;
    ASSERT_EQ(HeldPages_Open(&pdev, 1, 1), 0);
    EXPECT_EQ(HeldPages_Open(&pdev, 1, 1), -1);
    for (DWORD selectors : {0u, 0x1u | kHeldKeep, 0x40u | kHeldKeep, kHeldOwnPage}) {
        EXPECT_EQ(HeldPages_BeginPage(&pdev, 1, 0, selectors, 0, 0, 0), -1) << selectors;
        EXPECT_EQ(pdev.heldState, kHeldOpen);
    }
    EXPECT_EQ(HeldPages_BeginPage(&pdev, 2, 0, kHeldKeep, 0, 0, 0), -1);  // out of order
    EXPECT_EQ(pdev.heldState, kHeldOpen);
    EXPECT_EQ(HeldPages_EndPage(&pdev, 1), -1);  // nothing recorded
    EXPECT_EQ(HeldPages_EndPageIfOpen(&pdev, 1), 0);
    ASSERT_EQ(HeldPages_BeginPage(&pdev, 1, 0, kHeldKeep, 0, 0, 0), 0);
    EXPECT_EQ(HeldPages_Close(&pdev), -1);  // recording
    EXPECT_TRUE(PageStore_IsOpen(w()));
    EXPECT_EQ(PageStore_AddChunk(w(), kChunkTransform, 0x10000, std::string(0x10000, 'a').data()), -1);
    ASSERT_EQ(HeldPages_EndPageIfOpen(&pdev, 1), 0);
    EXPECT_EQ(PageStore_BeginPage(w(), 1), -1);  // recorded already
    ASSERT_EQ(HeldPages_Close(&pdev), 0);
    EXPECT_EQ(HeldPages_Close(&pdev), 0);
}

TEST_F(Store, AWriterDestroyedWithAnOpenStoreLeavesNoFile) {
    ASSERT_EQ(HeldPages_Open(&pdev, 1, 1), 0);
    ASSERT_EQ(HeldPages_BeginPage(&pdev, 1, 0, kHeldKeep, 0, 0, 0), 0);
    write("abandoned");
    write(std::string(kStoreInMemory, 'x'));  // past the memory: into the file
    std::u16string name = w()->storeFile.name;
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(std::filesystem::exists(plat::hostPath(name)));
    ASSERT_EQ(Pdev_DestroySpoolWriter(&pdev), 0);
    EXPECT_FALSE(std::filesystem::exists(plat::hostPath(name)));
    ASSERT_EQ(Pdev_CreateSpoolWriter(&pdev), 0);  // for the fixture's teardown
}

TEST(ChunkCursor, ReadingChecksItsPlace) {
    TempFile f;
    TempFile_Init(&f, 0, nullptr);
    ASSERT_EQ(TempFile_Create(&f), 0);
    ChunkCursor c;
    Cursor_Init(&c);
    EXPECT_EQ(Cursor_AddChunk(&c, &f, 0, 0, nullptr), -1);  // not writing
    ASSERT_EQ(Cursor_BeginWrite(&c, &f), 0);
    EXPECT_EQ(Cursor_BeginWrite(&c, &f), -1);
    ASSERT_EQ(TempFile_Write(&f, "abc", 3), 3);
    EXPECT_EQ(Cursor_AddChunk(&c, &f, 2, 4, nullptr), -1);
    ASSERT_EQ(Cursor_AddChunk(&c, &f, 2, 2, "zz"), 0);
    EXPECT_EQ(Cursor_EndWrite(&c, &f), 3);
    PageIndexEntry e{0, 13, 3};
    ASSERT_EQ(Cursor_BeginRead(&c, &e), 0);
    ChunkHeader h{};
    EXPECT_EQ(Cursor_ReadHeader(&c, &f, &h), -1);  // plain bytes come first
    char buf[8];
    EXPECT_EQ(Cursor_ReadData(&c, &f, 8, buf), 3);
    EXPECT_EQ(Cursor_ReadData(&c, &f, 8, buf), 0);
    ASSERT_EQ(Cursor_ReadHeader(&c, &f, &h), 0);
    EXPECT_EQ(h.kind, 2);
    EXPECT_EQ(Cursor_ReadBytes(&c, &f, 3, buf), -1);  // past the chunk
    EXPECT_EQ(Cursor_ReadBytes(&c, &f, 2, buf), 2);
    EXPECT_EQ(Cursor_ReadHeader(&c, &f, &h), 3);
    EXPECT_EQ(Cursor_EndRead(&c), 0);
    EXPECT_EQ(Cursor_EndRead(&c), -1);

    // A damaged link that points outside the page is refused.
    const DWORD bad = 1000;
    ASSERT_EQ(TempFile_Seek(&f, 3 + 4), 7);
    ASSERT_EQ(TempFile_Write(&f, &bad, 4), 4);
    ASSERT_EQ(Cursor_BeginRead(&c, &e), 0);
    EXPECT_EQ(Cursor_ReadData(&c, &f, 8, buf), 3);
    EXPECT_EQ(Cursor_ReadHeader(&c, &f, &h), -1);
    (void)TempFile_Delete(&f);  // cleanup
}
