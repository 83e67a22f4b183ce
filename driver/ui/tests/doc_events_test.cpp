// drvui's document events over the renderer: the printer as the install lays it out, its DCs
// made by the engine (which loads drvrender and drvui for them), and the escapes drvui sends
// read from the engine's tap; the renderer's answers are canned where a case needs an overlay
// due or an escape refused.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddiui.h>
#include <winspool.h>
#include <prsht.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drvdevmode.h"
#include "ddd_access.h"
#include "devmode_convert.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "eng_testing.h"
#include "m714e_install.h"
#include "module_paths.h"
#include "private_escapes.h"
#include "test_command.h"
#include "test_files.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "devmode_upgrade.h"
#include "printer_store.h"
#include "stored_job.h"
#include "win/plat.h"
#include "wtext.h"
#include <winuser.h>

namespace {

constexpr const char16_t* kVersionFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
constexpr WORD kFidPaperSize = 8, kFidResolution = 20, kFidResolutionY = 21, kFidStampText = 299;
constexpr WORD kFidJobWrapper = 1333, kFidStampFont = 304, kFidInfoFont = 357;

using EventFn = int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID);

std::vector<int> codes(const engtest::EscapeTap& tap) {
    std::vector<int> out;
    for (const auto& c : tap.calls) out.push_back(c.code);
    return out;
}

const engtest::EscapeCall* find(const engtest::EscapeTap& tap, int code, size_t nth = 0) {
    for (const auto& c : tap.calls)
        if (c.code == code && nth-- == 0) return &c;
    return nullptr;
}

// The printer settings block the renderer was given, or null when none was sent.
std::unique_ptr<PrinterDataBlock> sentSettings(const engtest::EscapeTap& tap) {
    const auto* sent = find(tap, kEscWritePrinterData);
    if (!sent || sent->in.size() != sizeof(PrinterDataBlock)) return nullptr;
    auto block = std::make_unique<PrinterDataBlock>();
    std::memcpy(block.get(), sent->in.data(), sizeof(PrinterDataBlock));
    return block;
}

// A setting of such a block: its number, and a text setting's text.
UINT64 blockValue(PrinterDataBlock* block, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    EXPECT_EQ(DrvDmaGetValue(id, nullptr, block, &kind, &size, &v), kDmaOk) << id;
    return v;
}
WString blockText(PrinterDataBlock* block, WORD id) {
    const auto* t = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(blockValue(block, id)));
    return WString(t ? t : WTEXT(""));
}

// A setting set at its own kind and width.
bool setNumber(DrvDevmode* devmode, WORD id, UINT64 value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    return DrvDmaGetValue(id, devmode, nullptr, &kind, &size, &old) == kDmaOk &&
           DrvDmaSetValue(id, devmode, nullptr, kind, size, &value) == kDmaOk;
}

class DocEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // The machine's one TrueType font, for the overlays' text.
        const std::filesystem::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
        std::filesystem::create_directories(fonts);
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(m714e::hosts::stageDescription());
        ASSERT_TRUE(m714e::hosts::stageDriverModules());
        ASSERT_TRUE(m714e::hosts::addDriver());
        printer = m714e::hosts::addPrinter(m714e::hosts::kPrinterName, u"test", true);
        ASSERT_NE(printer, nullptr);
        module = LoadLibraryW((std::u16string(kVersionFolder) + u"drvui.dll").c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
        event = reinterpret_cast<EventFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDocumentEvent")));
        ASSERT_NE(event, nullptr);
        Module_InitPaths(module, nullptr);
        ASSERT_EQ(DmaLib_Load(module), 1);
        storeDefault({});
    }
    void TearDown() override {
        engtest::tapEscapes(nullptr);
        if (dc) DeleteDC(dc);
        if (module) FreeLibrary(module);
        DmaLib_Release();
        if (printer) ClosePrinter(printer);
    }
    // A DC as an application makes it: with the device mode DocumentPropertiesW gave it.
    // The printer's default device mode as the user leaves it in the preferences: 600 dpi, jobs
    // wrapped in their header, and the given settings (texts given as text).
    struct Setting {
        WORD id;
        UINT64 number;
        const char16_t* text = nullptr;
    };
    void storeDefault(const std::vector<Setting>& settings) {
        DddHandle* description = Ddd_Open(printer);
        ASSERT_NE(description, nullptr);
        int ok = 0;
        WORD sizeWord = 0;
        auto dm = std::make_unique<DrvDevmode>();
        PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, dm.get(), &sizeWord, &ok);
        (void)Ddd_Close(description);
        ASSERT_TRUE(info && ok);
        auto* stored = reinterpret_cast<DrvDevmode*>(info->pDevMode);
        std::vector<Setting> all{{kFidResolution, 600}, {kFidResolutionY, 600}, {kFidJobWrapper, 1}};
        all.insert(all.end(), settings.begin(), settings.end());
        for (const Setting& s : all) {
            if (s.text) {
                const char16_t* text = s.text;
                EXPECT_EQ(DrvDmaSetValue(s.id, stored, nullptr, kDmaKindText,
                                         INT32(std::char_traits<char16_t>::length(text) * 2 + 2), &text),
                          kDmaOk)
                    << s.id;
            } else {
                EXPECT_TRUE(setNumber(stored, s.id, s.number)) << s.id;
            }
        }
        EXPECT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info), 0));
        Mem_Free(info);
    }
    HDC open() {
        const LONG size = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(m714e::hosts::kPrinterName), nullptr,
                                              nullptr, 0);
        EXPECT_GT(size, 0);
        application.assign(size_t(size > 0 ? size : 0), 0);
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(m714e::hosts::kPrinterName),
                                      reinterpret_cast<DEVMODEW*>(application.data()), nullptr, DM_OUT_BUFFER),
                  IDOK);
        HDC made = CreateDCW(nullptr, m714e::hosts::kPrinterName, nullptr,
                             reinterpret_cast<const DEVMODEW*>(application.data()));
        EXPECT_NE(made, nullptr) << GetLastError();
        return made;
    }
    // The job device mode drvui gives for the printer's defaults (freed with CREATEDCPOST).
    DEVMODEW* jobMode(HANDLE forPrinter) {
        DOCEVENT_CREATEDCPRE pre{nullptr, const_cast<LPWSTR>(m714e::hosts::kPrinterName), nullptr, FALSE};
        DEVMODEW* out = nullptr;
        EXPECT_EQ(event(forPrinter, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof out, &out), 1);
        return out;
    }
    void release(HANDLE forPrinter, DEVMODEW* mode) {
        EXPECT_EQ(event(forPrinter, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof mode, &mode, 0, nullptr), 1);
        EXPECT_EQ(mode, nullptr);
        EXPECT_EQ(event(forPrinter, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr), 1);
    }
    HANDLE printer = nullptr;
    HMODULE module = nullptr;
    EventFn event = nullptr;
    HDC dc = nullptr;
    std::vector<BYTE> application;
    engtest::EscapeTap tap;
};

TEST_F(DocEvents, CreateDcGivesTheSpooledJobMode) {
    DEVMODEW* mode = jobMode(printer);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(DWORD(mode->dmSize) + mode->dmDriverExtra, kDrvSpooledSize);
    EXPECT_EQ(kDrvSpooledSize, 5456u);
    // A mode that is already a spooled one is the spooler's to keep: nothing new is given.
    DOCEVENT_CREATEDCPRE again{nullptr, const_cast<LPWSTR>(m714e::hosts::kPrinterName), mode, FALSE};
    DEVMODEW* out = nullptr;
    EXPECT_EQ(event(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof again, &again, sizeof out, &out), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(event(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr), 1);
    release(printer, mode);
    // No printer handle, and events it does not handle.
    EXPECT_EQ(event(nullptr, nullptr, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(event(printer, nullptr, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(event(printer, nullptr, DOCUMENTEVENT_ESCAPE, 0, nullptr, 0, nullptr), 0);
}

TEST_F(DocEvents, ADocumentSendsItsEscapesInTheirOrder) {
    dc = open();
    ASSERT_NE(dc, nullptr);
    engtest::tapEscapes(&tap);
    DOCINFOW doc{sizeof(DOCINFOW), u"Quarterly report", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    const std::vector<int> started = codes(tap);
    tap.calls.clear();
    ASSERT_GT(StartPage(dc), 0);
    const std::vector<int> pageStart = codes(tap);
    const std::vector<BYTE> pageRecord = find(tap, kEscPageRecord)->in;
    tap.calls.clear();
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(codes(tap), (std::vector<int>{kEscOverlayQuery}));
    tap.calls.clear();
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(codes(tap), (std::vector<int>{kEscOverlayQuery}));
    ::testing::Message all;
    for (int c : started) all << std::hex << c << " ";
    // Before the start: the mark, the modes, the renderer's record, its block size, the fax flag,
    // the adjusted mode; after it: the job-active query and the blocks between their brackets.
    const std::vector<int> expected{kEscUiStarted, kEscReadDevmode, kEscReadExtState, kEscReadBlock, kEscFaxFlag,
                                    kEscWriteDevmode, kEscJobActive, kEscReadDevmode, kEscFaxFlag, kEscBlockBracket,
                                    kEscPaperRegion, kEscDocumentName, kEscWriteDevmode, kEscWritePrinterData,
                                    kEscWriteJobData, kEscWriteExtState, kEscCopyRecords, kEscDocRecord,
                                    kEscBlockBracket};
    EXPECT_EQ(started, expected) << all;
    EXPECT_EQ(pageStart, (std::vector<int>{kEscReadDevmode, kEscPageRecord}));
    ASSERT_EQ(pageRecord.size(), kPageRecordSize);
    // The printer's paper is a form of the spooler's: its number, and margins of it.
    WORD form = 0;
    std::memcpy(&form, pageRecord.data(), 2);
    EXPECT_NE(form, 256);
}

// What went with the job blocks, read from the tap of a started document.
class DocBlocks : public DocEvents {
protected:
    void start(std::vector<int> failing = {}) {
        dc = open();
        ASSERT_NE(dc, nullptr);
        tap.failing = std::move(failing);
        engtest::tapEscapes(&tap);
        DOCINFOW doc{sizeof(DOCINFOW), u"Quarterly report", nullptr, nullptr, 0};
        started = StartDocW(dc, &doc);
    }
    int started = 0;
};

TEST_F(DocBlocks, RecordsOfTheirSizes) {
    start();
    ASSERT_GT(started, 0);
    const auto* name = find(tap, kEscDocumentName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->in.size(), 522u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name->in.data())), u"Quarterly report");
    const auto* record = find(tap, kEscDocRecord);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->in.size(), kDocRecordSize);
    // Computer, document, user and printer names at their places.
    auto text = [&](size_t at) { return std::u16string(reinterpret_cast<const char16_t*>(record->in.data() + at)); };
    EXPECT_EQ(text(522), u"Quarterly report");
    EXPECT_EQ(text(1558), m714e::hosts::kPrinterName);
    EXPECT_FALSE(text(0).empty());
    EXPECT_FALSE(text(1044).empty());
    const auto* copies = find(tap, kEscCopyRecords);
    ASSERT_NE(copies, nullptr);
    DWORD head[4] = {};
    ASSERT_GE(copies->in.size(), sizeof head);
    std::memcpy(head, copies->in.data(), sizeof head);
    EXPECT_EQ(head[0], 1u);
    EXPECT_EQ(head[2], 16u);
    EXPECT_EQ(head[3], 16 + head[0] * head[1]);
    EXPECT_EQ(copies->in.size(), (head[1] + 4) * head[0] + 16);
    // The copy's job-attribute text is the job header the renderer writes.
    DWORD length = 0;
    std::memcpy(&length, copies->in.data() + 16, 4);
    ASSERT_GT(length, 0u);
    ASSERT_LE(length + 4, head[1]);
    const std::string header(reinterpret_cast<const char*>(copies->in.data() + 20), length);
    EXPECT_NE(header.find("@PJL"), std::string::npos) << header;
    const auto* open = find(tap, kEscBlockBracket, 0);
    const auto* close = find(tap, kEscBlockBracket, 1);
    ASSERT_TRUE(open && close);
    EXPECT_EQ(open->in, (std::vector<BYTE>{0, 0}));
    EXPECT_EQ(close->in, (std::vector<BYTE>{1, 0}));
    EXPECT_EQ(find(tap, kEscSharedWarning), nullptr);
    EXPECT_EQ(find(tap, kEscFaxData), nullptr);
}

TEST_F(DocBlocks, ARefusedBlockFailsTheDocumentButTheRestStillGo) {
    start({kEscDocumentName});
    EXPECT_LE(started, 0);
    const std::vector<int> sent = codes(tap);
    const auto at = std::find(sent.begin(), sent.end(), int(kEscDocumentName));
    ASSERT_NE(at, sent.end());
    EXPECT_EQ(find(tap, kEscDocumentName)->answer, -1);
    EXPECT_EQ(std::vector<int>(at + 1, sent.end()),
              (std::vector<int>{kEscWriteDevmode, kEscWritePrinterData, kEscWriteJobData, kEscWriteExtState,
                                kEscCopyRecords, kEscDocRecord, kEscBlockBracket}));
    EXPECT_EQ(find(tap, kEscBlockBracket, 1)->in, (std::vector<BYTE>{1, 0}));
}

TEST_F(DocEvents, WithoutADcOrADocumentNothingIsSent) {
    dc = open();
    ASSERT_NE(dc, nullptr);
    engtest::tapEscapes(&tap);
    // A reset before any document: the blocks wait for the document.
    ASSERT_NE(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(application.data())), nullptr) << GetLastError();
    EXPECT_TRUE(tap.calls.empty());
    DEVMODEW* mode = jobMode(printer);
    EXPECT_EQ(event(printer, nullptr, DOCUMENTEVENT_STARTDOCPOST, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(event(printer, nullptr, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(event(printer, nullptr, DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr), -1);
    EXPECT_TRUE(tap.calls.empty());
    release(printer, mode);
}

// A page's record is worked out once for the job's paper: the later pages of the job send the
// same record without reading the printer's description again (here gone after the first
// page).
TEST_F(DocEvents, ThePageRecordIsWorkedOutOnceAJob) {
    dc = open();
    ASSERT_NE(dc, nullptr);
    engtest::tapEscapes(&tap);
    DOCINFOW doc{sizeof(DOCINFOW), u"Three pages", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    std::vector<std::vector<BYTE>> records;
    const std::filesystem::path description =
        plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\M714E.DDD");
    const std::filesystem::path aside = description.string() + ".aside";
    for (int page = 0; page < 3; ++page) {
        tap.calls.clear();
        ASSERT_GT(StartPage(dc), 0);
        records.push_back(find(tap, kEscPageRecord)->in);
        ASSERT_GT(EndPage(dc), 0);
        if (page == 0) std::filesystem::rename(description, aside);
    }
    ASSERT_GT(EndDoc(dc), 0);
    WORD form = 0;
    std::memcpy(&form, records[0].data(), 2);
    EXPECT_NE(form, 256) << "a form of the spooler's";
    EXPECT_EQ(records[1], records[0]);
    EXPECT_EQ(records[2], records[0]);
    std::filesystem::rename(aside, description);
}

TEST_F(DocEvents, AFormlessPaperGetsTheDefaultPageRecord) {
    dc = open();
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Custom", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    // The renderer's mode says a paper size no spooler form has.
    std::vector<BYTE> mode(kDrvWorkingSize);
    ASSERT_GT(ExtEscape(dc, kEscReadDevmode, 0, nullptr, int(mode.size()), reinterpret_cast<LPSTR>(mode.data())), 0);
    ASSERT_TRUE(setNumber(reinterpret_cast<DrvDevmode*>(mode.data()), kFidPaperSize, 256));
    tap.canned = {{kEscReadDevmode, 1, mode}};
    engtest::tapEscapes(&tap);
    ASSERT_GT(StartPage(dc), 0);
    const auto* record = find(tap, kEscPageRecord);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->in, (std::vector<BYTE>{0, 1, 46, 0, 46, 0, 46, 0, 46, 0}));
}

TEST_F(DocEvents, TwoDcsOnOneHandleFindTheLaterFirst) {
    dc = open();
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Earlier", nullptr, nullptr, 0};
    DOCINFOW* given = &doc;
    // The earlier state of the handle starts a document on the DC; the later one does not.
    DEVMODEW* earlier = jobMode(printer);
    ASSERT_EQ(event(printer, dc, DOCUMENTEVENT_STARTDOC, sizeof given, &given, 0, nullptr), 1);
    DEVMODEW* later = jobMode(printer);
    engtest::tapEscapes(&tap);
    DEVMODEW* none = nullptr;
    EXPECT_EQ(event(printer, dc, DOCUMENTEVENT_RESETDCPOST, sizeof none, &none, 0, nullptr), 1);
    EXPECT_TRUE(tap.calls.empty());
    // DELETEDC takes the later; the earlier then sends its blocks.
    EXPECT_EQ(event(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof later, &later, 0, nullptr), 1);
    EXPECT_EQ(event(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr), 1);
    EXPECT_EQ(event(printer, dc, DOCUMENTEVENT_RESETDCPOST, sizeof none, &none, 0, nullptr), 1);
    EXPECT_EQ(find(tap, kEscBlockBracket, 1)->in, (std::vector<BYTE>{1, 0}));
    release(printer, earlier);
    tap.calls.clear();
    EXPECT_EQ(event(printer, dc, DOCUMENTEVENT_RESETDCPOST, sizeof none, &none, 0, nullptr), -1);
    EXPECT_TRUE(tap.calls.empty());
}

TEST_F(DocEvents, ThreadsMakingAndDeletingStatesLoseNone) {
    // A mode already spooled makes a state without building another.
    DEVMODEW* mode = jobMode(printer);
    ASSERT_NE(mode, nullptr);
    constexpr int kThreads = 8, kEach = 50;
    std::vector<int> lost(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Handles no other thread uses, as each DC has its own.
                auto* handle = reinterpret_cast<HANDLE>(UINT_PTR(0x10000 + t * 1000 + i));
                DOCEVENT_CREATEDCPRE pre{nullptr, const_cast<LPWSTR>(m714e::hosts::kPrinterName), mode, FALSE};
                DEVMODEW* out = nullptr;
                DEVMODEW* none = nullptr;
                if (event(handle, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof out, &out) != 1 ||
                    event(handle, nullptr, DOCUMENTEVENT_RESETDCPOST, sizeof none, &none, 0, nullptr) != 1)
                    ++lost[size_t(t)];
                (void)event(handle, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
                if (event(handle, nullptr, DOCUMENTEVENT_RESETDCPOST, sizeof none, &none, 0, nullptr) != -1)
                    ++lost[size_t(t)];
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(lost, std::vector<int>(kThreads, 0));
    release(printer, mode);
}

// The renderer's answers for a document whose end has a stamp and the print information due on
// an extra page.
TEST_F(DocEvents, AtTheEndBothOverlaysGoOnOneExtraPage) {
    dc = open();
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Stamped", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    std::vector<BYTE> mode(kDrvWorkingSize);
    ASSERT_GT(ExtEscape(dc, kEscReadDevmode, 0, nullptr, int(mode.size()), reinterpret_cast<LPSTR>(mode.data())), 0);
    const char16_t* text = u"DRAFT";
    auto* working = reinterpret_cast<DrvDevmode*>(mode.data());
    ASSERT_EQ(DrvDmaSetValue(kFidStampText, working, nullptr, 6, 12, &text), kDmaOk);
    // The faces the user picked for the stamp and the print information.
    for (WORD id : {kFidStampFont, kFidInfoFont}) {
        LOGFONTW font{};
        font.lfHeight = 24;
        std::memcpy(font.lfFaceName, u"DejaVu Sans", 24);
        const LOGFONTW* given = &font;
        ASSERT_EQ(DrvDmaSetValue(id, working, nullptr, kDmaKindFont, sizeof font, &given), kDmaOk) << id;
    }
    std::vector<BYTE> query(kOverlayQuerySize, 0);
    const DWORD due = 1, info = 1;
    const float rects[8] = {100, 100, 4800, 6300, 0, 0, 4900, 6400};
    std::memcpy(query.data(), &due, 4);
    std::memcpy(query.data() + 8, &info, 4);
    std::memcpy(query.data() + 12, rects, sizeof rects);
    std::vector<BYTE> record(kPrintInfoSize, 0);
    const DWORD on = 1;
    std::memcpy(record.data(), &on, 4);
    const WORD positions[6] = {0x0101, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::memcpy(record.data() + 4, positions, sizeof positions);
    std::memcpy(record.data() + 16, u"alice", 12);
    const std::vector<BYTE> yes{1, 0, 0, 0};
    tap.canned = {{kEscOverlayQuery, 1, query}, {kEscReadDevmode, 1, mode}, {kEscStampBracket, 1, yes},
                  {kEscInfoBracket, 1, yes}, {kEscReadJobData, 1, record}};
    engtest::tapEscapes(&tap);
    EXPECT_GT(EndDoc(dc), 0);
    // The page record of the extra page is not asked for: the page is drvui's own.
    // The stamp repeats over the page, one origin for each copy.
    std::vector<int> sent = codes(tap);
    const auto tiles = std::count(sent.begin(), sent.end(), int(kEscOrigin)) - 1;
    EXPECT_GT(tiles, 1);
    sent.erase(std::remove(sent.begin() + 3, sent.begin() + 3 + std::max<long>(tiles, 0), int(kEscOrigin)),
               sent.begin() + 3 + std::max<long>(tiles, 0));
    EXPECT_EQ(sent, (std::vector<int>{kEscOverlayQuery, kEscReadDevmode, kEscStampBracket, kEscStampBracket,
                                      kEscReadJobData, kEscInfoBracket, kEscOrigin, kEscInfoBracket}));
    EXPECT_EQ(find(tap, kEscOverlayQuery)->in, (std::vector<BYTE>{1, 0, 0, 0}));
    // The independent reader finds the document's page and the one extra page.
    char file[64];
    std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05d.SPL", job);
    const auto decoded = m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " '" +
                                                 plat::hostPath(plat::fromUtf8(file)).string() + "'");
    ASSERT_EQ(decoded.status, 0) << decoded.out << decoded.err;
    size_t pages = 0;
    for (size_t at = decoded.out.find("\nEndPage"); at != std::string::npos; at = decoded.out.find("\nEndPage", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u) << decoded.out;
    EXPECT_EQ(find(tap, kEscStampBracket, 0)->in, (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(find(tap, kEscStampBracket, 1)->in, (std::vector<BYTE>{0, 0, 0, 0}));
}

// The texts and records of a document's start, read from what it sends to the renderer.
class JobTime : public DocEvents {
protected:
    // The printer's settings block with these numbers, stored with the printer; settings that
    // are the user's own go with the user's record when `userHeld`.
    void storePrinterSettings(DddHandle* description, const std::vector<std::pair<WORD, UINT64>>& numbers,
                              bool userHeld) {
        auto block = std::make_unique<PrinterDataBlock>();
        ASSERT_EQ(PrinterData_GetUpgraded(printer, block.get(), description), 1);
        for (auto [id, value] : numbers) {
            WORD kind = 0;
            INT32 size = 0;
            UINT64 old = 0;
            ASSERT_EQ(DrvDmaGetValue(id, nullptr, block.get(), &kind, &size, &old), kDmaOk) << id;
            ASSERT_EQ(DrvDmaSetValue(id, nullptr, block.get(), kind, size, &value), kDmaOk) << id;
        }
        ASSERT_EQ(Printer_UpdateSettings(printer, block.get(), description, 1), 1);
        if (userHeld) {
            BYTE record[kUserSettingBytes] = {};
            ASSERT_EQ(UserSetting_FromPrinterData(description, block.get(), record), 1);
            ASSERT_EQ(UserSetting_Save(printer, description, record, 0), 1);
        }
        auto back = std::make_unique<PrinterDataBlock>();
        ASSERT_EQ(PrinterData_GetUpgraded(printer, back.get(), description), 1);
        for (auto [id, value] : numbers) {
            WORD kind = 0;
            INT32 size = 0;
            UINT64 v = 0;
            ASSERT_EQ(DrvDmaGetValue(id, nullptr, back.get(), &kind, &size, &v), kDmaOk);
            if (!userHeld) { ASSERT_EQ(v, value) << id << ": a setting of the printer's"; }
        }
    }
    void TearDown() override {
        unsetenv("M714E_USER");
        unsetenv("M714E_COMPUTERNAME");
        unsetenv("M714E_LOCALE");
        unsetenv("M714E_IE_PROTECTED");
        DocEvents::TearDown();
    }
    // The print-information record of a document started with these settings.
    std::vector<BYTE> printInfo(const std::vector<Setting>& settings) {
        storeDefault(settings);
        dc = open();
        if (!dc) return {};
        engtest::tapEscapes(&tap);
        DOCINFOW doc{sizeof(DOCINFOW), u"Minutes", nullptr, nullptr, 0};
        EXPECT_GT(StartDocW(dc, &doc), 0);
        const auto* record = find(tap, kEscWriteJobData);
        return record ? record->in : std::vector<BYTE>{};
    }
    static std::u16string text(const std::vector<BYTE>& record, size_t at) {
        return std::u16string(reinterpret_cast<const char16_t*>(record.data() + at));
    }
};

constexpr WORD kFidPrintUser = 1296, kFidPrintUserHost = 1297, kFidPrintDate = 1300, kFidPrintTime = 1301;
constexpr WORD kFidJobKind = 334, kFidFaxSheetless = 381;

TEST_F(JobTime, UserAndHostTexts) {
    const struct {
        const char* user;
        const char* computer;
        std::u16string userText, userHost;
    } cases[] = {
        {"alice", "DESK-7", u"alice", u"alice\\DESK-7"},
        // Only full-width spaces: no name.
        {"\xE3\x80\x80\xE3\x80\x80", "DESK-7", u"UnknownUser", u"UnknownUser\\DESK-7"},
        // A computer name that cannot be read, and the whole cut at 31 characters.
        {"bartholomew-the-second", "A-COMPUTER-NAME-TOO-LONG", u"bartholomew-the-second",
         u"bartholomew-the-second\\UnkownHo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        setenv("M714E_USER", c.user, 1);
        setenv("M714E_COMPUTERNAME", c.computer, 1);
        const std::vector<BYTE> record = printInfo({{kFidPrintUser, 1}, {kFidPrintUserHost, 1}});
        ASSERT_EQ(record.size(), kPrintInfoSize);
        EXPECT_EQ(record[0], 1);
        EXPECT_EQ(text(record, 16), c.userText);
        EXPECT_EQ(text(record, 144), c.userHost);
        engtest::tapEscapes(nullptr);
        DeleteDC(dc);
        dc = nullptr;
        tap.calls.clear();
    }
}

TEST_F(JobTime, DatesInTheLocalesOrder) {
    const struct {
        const char* locale;
        int order;  // LOCALE_IDATE
    } cases[] = {{"0409", 0}, {"0809", 1}, {"0411", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("M714E_LOCALE", c.locale, 1);
        const std::vector<BYTE> record = printInfo({{kFidPrintDate, 1}, {kFidPrintTime, 1}});
        ASSERT_EQ(record.size(), kPrintInfoSize);
        SYSTEMTIME now{};
        GetLocalTime(&now);
        char y[8], m[8], d[8], expected[32];
        std::snprintf(y, sizeof y, "%d", now.wYear);
        std::snprintf(m, sizeof m, "%02d", now.wMonth);
        std::snprintf(d, sizeof d, "%02d", now.wDay);
        if (c.order == 0) std::snprintf(expected, sizeof expected, "%s/%s/%s", m, d, y);
        if (c.order == 1) std::snprintf(expected, sizeof expected, "%s/%s/%s", d, m, y);
        if (c.order == 2) std::snprintf(expected, sizeof expected, "%s/%s/%s", y, m, d);
        EXPECT_EQ(plat::toUtf8(text(record, 732)), expected);
        EXPECT_EQ(text(record, 754).size(), 5u);  // hh:mm
        engtest::tapEscapes(nullptr);
        DeleteDC(dc);
        dc = nullptr;
        tap.calls.clear();
    }
}

TEST_F(JobTime, AJobNeedingAUserIdWithoutOneFailsBeforeAnyPage) {
    // The box as the user sees it: drawn, judged by the picture check, then confirmed.
    plat::ui::clearMessageBoxCalls();
    const std::filesystem::path out = plat::hostPath(u"C:\\box_pictures");
    std::filesystem::create_directories(out);
    plat::ui::ScriptedModalSteps steps({[&](HWND box) {
        const std::string image = (out / "user_id.png").string(), manifest = (out / "user_id.json").string();
        EXPECT_TRUE(plat::ui::testing::writePictureManifest(box, image, manifest));
        EXPECT_EQ(m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out,
                  "ok\n");
        EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(box, IDOK)));
    }});
    storeDefault({{kFidJobKind, 1}});
    dc = open();
    ASSERT_NE(dc, nullptr);
    engtest::tapEscapes(&tap);
    DOCINFOW doc{sizeof(DOCINFOW), u"Payroll", nullptr, nullptr, 0};
    EXPECT_LE(StartDocW(dc, &doc), 0);
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    WCHAR expected[512] = {};
    ASSERT_GT(LoadStringW(ResModule_Get(), 9328, expected, 512), 0);
    EXPECT_EQ(shown[0].text, std::u16string(expected));
    EXPECT_TRUE(shown[0].type & MB_SYSTEMMODAL);
    // Nothing of the job went to the renderer: no adjusted device mode, no blocks.
    EXPECT_EQ(find(tap, kEscWriteDevmode), nullptr);
    EXPECT_EQ(find(tap, kEscBlockBracket), nullptr);
}

// A fax job (the renderer's answer canned) without a sheet and without a data file cannot go:
// it fails after the start, before its blocks.
TEST_F(JobTime, AFaxJobWithoutItsDataFails) {
    storeDefault({{kFidJobKind, 5}, {kFidFaxSheetless, 1}});
    dc = open();
    ASSERT_NE(dc, nullptr);
    tap.canned = {{kEscFaxFlag, 1, {1, 0, 0, 0}}};
    engtest::tapEscapes(&tap);
    DOCINFOW doc{sizeof(DOCINFOW), u"Fax", nullptr, nullptr, 0};
    EXPECT_LE(StartDocW(dc, &doc), 0);
    EXPECT_NE(find(tap, kEscJobActive), nullptr);
    EXPECT_EQ(find(tap, kEscBlockBracket), nullptr);
}

// A job that asks for its owner opens dialog 3550 before any page: OK lets it go with what the
// owner typed and keeps the user's settings, Cancel warns and fails it; the other switch of the
// pair decides when 5163 is set.
TEST_F(JobTime, TheJobOwnerDialogLetsTheJobGoOnlyWhenAccepted) {
    constexpr WORD kOwnerDialog = 5203, kSwitchChoice = 5163, kSwitchA = 5164, kSwitchB = 5165;
    constexpr WORD kOwnerNameSetting = 5174, kOwnerPinSetting = 5175;
    constexpr int kOwnerName = 1343, kOwnerPin = 1347, kOwnerOk = 1092, kOwnerCancel = 1091;
    const struct {
        const char* what;
        UINT64 choice, a, b;
        int button;  // 0: no dialog opens
        bool printed, stored;
        bool userHeld;  // the second switch is one of the user's own settings, stored beforehand
        bool protectedBrowser;  // printed from a browser's protected process, whose user keeps nothing
    } cases[] = {
        {"accepted", 0, 1, 0, IDOK, true, true, false, false},
        {"cancelled", 0, 1, 0, IDCANCEL, false, false, false, false},
        {"the second switch off", 1, 1, 0, 0, true, false, false, false},
        {"the second switch on", 1, 0, 1, IDOK, true, true, true, false},
        {"accepted in a protected browser", 0, 1, 0, IDOK, true, false, true, true},
    };
    const std::filesystem::path out = plat::hostPath(u"C:\\owner_pictures");
    std::filesystem::create_directories(out);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DddHandle* description = Ddd_Open(printer);
        ASSERT_NE(description, nullptr);
        (void)UserSetting_Delete(printer, description);
        ASSERT_NO_FATAL_FAILURE(storePrinterSettings(
            description, {{kOwnerDialog, 1}, {kSwitchChoice, c.choice}, {kSwitchA, c.a}, {kSwitchB, c.b}}, c.userHeld));
        dc = open();
        ASSERT_NE(dc, nullptr);
        tap.calls.clear();
        engtest::tapEscapes(&tap);
        int opened = 0;
        plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
            ++opened;
            WCHAR caption[64] = {};
            (void)GetWindowTextW(dialog, caption, 64);
            EXPECT_EQ(std::u16string(caption), u"Job Owner");
            if (opened == 1) {
                const std::string image = (out / "job_owner.png").string(), manifest = (out / "job_owner.json").string();
                EXPECT_TRUE(plat::ui::testing::writePictureManifest(dialog, image, manifest));
                EXPECT_EQ(m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out,
                          "ok\n");
            }
            // The owner types a name and a PIN before OK, which waits for the name.
            if (c.button == IDOK) {
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kOwnerOk)));
                EXPECT_TRUE(plat::ui::testing::type(GetDlgItem(dialog, kOwnerName), WTEXT("Ada")));
                EXPECT_TRUE(plat::ui::testing::type(GetDlgItem(dialog, kOwnerPin), WTEXT("2468")));
            }
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(dialog, c.button == IDCANCEL ? kOwnerCancel : kOwnerOk)));
        }});
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        if (c.protectedBrowser) setenv("M714E_IE_PROTECTED", "1", 1);
        DOCINFOW doc{sizeof(DOCINFOW), u"Owned", nullptr, nullptr, 0};
        const int started = StartDocW(dc, &doc);
        EXPECT_EQ(started > 0, c.printed);
        EXPECT_EQ(opened, c.button ? 1 : 0);
        EXPECT_EQ(find(tap, kEscBlockBracket) != nullptr, c.printed) << "a cancelled job sends no blocks";
        // A cancelled job says so; an accepted one goes with what was typed, the PIN scrambled.
        EXPECT_EQ(plat::ui::messageBoxCalls().size(), c.button == IDCANCEL ? 1u : 0u);
        if (c.button == IDOK && c.printed) {
            auto block = sentSettings(tap);
            ASSERT_NE(block, nullptr);
            auto text = [&](WORD id) { return blockText(block.get(), id); };
            EXPECT_EQ(text(kOwnerNameSetting), WTEXT("Ada"));
            WCHAR* pin = nullptr;
            ASSERT_EQ(Text_ScrambleCodec(2, text(kOwnerPinSetting).c_str(), &pin), 1);
            EXPECT_EQ(WString(pin), WTEXT("2468"));
            EXPECT_NE(text(kOwnerPinSetting), WTEXT("2468"));
            Mem_Free(pin);
        }
        if (!c.userHeld || c.protectedBrowser) { EXPECT_EQ(UserSetting_Exists(printer, description), c.stored ? 1 : 0); }
        unsetenv("M714E_IE_PROTECTED");
        if (started > 0) (void)AbortDoc(dc);
        engtest::tapEscapes(nullptr);
        DeleteDC(dc);
        dc = nullptr;
        (void)UserSetting_Delete(printer, description);
        (void)Ddd_Close(description);
    }
}

// A shared network printer warns before a job whose settings ask for it: confirmed, the renderer
// hears of it (0x502B); cancelled, the job goes no further; a local printer asks nothing.
TEST_F(JobTime, ASharedPrintersWarningIsToldToTheRendererOnlyWhenConfirmed) {
    constexpr WORD kFidSharedWarning = 336;
    const struct {
        const char* what;
        bool shared;
        int answer;  // 0: no box
        bool printed, told;
    } cases[] = {
        {"confirmed", true, IDOK, true, true},
        {"cancelled", true, IDCANCEL, false, false},
        {"a local printer", false, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD needed = 0;
        (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
        auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        const DWORD network = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
        p2->Attributes = c.shared ? p2->Attributes | network : p2->Attributes & ~network;
        ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0));
        storeDefault({{kFidSharedWarning, 1}});
        dc = open();
        ASSERT_NE(dc, nullptr);
        tap.calls.clear();
        tap.canned = {{kEscJobActive, 1, {1, 0, 0, 0}}};
        engtest::tapEscapes(&tap);
        plat::ui::ScriptedMessageBoxes boxes({c.answer});
        DOCINFOW doc{sizeof(DOCINFOW), u"Shared", nullptr, nullptr, 0};
        const int started = StartDocW(dc, &doc);
        EXPECT_EQ(started > 0, c.printed);
        const auto shown = plat::ui::messageBoxCalls();
        ASSERT_EQ(shown.size(), c.answer ? 1u : 0u);
        if (c.answer) { EXPECT_EQ(shown[0].type, UINT(MB_OKCANCEL | MB_ICONWARNING)); }
        const auto* told = find(tap, kEscSharedWarning);
        ASSERT_EQ(told != nullptr, c.told);
        if (told) {
            EXPECT_EQ(told->in, (std::vector<BYTE>{1, 0, 0, 0}));
            // Among the blocks, after the renderer's own record.
            const auto sent = codes(tap);
            const auto at = std::find(sent.begin(), sent.end(), int(kEscSharedWarning));
            ASSERT_NE(at, sent.begin());
            EXPECT_EQ(*(at - 1), int(kEscWriteExtState));
        }
        if (started > 0) (void)AbortDoc(dc);
        engtest::tapEscapes(nullptr);
        DeleteDC(dc);
        dc = nullptr;
        p2->Attributes &= ~network;
        ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0));
    }
}

// A fax job sends its data file whole to the renderer among its blocks (0x5024).
TEST_F(JobTime, AFaxJobSendsItsDataFileAmongTheBlocks) {
    constexpr WORD kFidFaxDataFile = 375;
    const std::u16string file = u"C:\\Windows\\Temp\\fax0001.tmp";
    const std::filesystem::path onDisk = plat::hostPath(file);
    std::filesystem::create_directories(onDisk.parent_path());
    // One recipient, as the fax sheet writes its block.
    std::vector<BYTE> data(2184, 0);
    std::memcpy(data.data(), u"DFAX001", 16);
    data[16] = 1;
    std::memcpy(data.data() + 1444, u"Reception", 20);
    std::memcpy(data.data() + 1500, u"0123456789", 22);
    data[1702] = 2;
    {
        std::FILE* f = std::fopen(onDisk.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
        std::fclose(f);
    }
    storeDefault({{kFidJobKind, 5}, {kFidFaxDataFile, 0, file.c_str()}});
    dc = open();
    ASSERT_NE(dc, nullptr);
    tap.canned = {{kEscFaxFlag, 1, {1, 0, 0, 0}}};
    engtest::tapEscapes(&tap);
    DOCINFOW doc{sizeof(DOCINFOW), u"Fax", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    const auto* fax = find(tap, kEscFaxData);
    ASSERT_NE(fax, nullptr);
    EXPECT_EQ(fax->in, data) << "the file as it is";
    const auto sent = codes(tap);
    const auto at = std::find(sent.begin(), sent.end(), int(kEscFaxData));
    ASSERT_NE(at, sent.end());
    EXPECT_EQ(*(at - 1), int(kEscWriteExtState)) << "after the renderer's record";
    EXPECT_NE(std::find(at, sent.end(), int(kEscDocRecord)), sent.end()) << "before the document record";
    (void)AbortDoc(dc);
    std::filesystem::remove(onDisk);
}

// A stamped two-page job as the spooler keeps it, sent again as a stored job: the renderer's
// pages come out the same, under a fresh job header.
TEST_F(JobTime, AStampedJobSentAgainFromItsFileGivesTheSamePages) {
    constexpr WORD kFidStampName = 297, kFidStampRepeat = 1288;
    storeDefault({{kFidStampName, 0, u"Draft"}, {kFidStampText, 0, u"DRAFT"}, {kFidStampRepeat, 1}});
    dc = open();
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Stored", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        (void)Rectangle(dc, 600, 600 + 300 * page, 4060, 900 + 300 * page);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    dc = nullptr;
    auto spoolFile = [](int id) {
        char file[64];
        std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05d.SPL", id);
        return plat::hostPath(plat::fromUtf8(file));
    };
    const std::filesystem::path first = spoolFile(job);
    // The job as a stored job keeps it, where the user keeps it: its stream announced by the
    // language line that the renderer's own job goes without.
    const std::filesystem::path kept = plat::hostPath(u"C:\\Users\\Public\\stored.prn");
    std::filesystem::create_directories(kept.parent_path());
    {
        std::string bytes = m714e::test::slurp(first);
        const size_t stream = bytes.find(") HP-PCL XL");
        ASSERT_NE(stream, std::string::npos);
        bytes.insert(stream, "@PJL ENTER LANGUAGE=PCLXL\n");
        std::FILE* f = std::fopen(kept.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    DddHandle* description = Ddd_Open(printer);
    ASSERT_NE(description, nullptr);
    int ok = 0;
    WORD sizeWord = 0;
    auto devmode = std::make_unique<DrvDevmode>();
    auto settings = std::make_unique<PrinterDataBlock>();
    PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, devmode.get(), &sizeWord, &ok);
    ASSERT_TRUE(info && ok);
    Mem_Free(info);
    ASSERT_EQ(PrinterData_GetUpgraded(printer, settings.get(), description), 1);
    EXPECT_EQ(StoredJob_Resend(description, devmode.get(), settings.get(), plat::fromUtf8(kept.string()).c_str(),
                               m714e::hosts::kPrinterName, u"FILE:"),
              0);
    (void)Ddd_Close(description);
    const std::filesystem::path again = spoolFile(job + 1);
    ASSERT_TRUE(std::filesystem::exists(again));
    auto pages = [](const std::filesystem::path& file) {
        const auto decoded = m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " --pages '" +
                                                     file.string() + "'");
        EXPECT_EQ(decoded.status, 0) << decoded.out << decoded.err;
        std::string out;
        for (size_t at = decoded.out.find("\npage "); at != std::string::npos; at = decoded.out.find("\npage ", at + 1))
            out += decoded.out.substr(at + 1, decoded.out.find('\n', at + 1) - at);
        return out;
    };
    const std::string before = pages(first), after = pages(again);
    EXPECT_NE(before.find("page 2 "), std::string::npos) << before;
    EXPECT_NE(before.find("mark=Text"), std::string::npos) << "the stamp's lines\n" << before;
    EXPECT_EQ(after, before);
    std::filesystem::remove(kept);
}

// With the job-account server registered, a job that asks for its owner is charged through the
// server's dialog instead of the owner dialog: its answer becomes the job's account settings and
// the owner switch goes off; a dialog not accepted, or an answer short of a value, fails the job.
// A literal's bytes with its own terminator: a block of texts ended by an empty one.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N);
}
template <size_t N>
std::u16string texts(const char16_t (&literal)[N]) {
    return std::u16string(literal, N);
}

TEST_F(JobTime, TheJobAccountServersAnswerBecomesTheJobsAccount) {
    constexpr WORD kOwnerDialog = 5203, kSwitchA = 5164, kAccountServer = 5186, kAccountBit = 5183;
    constexpr WORD kUser = 5174, kPassword = 5175, kAccount = 5176;
    const char16_t* serverKey = u"CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}\\InprocServer32";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, serverKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char16_t module[] = u"jobacct.dll";
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module), sizeof module),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const char16_t* answers = u"Software\\Corvane\\JobAccount";
    const struct {
        const char* what;
        std::u16string answer;  // texts ended by NULs; empty: the dialog was cancelled
        bool printed;
    } cases[] = {
        {"answered", texts(u"UserName=avery\0AccountId=4711\0Password=s3cret\0"), true},
        {"cancelled", u"", false},
        {"a value short", texts(u"UserName=avery\0AccountId=4711\0"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, answers);
        if (!c.answer.empty()) {
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, answers, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            ASSERT_EQ(RegSetValueExW(key, u"Answer", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(c.answer.data()),
                                     DWORD(c.answer.size() * 2)),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        DddHandle* description = Ddd_Open(printer);
        ASSERT_NE(description, nullptr);
        // The owner bit is one of the user's own settings.
        ASSERT_NO_FATAL_FAILURE(storePrinterSettings(
            description, {{kOwnerDialog, 1}, {kSwitchA, 1}, {kAccountServer, 1}, {kAccountBit, 1}}, true));
        (void)Ddd_Close(description);
        dc = open();
        ASSERT_NE(dc, nullptr);
        tap.calls.clear();
        engtest::tapEscapes(&tap);
        int ownerDialogs = 0;
        plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
            ++ownerDialogs;
            (void)EndDialog(dialog, 0);
        }});
        DOCINFOW doc{sizeof(DOCINFOW), u"Charged", nullptr, nullptr, 0};
        const int started = StartDocW(dc, &doc);
        EXPECT_EQ(started > 0, c.printed);
        EXPECT_EQ(ownerDialogs, 0) << "the server's dialog in place of the owner dialog";
        auto block = sentSettings(tap);
        ASSERT_EQ(block != nullptr, c.printed);
        if (block) {
            auto text = [&](WORD id) { return blockText(block.get(), id); };
            auto number = [&](WORD id) { return blockValue(block.get(), id); };
            EXPECT_EQ(text(kUser), u"avery");
            EXPECT_EQ(text(kAccount), u"4711");
            EXPECT_EQ(text(kPassword), u"s3cret") << "not scrambled without capability bit 30";
            EXPECT_EQ(number(kSwitchA), 0u);
            EXPECT_EQ(number(kAccountBit), 0u);
        }
        if (started > 0) (void)AbortDoc(dc);
        engtest::tapEscapes(nullptr);
        DeleteDC(dc);
        dc = nullptr;
    }
    // What the server was asked: each field's characters, caption and longest length, then the
    // dialog over the three names.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, answers, 0, KEY_READ, &key), ERROR_SUCCESS);
    auto recorded = [&](const char16_t* name) {
        char block[512] = {};
        DWORD bytes = sizeof block, type = 0;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(block), &bytes), ERROR_SUCCESS)
            << std::string(name, name + 6);
        return std::string(block, bytes);
    };
    EXPECT_EQ(recorded(u"Field UserName"), bytes("chars=30-39,41-5a,61-7a,20,2d-2e,5f\0User name\00032\0"));
    EXPECT_EQ(recorded(u"Field AccountId"), bytes("chars=30-39,41-5a,61-7a\0Account\0008\0"));
    EXPECT_EQ(recorded(u"Field Password"), bytes("chars=30-39,41-5a,61-7a\0Password\00016\0"));
    EXPECT_EQ(recorded(u"Dialog"), bytes("UserName\0AccountId\0Password\0"));
    RegCloseKey(key);
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, answers);
    (void)RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}");
    DddHandle* description = Ddd_Open(printer);
    ASSERT_NE(description, nullptr);
    (void)UserSetting_Delete(printer, description);
    (void)Ddd_Close(description);
}

// A fax job that starts without its sending information opens the job-time sheet over its
// settings; cancelled, the job still goes, as the placeholder of one recipient marked cancelled.
TEST_F(JobTime, ACancelledFaxSheetSendsThePlaceholder) {
    constexpr WORD kFidCancelMarker = 1865, kFidRecipients = 380, kFidFaxDataFile = 375;
    storeDefault({{kFidJobKind, 5}});
    dc = open();
    ASSERT_NE(dc, nullptr);
    tap.canned = {{kEscFaxFlag, 1, {1, 0, 0, 0}}};
    engtest::tapEscapes(&tap);
    std::u16string caption;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        WCHAR text[128] = {};
        (void)GetWindowTextW(sheet, text, 128);
        caption = text;
        EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    DOCINFOW doc{sizeof(DOCINFOW), u"Weekly fax", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u) << "the sheet opened";
    EXPECT_NE(caption.find(u"Weekly fax"), std::u16string::npos) << "the sheet names the document";
    const auto* fax = find(tap, kEscFaxData);
    ASSERT_NE(fax, nullptr);
    ASSERT_EQ(fax->in.size(), 2184u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(fax->in.data())), u"DFAX001");
    EXPECT_EQ(fax->in[16], 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(fax->in.data() + 1444)), u"Dummy");
    EXPECT_EQ(fax->in[1702], 2);
    // The device mode the renderer was given says so.
    const auto* mode = find(tap, kEscWriteDevmode, 1);
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(mode->in.size(), sizeof(DrvDevmode));
    auto sent = std::make_unique<DrvDevmode>();
    std::memcpy(sent.get(), mode->in.data(), sizeof(DrvDevmode));
    auto value = [&](WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, sent.get(), nullptr, &kind, &size, &v), kDmaOk) << id;
        return v;
    };
    const auto* marker = reinterpret_cast<const char16_t*>(static_cast<UINT_PTR>(value(kFidCancelMarker)));
    EXPECT_EQ(std::u16string(marker ? marker : u""), u"\x0007" u"CancelJob" u"\x0007");
    EXPECT_EQ(value(kFidRecipients), 1u);
    const auto* file = reinterpret_cast<const char16_t*>(static_cast<UINT_PTR>(value(kFidFaxDataFile)));
    EXPECT_EQ(std::u16string(file ? file : u""), u"");
    (void)AbortDoc(dc);
}

}  // namespace
