// The cover sheet's copy writers on a PDEV of the M714e's description: the document name's
// record, a prepared file in pieces, and one destination's cover data block, each written whole
// or not at all.
#include "stream_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cover_data.h"
#include "cover_file.h"
#include "devmode_upgrade.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvpdev.h"
#include "drvservices.h"
#include "fax_job.h"
#include "module_fixture.h"
#include "render_fixture.h"
#include "spool_writer.h"
#include "test_files.h"

namespace {

inline constexpr WORD kDocumentPath = 1830;

class StreamCopy : public rendertest::Module {
protected:
    void SetUp() override {
        Module::SetUp();
        if (HasFatalFailure()) return;
        pdev.signature = pdev.signatureEnd = kPdevSignature;
        pdev.printer = printer;
        pdev.devmode = spooled.dm;
        pdev.ddd = description;
        pdev.dddMain = description->main;
        pdev.dddSecondary = description->secondary;
        pdev.printerData = &printerData;
        ASSERT_EQ(PrinterData_GetUpgraded(printer, &printerData, description), 1);
        pdev.resolutionX = pdev.resolutionY = 600;
        pdev.jobFlags = kJobDocStarted | kJobBegun;
        ASSERT_EQ(Pdev_CreateSpoolWriter(&pdev), 0);
        SpoolWriter_SetSink(pdev.spoolWriter, sink.sink());
        ASSERT_EQ(Pdev_OpenOutput(&pdev, rendertest::kFakePrinter), 0);
    }
    void TearDown() override {
        if (pdev.spoolWriter) Pdev_DestroySpoolWriter(&pdev);
        Module::TearDown();
    }
    void documentPath(const WCHAR* path) {
        ASSERT_EQ(DrvDmaSetTypedV(&pdev.devmode, pdev.printerData, kDocumentPath, kDmaKindText, path), kDmaOk);
    }
    // Everything written so far, the buffer flushed, and forgotten.
    std::vector<BYTE> take() {
        EXPECT_EQ(SpoolWriter_Flush(pdev.spoolWriter), 0);
        std::vector<BYTE> out;
        out.swap(sink.bytes);
        sink.calls.clear();
        return out;
    }
    DrvPdev pdev{};
    PrinterDataBlock printerData{};
    rendertest::MemorySink sink;
};

// The record of a built cover page holds the document's name as CoverName_BuildData makes it;
// a job without a name writes nothing and succeeds.
TEST_F(StreamCopy, TheNameRecordIsTheDocumentsNameOrNothing) {
    const struct {
        const WCHAR* path;
        const WCHAR* name;  // null: no record
    } cases[] = {
        {u"C:\\Users\\ada\\Quarterly report.docx", u"Quarterly report"},
        {u"\\\\server\\share\\notes.tar.gz", u"notes.tar"},
        {u"", nullptr},
        {u"C:\\only\\folder\\", nullptr},
        {u".profile", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::toUtf8(c.path));
        documentPath(c.path);
        ASSERT_EQ(Stream_WritePreparedBlock(&pdev), 0);
        const std::vector<BYTE> written = take();
        if (!c.name) {
            EXPECT_TRUE(written.empty()) << written.size();
            continue;
        }
        const int size = CoverName_DataSize(&pdev);
        ASSERT_GT(size, 0);
        std::vector<BYTE> expected(static_cast<size_t>(size));
        ASSERT_EQ(CoverName_BuildData(&pdev, expected.data(), size), size);
        EXPECT_EQ(written, expected);
        std::vector<BYTE> byName(static_cast<size_t>(size));
        ASSERT_EQ(CoverName_BuildDataOf(c.name, byName.data(), size), size);
        EXPECT_EQ(written, byName);
        EXPECT_EQ(written[0], 'E');
        EXPECT_EQ(written[1], 'g');
    }
    // Outside a begun job nothing may be written.
    documentPath(u"C:\\report.txt");
    pdev.jobFlags &= ~kJobBegun;
    EXPECT_EQ(Stream_WritePreparedBlock(&pdev), -1);
    EXPECT_TRUE(take().empty());
}

// After a piece could not be written the file is still read to its end, where the reader closes
// it: nothing holds it open afterwards, and no later piece is written.
TEST_F(StreamCopy, AFailedPieceStillReadsTheFileToItsEndAndClosesIt) {
    const std::u16string folder = u"C:\\cover\\", file = u"prepared.prn";
    m714e::test::put(plat::hostPath(folder + file), std::string(40000, 'c'));
    const auto openedAlone = [&] {
        // The reader opens the file unshared: a second opening succeeds only once it is closed.
        HANDLE h = CreateFileW((folder + file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    };
    HANDLE held = CoverFile_OpenIn(folder.c_str(), file.c_str());
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(openedAlone());
    CloseHandle(held);
    for (int failing : {0, 1, 2}) {
        SCOPED_TRACE(failing);
        sink.failCall = failing;
        EXPECT_EQ(Stream_CopyFileFrom(&pdev, CoverFile_OpenIn(folder.c_str(), file.c_str())), -1);
        EXPECT_EQ(sink.calls.size(), size_t(failing + 1));
        EXPECT_TRUE(openedAlone());
        sink = rendertest::MemorySink{};
        SpoolWriter_SetSink(pdev.spoolWriter, sink.sink());
    }
    // Without a begun job the first piece fails the same way.
    pdev.jobFlags &= ~kJobBegun;
    EXPECT_EQ(Stream_CopyFileFrom(&pdev, CoverFile_OpenIn(folder.c_str(), file.c_str())), -1);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_TRUE(openedAlone());
}

// One destination's block is the one Cover_BuildData makes from the job's cover and dial
// settings; a destination whose block cannot be built (a character the cover font lacks) gets
// nothing written.
TEST_F(StreamCopy, TheDrawingBlockIsWrittenWholeOrNotAtAll) {
    auto destination = std::make_unique<FaxDestination>();
    std::memcpy(destination->sender, u"Zoe Lark", sizeof(u"Zoe Lark"));
    ASSERT_EQ(Stream_WriteDrawingBlock(&pdev, destination.get()), 0);
    const std::vector<BYTE> written = take();
    auto settings = std::make_unique<CoverSettings>();
    FaxDialSettings dial{};
    ASSERT_EQ(Fax_ReadCoverSettings(&pdev, settings.get()), 0);
    ASSERT_EQ(Fax_ReadDialSettings(&pdev, &dial), 0);
    const int size = Cover_DataSize(destination.get(), settings.get(), &dial);
    ASSERT_GT(size, 0);
    std::vector<BYTE> expected(static_cast<size_t>(size));
    ASSERT_EQ(Cover_BuildData(destination.get(), settings.get(), &dial, &pdev, expected.data(), size), size);
    EXPECT_EQ(written, expected);
    ASSERT_GE(written.size(), 12u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "ARAK");
    const std::string sender = "Zoe Lark";
    EXPECT_NE(std::search(written.begin(), written.end(), sender.begin(), sender.end()), written.end());

    std::memcpy(destination->sender, u"Zo\u00e9", sizeof(u"Zo\u00e9"));
    EXPECT_EQ(Stream_WriteDrawingBlock(&pdev, destination.get()), -1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(Stream_WriteDrawingBlock(&pdev, nullptr), -1);
    EXPECT_TRUE(take().empty());
}

}  // namespace
