// The page's held images: the list and its nodes, holding images while the colour module
// corrects the page, their writing in drawing order before the next drawing, the way out when
// memory runs short, and a colour pass that fails. Streams are read back by the independent
// reader; the colour module is a recording stand-in bound into the job's colour context.
#include "page_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "blt.h"
#include "clarix_color.h"
#include "draw_fixture.h"
#include "image_draw.h"
#include "image_fixture.h"
#include "module_fixture.h"

// The test's allocator seam (linked with --wrap=GlobalAlloc): one block of a chosen size and
// kind is refused, as when memory runs out.
namespace {
struct AllocFault {
    SIZE_T bytes = 0;
    UINT flags = 0;
    int armed = 0;  // refusals left
    int refused = 0;
} g_fault;
}  // namespace

extern "C" HGLOBAL __real_GlobalAlloc(UINT flags, SIZE_T bytes);
extern "C" HGLOBAL __wrap_GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (g_fault.armed && bytes == g_fault.bytes && flags == g_fault.flags) {
        --g_fault.armed;
        ++g_fault.refused;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return __real_GlobalAlloc(flags, bytes);
}

namespace {

using Bytes = std::vector<BYTE>;
using Lines = std::vector<std::string>;

// The colour module as the context binds it: records each pass and the flush kind it was given,
// answers the status it is told, and inverts every pixel it converts.
struct ModuleLog {
    std::vector<DWORD> beginKinds;
    int bands = 0, converts = 0, deletes = 0;
    WORD beginStatus = 0, endAnswer = kClarixCorrect, convertStatus = 0;
} g_module;

WORD WINAPI moduleBegin(DWORD, BYTE, void* info) {
    const auto* page = static_cast<const ClarixPageInfo*>(info);
    g_module.beginKinds.push_back(page ? page->kind : 0xFFFF);
    return g_module.beginStatus;
}
WORD WINAPI moduleParam(DWORD, const BYTE*, DWORD, DWORD) {
    ++g_module.bands;
    return 0;
}
WORD WINAPI moduleEnd(DWORD, const BYTE*, void*) { return g_module.endAnswer; }
WORD WINAPI moduleConvert(DWORD, const BYTE* source, BYTE* destination, DWORD width, DWORD height) {
    ++g_module.converts;
    for (size_t i = 0; i < size_t(width) * height * 3; ++i) destination[i] = BYTE(255 - source[i]);
    return g_module.convertStatus;
}
WORD WINAPI moduleDelete(DWORD, const BYTE*, void*) {
    ++g_module.deletes;
    return 0;
}
WORD WINAPI moduleFree(DWORD) { return 0; }

class HeldImages : public rendertest::DrawCalls {
protected:
    void SetUp() override {
        DrawCalls::SetUp();
        surface.iType = STYPE_DEVICE;
        surface.sizlBitmap = SIZEL{4960, 7016};
        g_module = ModuleLog{};
        g_fault = AllocFault{};
        ASSERT_EQ(ImageList_Create(&pdev.imageList), 0);
        colour = static_cast<ClarixColor*>(GlobalAlloc(GPTR, sizeof(ClarixColor)));
        ASSERT_NE(colour, nullptr);
        ClarixModule& m = colour->module;
        m.handle = 1;
        m.begin = moduleBegin, m.param = moduleParam, m.end = moduleEnd, m.convert = moduleConvert;
        m.remove = moduleDelete, m.free = moduleFree;
        colour->mode = 1;
        correction(true);
        pdev.colourSetup = colour;
    }
    void TearDown() override {
        ImageList_Destroy(&pdev.imageList);
        pdev.colourSetup = nullptr;
        GlobalFree(colour);
        g_fault = AllocFault{};
        DrawCalls::TearDown();
    }
    void correction(bool on) {
        colour->runFlags = WORD(on ? colour->runFlags | kRunCorrection : colour->runFlags & ~kRunCorrection);
    }
    DWORD held() const { return pdev.imageList->count; }
    BOOL blit(SURFOBJ* source, RECTL dest, CLIPOBJ* clip = nullptr, DWORD rop4 = 0xCCCC) {
        POINTL at{0, 0};
        return Drv_BitBlt(&surface, source, nullptr, clip, eng.xlate(source->iBitmapFormat), &dest, &at, nullptr,
                          nullptr, nullptr, rop4);
    }
    // The next drawing: a blit that leaves the page as it is (a fill would need the device
    // mode's colour settings, which this PDEV has none of; the job test below fills).
    BOOL nextDrawing() {
        RECTL r{0, 0, 5, 5};
        return Drv_BitBlt(&surface, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xAAAA);
    }
    // A 24-bit bitmap whose pixels are `seed` plus their place, blue first as the engine keeps them.
    SURFOBJ* picture(LONG w, LONG h, BYTE seed) {
        SURFOBJ* s = eng.bitmap(w, h, BMF_24BPP, false);
        for (LONG y = 0; y < h; ++y) {
            BYTE* row = static_cast<BYTE*>(s->pvScan0) + INT64(s->lDelta) * y;
            for (LONG x = 0; x < w * 3; ++x) row[x] = BYTE(seed + x + 7 * y);
        }
        return s;
    }
    // The picture's pixels as the device reads them (red first), inverted when `corrected`.
    static Bytes expected(SURFOBJ* s, bool corrected) {
        Bytes out;
        for (LONG y = 0; y < s->sizlBitmap.cy; ++y) {
            const BYTE* row = static_cast<const BYTE*>(s->pvScan0) + INT64(s->lDelta) * y;
            for (LONG x = 0; x < s->sizlBitmap.cx; ++x)
                for (int c = 2; c >= 0; --c) out.push_back(BYTE(corrected ? 255 - row[3 * x + c] : row[3 * x + c]));
        }
        return out;
    }
    static std::vector<std::string> names(const Lines& l) {
        std::vector<std::string> out;
        for (const std::string& s : l) out.push_back(s.substr(0, s.find(' ')));
        return out;
    }
    static long count(const Lines& l, const std::string& name) {
        const auto n = names(l);
        return long(std::count(n.begin(), n.end(), name));
    }
    std::vector<rendertest::DecodedImage> imagesSoFar() {
        bytes();
        return rendertest::decodeImages(all);
    }
    // Rows of a held image as a caller hands them over: a locked movable block.
    static HGLOBAL rowsBlock(SIZE_T bytes, BYTE** locked) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        *locked = h ? static_cast<BYTE*>(GlobalLock(h)) : nullptr;
        return h;
    }

    ClarixColor* colour = nullptr;
};

// --- the list ---

TEST_F(HeldImages, OnlyTheEndsOfTheListCanBeRemoved) {
    ImageList* list = nullptr;
    ASSERT_EQ(ImageList_Create(&list), 0);
    ImageNode* first = nullptr;
    EXPECT_EQ(ImageList_First(list, kFromHead, &first), 1);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(ImageList_First(list, 2, &first), -1);
    EXPECT_EQ(ImageList_First(nullptr, kFromHead, &first), -1);

    ImageNode* a = ImageList_Append(list);
    ImageNode* b = ImageList_Append(list);
    ImageNode* c = ImageList_Append(list);
    ASSERT_TRUE(a && b && c);
    ImageNode* stranger = static_cast<ImageNode*>(GlobalAlloc(GPTR, sizeof(ImageNode)));
    struct Case {
        ImageNode* node;
        int answer;
        std::vector<ImageNode*> left;
    } cases[] = {
        {b, -1, {a, b, c}},        // in the middle: refused, nothing moves
        {stranger, -1, {a, b, c}}, // not in the list
        {nullptr, -1, {a, b, c}},
        {c, 0, {a, b}},            // the tail
        {a, 0, {b}},               // the head
        {b, 0, {}},                // head and tail at once
        {b, -1, {}},               // an empty list
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ImageList_Remove(list, k.node, TRUE, TRUE), k.answer);
        std::vector<ImageNode*> walked;
        ImageNode* n = nullptr;
        for (int rc = ImageList_First(list, kFromHead, &n); rc == 0; rc = ImageList_Next(list, n, &n))
            walked.push_back(n);
        EXPECT_EQ(walked, k.left);
        EXPECT_EQ(list->count, DWORD(k.left.size()));
        ImageNode* tail = nullptr;
        EXPECT_EQ(ImageList_First(list, kFromTail, &tail), k.left.empty() ? 1 : 0);
        EXPECT_EQ(tail, k.left.empty() ? nullptr : k.left.back());
        if (!k.left.empty()) {
            EXPECT_EQ(list->head->previous, nullptr);
            EXPECT_EQ(list->tail->next, nullptr);
        }
    }
    GlobalFree(stranger);
    ImageList_Destroy(&list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(HeldImages, AHeldImageOwnsItsRowsAndClipRecords) {
    ImageList* list = nullptr;
    ASSERT_EQ(ImageList_Create(&list), 0);
    ImageRecord rec{};
    rec.width = 4, rec.height = 2, rec.totalBytes = 24, rec.format = 4;
    BYTE* rows = nullptr;
    HGLOBAL handle = rowsBlock(24, &rows);
    ASSERT_NE(rows, nullptr);
    rows[5] = 0x5A;
    const RECTL dest{10, 20, 14, 22};
    CLIPOBJ* complex = eng.clip({{0, 0, 12, 30}, {12, 0, 40, 25}});
    ASSERT_EQ(ImageList_AddImage(list, complex, &dest, &rec, &rows, &handle), 0);
    EXPECT_EQ(rows, nullptr);  // taken over
    EXPECT_EQ(handle, nullptr);
    ImageNode* node = nullptr;
    ASSERT_EQ(ImageList_First(list, kFromHead, &node), 0);
    StoredClip clip{};
    ASSERT_EQ(ImageNode_GetClip(node, &clip), 0);
    EXPECT_EQ(clip.destination.left, 10);
    EXPECT_EQ(clip.clip.iDComplexity, DC_COMPLEX);
    EXPECT_NE(clip.records, nullptr);
    EXPECT_GT(clip.count, 0u);
    ImageRecord back{};
    ASSERT_EQ(ImageNode_GetRecord(node, &back), 0);
    EXPECT_EQ(back.totalBytes, 24u);
    // The rows are unlocked while held and locked once when asked.
    BYTE* p1 = nullptr;
    BYTE* p2 = nullptr;
    HGLOBAL h1 = nullptr, h2 = nullptr;
    ASSERT_EQ(ImageNode_LockData(node, &p1, &h1), 0);
    ASSERT_EQ(ImageNode_LockData(node, &p2, &h2), 0);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(p1[5], 0x5A);
    EXPECT_EQ(GlobalFlags(h1) & GMEM_LOCKCOUNT, 1u);

    // Removed without its data the rows stay alive for whoever asked; with it they are gone.
    ASSERT_EQ(ImageList_Remove(list, node, FALSE, TRUE), 0);
    EXPECT_EQ(GlobalSize(h1), 24u);
    EXPECT_EQ(GlobalFlags(h1) & GMEM_LOCKCOUNT, 0u);
    GlobalFree(h1);

    // A clip of no known complexity cannot be kept: nothing is held and the rows stay the caller's.
    handle = rowsBlock(24, &rows);
    CLIPOBJ odd = *eng.clip({{0, 0, 5, 5}});
    odd.iDComplexity = 7;
    EXPECT_EQ(ImageList_AddImage(list, &odd, &dest, &rec, &rows, &handle), -1);
    EXPECT_EQ(list->count, 0u);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(GlobalSize(handle), 24u);
    GlobalUnlock(handle);
    GlobalFree(handle);
    ImageList_Destroy(&list);
}

TEST_F(HeldImages, TheJobStateTakesTheCompressionSetting) {
    struct Case {
        DWORD setting;
        BYTE mode;
    } cases[] = {{0, kImageJobNone}, {2, kImageJobJpeg}, {1, kImageJobLossless}, {3, kImageJobLossless}};
    for (const Case& c : cases) {
        PageImageState* state = nullptr;
        ImageList* list = nullptr;
        ASSERT_EQ(PageImages_Open(&state, &list, c.setting, nullptr), 0);
        ASSERT_TRUE(state && list);
        EXPECT_EQ(state->compression, c.mode) << c.setting;
        EXPECT_EQ(list->count, 0u);
        EXPECT_EQ(PageImages_Close(state, list), 0);
    }
    EXPECT_EQ(PageImages_Close(nullptr, nullptr), -1);
    // On the PDEV: the drawing code reads the mode, and the release forgets both.
    DrvPdev p{};
    ASSERT_EQ(RasterTemp_Create(&p, 2), 0);
    EXPECT_EQ(p.imageCompression, kImageJobJpeg);
    EXPECT_NE(p.imageList, nullptr);
    RasterTemp_Destroy(&p);
    EXPECT_EQ(p.rasterTemp, nullptr);
    EXPECT_EQ(p.imageList, nullptr);
}

// --- drawing ---

TEST_F(HeldImages, ImagesWaitForTheNextDrawingAndKeepTheirOrder) {
    SURFOBJ* pictures[3] = {picture(20, 10, 0), picture(8, 6, 90), picture(30, 4, 180)};
    const RECTL places[3] = {{100, 100, 140, 120}, {300, 100, 308, 106}, {100, 400, 160, 408}};
    CLIPOBJ* clips[3] = {nullptr, eng.clip({{290, 90, 305, 110}}), nullptr};
    (void)ops();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(blit(pictures[i], places[i], clips[i]));
    EXPECT_EQ(held(), 3u);
    EXPECT_EQ(ops(), Lines{});  // nothing written
    EXPECT_TRUE(g_module.beginKinds.empty());

    ASSERT_TRUE(nextDrawing());
    EXPECT_EQ(held(), 0u);
    const Lines after = ops();
    const auto n = names(after);
    std::vector<size_t> images, cursors;
    for (size_t i = 0; i < n.size(); ++i) {
        if (n[i] == "BeginImage") images.push_back(i);
        if (n[i] == "SetCursor") cursors.push_back(i);
    }
    ASSERT_EQ(images.size(), 3u);
    // Each image at its own place, the second in its own clip.
    ASSERT_GE(cursors.size(), 3u);
    EXPECT_TRUE(after[cursors[0]].ends_with("_xy:100,100")) << after[cursors[0]];
    EXPECT_TRUE(after[cursors[1]].ends_with("_xy:300,100")) << after[cursors[1]];
    EXPECT_TRUE(after[cursors[2]].ends_with("_xy:100,400")) << after[cursors[2]];
    const auto clipAt = std::find(n.begin(), n.end(), "SetClipRectangle");
    ASSERT_NE(clipAt, n.end());
    EXPECT_GT(size_t(clipAt - n.begin()), images[0]);
    EXPECT_LT(size_t(clipAt - n.begin()), images[1]);
    // One page pass for the three, before a drawing; each image corrected by the module.
    EXPECT_EQ(g_module.beginKinds, std::vector<DWORD>{DWORD(kFlushForDrawing)});
    EXPECT_EQ(g_module.bands, 3);
    const auto decoded = imagesSoFar();
    ASSERT_EQ(decoded.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(decoded[i].width, DWORD(pictures[i]->sizlBitmap.cx));
        EXPECT_EQ(decoded[i].pixels, expected(pictures[i], true)) << i;
    }

    // The next drawing with nothing held writes no image.
    ASSERT_TRUE(nextDrawing());
    EXPECT_EQ(count(ops(), "BeginImage"), 0);
    EXPECT_EQ(g_module.beginKinds.size(), 1u);
}

TEST_F(HeldImages, OnlyDirectColourSourceCopiesWait) {
    SURFOBJ* eight = eng.bitmap(16, 4, BMF_8BPP, false);
    SURFOBJ* rgb = picture(16, 4, 3);
    struct Case {
        SURFOBJ* source;
        DWORD rop4;
        bool on;
        bool waits;
    } cases[] = {{rgb, 0xCCCC, true, true},
                 {rgb, 0xCCCC, false, false},
                 {eight, 0xCCCC, true, false},   // a palette image
                 {rgb, 0x6666, true, false}};    // drawn with another ROP
    for (const Case& c : cases) {
        correction(c.on);
        ASSERT_TRUE(blit(c.source, RECTL{10, 10, 26, 14}, nullptr, c.rop4));
        EXPECT_EQ(held(), c.waits ? 1u : 0u) << c.rop4;
        EXPECT_EQ(count(ops(), "BeginImage"), c.waits ? 0 : 1) << c.rop4;
        ASSERT_TRUE(nextDrawing());
        EXPECT_EQ(count(ops(), "BeginImage"), c.waits ? 1 : 0);
    }
}

TEST_F(HeldImages, HeldImagesLeaveAsDirectOnesWould) {
    // Compression modes and the quarter turn: the held image comes out as the same image drawn
    // directly with the correction off, except for the module's inversion.
    const rendertest::Picture photo = rendertest::magick("rose: -resize 100x80!", 100, 80, false);
    ASSERT_FALSE(photo.pixels.empty());
    SURFOBJ* rose = rendertest::bitmapOf(eng, photo);
    struct Case {
        BYTE compression;
        DWORD rotation;
    } cases[] = {{kImageJobNone, 0}, {kImageJobLossless, 0}, {kImageJobJpeg, 0}, {kImageJobNone, 1},
                 {kImageJobLossless, 1}};
    for (const Case& c : cases) {
        pdev.imageCompression = c.compression;
        pdev.imageRotation = c.rotation;
        const RECTL place{200, 300, 350, 420};
        forget();
        (void)ops();
        correction(false);
        ASSERT_TRUE(blit(rose, place));
        const Lines direct = ops();
        const auto directImage = imagesSoFar().back();

        forget();
        (void)ops();
        correction(true);
        ASSERT_TRUE(blit(rose, place));
        ASSERT_TRUE(nextDrawing());
        const Lines flushed = ops();
        const auto heldImage = imagesSoFar().back();
        auto from = [](const Lines& l, const std::string& name) {
            return std::find_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(name, 0) == 0; });
        };
        // From the cursor to the end of the image the operators are the same.
        Lines a(from(direct, "SetCursor"), from(direct, "EndImage") + 1);
        Lines b(from(flushed, "SetCursor"), from(flushed, "EndImage") + 1);
        auto dropData = [](Lines& l) {
            for (std::string& s : l)
                if (s.rfind("ReadImage", 0) == 0) s = s.substr(0, s.find(" data="));
        };
        dropData(a), dropData(b);
        EXPECT_EQ(a, b) << int(c.compression) << " " << c.rotation;
        EXPECT_EQ(count(flushed, "SetPageRotation"), c.rotation ? 2 : 0);
        EXPECT_EQ(count(direct, "SetPageRotation"), c.rotation ? 2 : 0);
        EXPECT_EQ(heldImage.modes, directImage.modes);
        ASSERT_EQ(heldImage.pixels.size(), directImage.pixels.size());
        if (c.compression != kImageJobJpeg) {
            Bytes inverted(directImage.pixels);
            for (BYTE& v : inverted) v = BYTE(255 - v);
            EXPECT_EQ(heldImage.pixels, inverted);
        }
    }
}

TEST_F(HeldImages, RowsWithoutMemoryFlushTheHeldImagesAndDrawAtOnce) {
    SURFOBJ* a = picture(20, 10, 0);
    SURFOBJ* b = picture(12, 8, 50);
    SURFOBJ* big = picture(40, 30, 100);
    ASSERT_TRUE(blit(a, RECTL{10, 10, 30, 20}));
    ASSERT_TRUE(blit(b, RECTL{40, 10, 52, 18}));
    (void)ops();
    // The rows of the third cannot be had the first time.
    g_fault = AllocFault{SIZE_T(40) * 30 * 3, GMEM_MOVEABLE | GMEM_ZEROINIT, 1, 0};
    CLIPOBJ* clip = eng.clip({{0, 0, 120, 115}});
    ASSERT_TRUE(blit(big, RECTL{100, 100, 140, 130}, clip));
    EXPECT_EQ(g_fault.refused, 1);
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(g_module.beginKinds, std::vector<DWORD>{DWORD(kFlushForMemory)});
    const Lines l = ops();
    EXPECT_EQ(count(l, "BeginImage"), 3);
    const auto decoded = imagesSoFar();
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0].pixels, expected(a, true));
    EXPECT_EQ(decoded[1].pixels, expected(b, true));
    EXPECT_EQ(decoded[2].pixels, expected(big, false));  // drawn at once, uncorrected
    // In its own clip, set after the held images went out.
    const auto n = names(l);
    const auto clipAt = std::find(n.begin(), n.end(), "SetClipRectangle");
    ASSERT_NE(clipAt, n.end());
    EXPECT_GT(clipAt - n.begin(), std::find(n.begin(), n.end(), "EndImage") - n.begin());

    // Without room for a node the same happens: what is held goes, the image follows.
    ASSERT_TRUE(blit(a, RECTL{10, 10, 30, 20}));
    g_fault = AllocFault{sizeof(ImageNode), GPTR, 1, 0};
    ASSERT_TRUE(blit(b, RECTL{40, 10, 52, 18}));
    EXPECT_EQ(g_fault.refused, 1);
    EXPECT_EQ(held(), 0u);
    const auto again = imagesSoFar();
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(again[3].pixels, expected(a, true));
    EXPECT_EQ(again[4].pixels, expected(b, false));

    // Rows that cannot be had even after the flush fail the drawing.
    ASSERT_TRUE(blit(a, RECTL{10, 10, 30, 20}));
    g_fault = AllocFault{SIZE_T(40) * 30 * 3, GMEM_MOVEABLE | GMEM_ZEROINIT, 2, 0};
    EXPECT_FALSE(blit(big, RECTL{100, 100, 140, 130}));
    EXPECT_EQ(g_fault.refused, 2);
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(imagesSoFar().size(), 6u);
}

TEST_F(HeldImages, AFailedColourPassStillWritesTheImages) {
    struct Case {
        const char* what;
        WORD beginStatus, endAnswer, convertStatus;
        bool corrected;
    } cases[] = {{"begin fails", 3, kClarixCorrect, 0, false},
                 {"end fails", 0, 9, 0, false},
                 {"page left alone", 0, kClarixLeaveUncorrected, 0, false},
                 {"corrected", 0, kClarixCorrect, 0, true}};
    for (const Case& c : cases) {
        g_module = ModuleLog{};
        g_module.beginStatus = c.beginStatus, g_module.endAnswer = c.endAnswer;
        g_module.convertStatus = c.convertStatus;
        SURFOBJ* p = picture(16, 8, 20);
        SURFOBJ* q = picture(9, 5, 70);
        const size_t before = imagesSoFar().size();
        ASSERT_TRUE(blit(p, RECTL{10, 10, 26, 18}));
        ASSERT_TRUE(blit(q, RECTL{40, 10, 49, 15}));
        EXPECT_TRUE(nextDrawing()) << c.what;
        EXPECT_EQ(held(), 0u);
        const auto decoded = imagesSoFar();
        ASSERT_EQ(decoded.size(), before + 2) << c.what;
        EXPECT_EQ(decoded[before].pixels, expected(p, c.corrected)) << c.what;
        EXPECT_EQ(decoded[before + 1].pixels, expected(q, c.corrected)) << c.what;
    }
}

TEST_F(HeldImages, ImagesThatCannotBeWrittenAreDroppedAndTheDrawingFails) {
    SURFOBJ* p = picture(16, 8, 20);
    ASSERT_TRUE(blit(p, RECTL{10, 10, 26, 18}));
    ASSERT_TRUE(blit(p, RECTL{40, 10, 56, 18}));
    (void)ops();
    // The writer's buffer all but full, and its next write to the printer refused.
    const Bytes filler(kSpoolBufferSize - 1, 0);
    ASSERT_GE(SpoolWriter_Write(pdev.spoolWriter, DWORD(filler.size()), filler.data()), 0);
    failWrite();
    EXPECT_EQ(PageOut_FlushImages(&pdev, kFlushForDrawing), -1);
    EXPECT_EQ(held(), 0u);
    discardStream();
    EXPECT_EQ(PageOut_FlushImages(nullptr, kFlushForDrawing), -1);
    EXPECT_EQ(PageOut_FlushImages(&pdev, kFlushForDrawing), 0);  // nothing left to write
}

// --- through the driver, as an application prints ---

// A job on the printer's DC with the colour module stand-in in the driver folder and its
// correction asked for by the device mode.
class HeldImagesJob : public rendertest::PrinterDoc {
protected:
    // The stand-in and its data file; `fail` names the entry that answers a failing status.
    void stageModule(const std::string& fail) {
        namespace fs = std::filesystem;
        fs::copy_file(fs::path(M714E_BIN_DIR) / "m714eclr.so", rendertest::driverDir() / "m714eclr.so",
                      fs::copy_options::overwrite_existing);
        std::ofstream(rendertest::driverDir() / "m714erender.dll")
            << "[Clarix]\nVersion=1\nFail=" << fail << "\nStatus=2\n";
    }
    void setByte(WORD id, INT32 value) { ASSERT_EQ(DrvDmaSetValue(id, &spooled.dm, nullptr, 8, 1, &value), 0) << id; }
    void start() {
        setByte(kSetClarixMode, 1);
        setByte(kSetColourSelect, 2);
        setByte(kSetAdjustKind, 2);
        beginDoc(u"held images");
    }
    // A 24 x 12 picture (red first) whose values stay inside 40..200, so that the module has
    // levels to stretch; `seed` makes each one its own.
    static Bytes picture(int seed) {
        Bytes p(kW * kH * 3);
        for (size_t i = 0; i < p.size(); ++i) p[i] = BYTE(40 + (i * 7 + size_t(seed) * 31) % 161);
        return p;
    }
    void draw(const Bytes& rgb, int x, int y) { rendertest::drawPicture(dc, rgb, kW, kH, x, y); }
    // The stand-in's correction as this test reads it: each channel's range over the pictures
    // of one pass stretched to 0..255, rounded to nearest.
    static std::vector<Bytes> stretched(const std::vector<Bytes>& pass) {
        int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
        for (const Bytes& b : pass)
            for (size_t i = 0; i < b.size(); ++i)
                low[i % 3] = std::min<int>(low[i % 3], b[i]), high[i % 3] = std::max<int>(high[i % 3], b[i]);
        std::vector<Bytes> out;
        for (const Bytes& b : pass) {
            Bytes o;
            for (size_t i = 0; i < b.size(); ++i) {
                const int range = high[i % 3] - low[i % 3];
                o.push_back(BYTE(((b[i] - low[i % 3]) * 255 + range / 2) / range));
            }
            out.push_back(o);
        }
        return out;
    }
    static constexpr LONG kW = 24, kH = 12;
    static constexpr WORD kSetAdjustKind = 293;  // 2: the colour adjustments apply
};

TEST_F(HeldImagesJob, ThePagesImagesComeOutInDrawingOrderAroundAFill) {
    struct Case {
        const char* fail;  // the module entry that answers a failure
        bool corrected;
    } cases[] = {{"", true}, {"Begin", false}, {"Convert", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        stageModule(c.fail);
        start();
        // Three pictures of one kind and size wait for the fill; the fourth for the page's end.
        const std::vector<Bytes> pictures = {picture(1), picture(2), picture(3), picture(4)};
        draw(pictures[0], 100, 100);
        draw(pictures[1], 300, 100);
        draw(pictures[2], 500, 100);
        EXPECT_TRUE(PatBlt(dc, 100, 400, 600, 30, BLACKNESS));
        draw(pictures[3], 100, 600);
        const auto stream = finish();
        const auto d = rendertest::decodeStream(stream);
        ASSERT_EQ(d.status, 0) << d.error;
        std::vector<std::string> order;
        for (const std::string& l : d.lines) {
            const std::string name = l.substr(0, l.find(' '));
            if (name == "BeginImage" || name == "Rectangle" || name == "EndPage") order.push_back(name);
        }
        EXPECT_EQ(order, (std::vector<std::string>{"BeginImage", "BeginImage", "BeginImage", "Rectangle", "BeginImage",
                                                   "EndPage"}));
        const auto images = rendertest::decodeImages(stream, "");
        ASSERT_EQ(images.size(), 4u);
        std::vector<Bytes> expect = pictures;
        if (c.corrected) {
            expect = stretched({pictures[0], pictures[1], pictures[2]});
            expect.push_back(stretched({pictures[3]})[0]);
        }
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(images[i].pixels, expect[i]) << i;
        DeleteDC(dc);
        dc = nullptr;
    }
}

}  // namespace
