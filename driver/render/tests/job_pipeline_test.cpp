// The job pipeline end to end through the module as the engine drives it: the entries' state
// bits, the private escapes, the job on the wire read back by the independent reader, the page
// layout options, sheets and logical pages, the job-information trailer and the small services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "doc_control.h"
#include "drvhelpers.h"
#include "drvservices.h"
#include "escapes.h"
#include "fax_file.h"
#include "held_replay.h"
#include "image_fixture.h"
#include "job_layout.h"
#include "job_stream.h"
#include "jobinfo.h"
#include "jobinfo_feed.h"
#include "module_fixture.h"
#include "page_forms.h"
#include "page_setup.h"
#include "render_fixture.h"
#include "render_services.h"
#include "sheets.h"
#include "win/plat_clock.h"

namespace {

using rendertest::decodeStream;
using rendertest::Decoded;

// The owner text of the job data: the sender's, or a name of the printer's settings, chosen
// by the owner switch, the kind of owner each side of it names and whether a forced name is
// asked; the model's capability decides whether a forced name is looked at at all.
struct OwnerCase {
    const char* what;
    std::vector<std::pair<WORD, INT32>> settings;
    std::vector<std::pair<WORD, const char16_t*>> texts;
    const char16_t* owner;
};
constexpr char16_t kSentOwner[] = u"Ana";

// A document through the module's entries on a PDEV of the printer, spooled as the printer's
// job, and the job read back.
class Job : public rendertest::DirectJob {
protected:
    void TearDown() override {
        for (DrvPdev* p : pdevs) disablePdev(reinterpret_cast<DHPDEV>(p));
        DirectJob::TearDown();
    }
    DrvPdev* open() {
        DrvPdev* p = enable();
        EXPECT_NE(p, nullptr);
        if (p) pdevs.push_back(p);
        return p;
    }
    SURFOBJ* surfaceOf(DrvPdev* p) {
        surfaces.push_back(std::make_unique<SURFOBJ>());
        surfaces.back()->dhpdev = reinterpret_cast<DHPDEV>(p);
        return surfaces.back().get();
    }
    // The spooler's job the engine starts before DrvStartDoc.
    void spool(const char16_t* name = u"Quarterly report") { DirectJob::spool(name); }
    // A document of `pages` empty pages on one PDEV.
    bool print(DrvPdev* p, int pages, const char16_t* name = u"Quarterly report") {
        SURFOBJ* s = surfaceOf(p);
        if (!startDoc(s, const_cast<LPWSTR>(name), jobId)) return false;
        bool ok = true;
        for (int i = 0; i < pages; ++i) ok = startPage(s) && sendPage(s) && ok;
        return endDoc(s, 0) && ok;
    }
    static size_t count(const Decoded& d, const std::string& prefix) {
        return size_t(std::count_if(d.lines.begin(), d.lines.end(),
                                    [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    static bool has(const Decoded& d, const std::string& text) {
        return std::any_of(d.lines.begin(), d.lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // What the first drawing call of a page does: the page is begun in the stream.
    ULONG beginDrawing(DrvPdev* p) {
        const INT32 origin[2] = {0, 0};
        return esc(p, kEscOrigin, sizeof origin, origin, 0, nullptr);
    }
    static std::string hexOf(const std::string& text) {
        std::string out;
        char b[3];
        for (unsigned char c : text) {
            std::snprintf(b, sizeof b, "%02x", c);
            out += b;
        }
        return out;
    }
    // A comment's text, which the reader lists in hexadecimal when it holds a quote.
    static bool hasComment(const Decoded& d, const std::string& text) { return has(d, hexOf(text)); }
    void setText(WORD id, const char16_t* text) {
        const std::u16string t(text);
        const char16_t* at = t.c_str();
        ASSERT_EQ(DrvDmaSetValue(id, &spooled.dm, nullptr, 6, INT32((t.size() + 1) * 2), &at), 0) << id;
    }
    // After a reset from a to b: a goes, b prints one more page and ends the document. The job
    // as the decoder reads it; b stays open.
    Decoded onePageAfterReset(DrvPdev* a, DrvPdev* b) {
        disablePdev(reinterpret_cast<DHPDEV>(a));
        pdevs.erase(std::find(pdevs.begin(), pdevs.end(), a));
        SURFOBJ* sb = surfaceOf(b);
        EXPECT_TRUE(startDoc(sb, const_cast<LPWSTR>(u"d"), jobId));
        EXPECT_TRUE(startPage(sb) && sendPage(sb));
        EXPECT_TRUE(endDoc(sb, 0));
        return decodeStream(jobBytes());
    }
    ULONG esc(DrvPdev* p, ULONG code, ULONG inSize, const void* in, ULONG outSize, void* out) {
        return escape(surfaceOf(p), code, inSize, const_cast<void*>(in), outSize, out);
    }
    // Each case on a PDEV of its own, whose printer settings alone it changes, and the job data
    // the sender gives with its user name.
    void checkOwners(const std::vector<OwnerCase>& cases) {
        for (const OwnerCase& c : cases) {
            SCOPED_TRACE(c.what);
            DrvPdev* p = open();
            ASSERT_NE(p, nullptr);
            for (auto [id, value] : c.settings) {
                bool done = false;
                for (WORD kind : {WORD(2), WORD(1), WORD(8), WORD(3), WORD(5)})
                    for (INT32 size : {2, 1, 4})
                        if (!done && DrvDmaSetValue(id, &p->devmode, p->printerData, kind, size, &value) == 0)
                            done = true;
                ASSERT_TRUE(done) << id;
                ASSERT_EQ(Setting_GetEffective(&p->devmode, p->printerData, id), value) << id;
            }
            for (auto [id, text] : c.texts) {
                const std::u16string t(text);
                const char16_t* at = t.c_str();
                ASSERT_EQ(DrvDmaSetValue(id, &p->devmode, p->printerData, 6, INT32((t.size() + 1) * 2), &at), 0)
                    << id;
            }
            BYTE info[768] = {};
            std::memcpy(info + 144, kSentOwner, sizeof kSentOwner);
            ASSERT_EQ(esc(p, kEscWriteJobData, 768, info, 0, nullptr), 1u);
            auto* data = static_cast<JobDataRecord*>(p->jobData);
            ASSERT_TRUE(data && data->parts[1]);
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data->parts[1])), std::u16string(c.owner));
        }
    }

    std::vector<DrvPdev*> pdevs;
    std::vector<std::unique_ptr<SURFOBJ>> surfaces;
};

constexpr DWORD kDoc = kDdiDocStarted, kFailed = kDdiJobFailed, kBegun = kDdiJobBegun, kPage = kDdiPageOpen;

TEST_F(Job, StateFlagsThroughADocument) {
    spool();
    DrvPdev* p = open();
    ASSERT_NE(p, nullptr);
    SURFOBJ* s = surfaceOf(p);
    enum Op { kStartDoc, kStartPage, kSendPage, kEndDoc };
    struct Step {
        const char* name;
        Op op;
        BOOL result;
        DWORD flags;
    } const steps[] = {
        {"start doc", kStartDoc, TRUE, kDoc},
        {"start page", kStartPage, TRUE, kDoc | kBegun | kPage},
        {"start page again", kStartPage, TRUE, kDoc | kBegun | kPage},
        {"send page", kSendPage, TRUE, kDoc | kBegun},
        {"second page", kStartPage, TRUE, kDoc | kBegun | kPage},
        {"send it", kSendPage, TRUE, kDoc | kBegun},
        {"end doc", kEndDoc, TRUE, 0},
    };
    for (const Step& step : steps) {
        const BOOL got = step.op == kStartDoc    ? startDoc(s, const_cast<LPWSTR>(u"d"), 1)
                         : step.op == kStartPage ? startPage(s)
                         : step.op == kSendPage  ? sendPage(s)
                                                 : endDoc(s, 0);
        EXPECT_EQ(got, step.result) << step.name;
        EXPECT_EQ(p->ddiFlags, step.flags) << step.name;
    }
    const Decoded d = decodeStream(jobBytes());
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(count(d, "BeginPage"), 2u);  // the repeated start changed nothing
    EXPECT_EQ(count(d, "EndPage"), 2u);
}

TEST_F(Job, FailedStartRefusesEveryPageAndEndsClean) {
    // Three pages a sheet and colour 4 are not settings this job can be printed with.
    // Values no dialog offers, written into the device mode as an application could.
    for (WORD id : {kSetPagesPerSheet, kSetColourSelect}) {
        SCOPED_TRACE(id);
        BYTE* byte = settingByte(id);
        ASSERT_NE(byte, nullptr);
        const BYTE kept = *byte;
        *byte = id == kSetPagesPerSheet ? 3 : 4;
        ASSERT_EQ(DrvDmaGetNumber(&spooled.dm, nullptr, id, 2), *byte);
        spool();
        DrvPdev* p = open();
        SURFOBJ* s = surfaceOf(p);
        EXPECT_FALSE(startDoc(s, const_cast<LPWSTR>(u"d"), jobId));
        EXPECT_EQ(p->ddiFlags, kDoc | kFailed);
        EXPECT_FALSE(startPage(s));
        EXPECT_TRUE(endDoc(s, 0));
        EXPECT_TRUE(jobBytes().empty());
        *byte = kept;
        // The next document of the same PDEV, with settings it can print, is a job of its own.
        reinterpret_cast<BYTE*>(&p->devmode)[byte - reinterpret_cast<BYTE*>(&spooled.dm)] = kept;
        spool();
        EXPECT_TRUE(startDoc(s, const_cast<LPWSTR>(u"d"), jobId));
        EXPECT_EQ(p->ddiFlags, kDoc);
        EXPECT_TRUE(startPage(s) && sendPage(s));
        EXPECT_TRUE(endDoc(s, 0));
        const Decoded d = decodeStream(jobBytes());
        ASSERT_EQ(d.status, 0) << d.error;
        EXPECT_EQ(count(d, "BeginPage"), 1u);
    }
}

TEST_F(Job, AbortAfterTwoPagesRunsTheAbortAlone) {
    spool();
    DrvPdev* p = open();
    SURFOBJ* s = surfaceOf(p);
    ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"d"), jobId));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(startPage(s) && sendPage(s));
    EXPECT_TRUE(endDoc(s, ED_ABORTDOC));
    EXPECT_EQ(p->ddiFlags, 0u);
    const std::vector<BYTE> bytes = jobBytes();
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("EndJob"), std::string::npos);
    EXPECT_EQ(text.find("TZJOBINFO"), std::string::npos);
}

TEST_F(Job, EndDocWithoutAPageOnlyCloses) {
    spool();
    DrvPdev* p = open();
    SURFOBJ* s = surfaceOf(p);
    ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"d"), jobId));
    EXPECT_TRUE(endDoc(s, 0));
    EXPECT_TRUE(jobBytes().empty());
}

TEST_F(Job, ResetBetweenPagesGoesOnInTheSameStream) {
    spool();
    DrvPdev* a = open();
    SURFOBJ* sa = surfaceOf(a);
    ASSERT_TRUE(startDoc(sa, const_cast<LPWSTR>(u"d"), jobId));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(startPage(sa) && sendPage(sa));
    a->extState.extEnabled = 1;
    a->extState.bandGroup = 7;
    void* work = a->imageBuffer;
    DrvPdev* b = open();
    ASSERT_TRUE(resetPdev(reinterpret_cast<DHPDEV>(a), reinterpret_cast<DHPDEV>(b)));
    EXPECT_EQ(b->ddiFlags, kDoc | kBegun | kDdiContinuedAfterReset);
    // The application's extension state and the image work buffer go on with the job.
    EXPECT_EQ(b->extState.extEnabled, 1u);
    EXPECT_EQ(b->extState.bandGroup, 7);
    EXPECT_EQ(b->imageBuffer, work);
    EXPECT_EQ(a->imageBuffer, nullptr);
    disablePdev(reinterpret_cast<DHPDEV>(a));  // frees neither the writer nor the fonts
    pdevs.erase(pdevs.begin());
    SURFOBJ* sb = surfaceOf(b);
    EXPECT_TRUE(startDoc(sb, const_cast<LPWSTR>(u"d"), jobId));
    EXPECT_TRUE(startPage(sb));
    EXPECT_EQ(b->ddiFlags & kDdiContinuedAfterReset, 0u);
    EXPECT_TRUE(sendPage(sb));
    EXPECT_TRUE(endDoc(sb, 0));
    const Decoded d = decodeStream(jobBytes());
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(count(d, "BeginSession"), 1u);
    EXPECT_EQ(count(d, "BeginPage"), 3u);
    EXPECT_EQ(count(d, "@PJL COMMENT TZJOBINFO PAGEINFO="), 3u);
}

// The job's image coding and its held images belong to the job: a reset between pages keeps
// coding the images as the job's setting says, and the job's end releases them once, from the
// PDEV that ended it.
TEST_F(Job, ResetBetweenPagesKeepsTheJobsImageCoding) {
    const rendertest::Picture granite = rendertest::magick("granite:", 128, 128, false);
    ASSERT_FALSE(granite.pixels.empty());
    struct Case {
        const char* what;
        INT32 setting;       // 330
        const char* mode;    // the CompressMode of the image's first block
    } const cases[] = {
        {"JPEG", 2, "2"},
        {"lossless", 1, "3"},
        {"none", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(kSetRasterTemp, c.setting);
        spool();
        engtest::EngineObjects eng;
        SURFOBJ* picture = rendertest::bitmapOf(eng, granite);
        XLATEOBJ* xlate = eng.xlate(BMF_24BPP);
        RECTL box{300, 400, 300 + 128, 400 + 128};
        POINTL origin{0, 0};
        auto draw = [&](DrvPdev* p) {
            SURFOBJ* s = surfaceOf(p);
            return startPage(s) && bitBlt(s, picture, nullptr, nullptr, xlate, &box, &origin, nullptr, nullptr,
                                          nullptr, 0xCCCC) &&
                   sendPage(s);
        };
        DrvPdev* a = open();
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(startDoc(surfaceOf(a), const_cast<LPWSTR>(u"d"), jobId));
        ASSERT_TRUE(draw(a));
        void* state = a->rasterTemp;
        ImageList* list = a->imageList;
        ASSERT_TRUE(state && list);
        DrvPdev* b = open();
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(resetPdev(reinterpret_cast<DHPDEV>(a), reinterpret_cast<DHPDEV>(b)));
        EXPECT_EQ(b->rasterTemp, state);
        EXPECT_EQ(b->imageList, list);
        EXPECT_EQ(a->rasterTemp, nullptr);
        EXPECT_EQ(a->imageList, nullptr) << "the old PDEV keeps nothing the job frees";
        disablePdev(reinterpret_cast<DHPDEV>(a));
        pdevs.erase(std::find(pdevs.begin(), pdevs.end(), a));
        EXPECT_TRUE(startDoc(surfaceOf(b), const_cast<LPWSTR>(u"d"), jobId));
        EXPECT_TRUE(draw(b));
        EXPECT_TRUE(endDoc(surfaceOf(b), 0));
        // Both went with the job's end: the memory's table no longer knows either block.
        EXPECT_EQ(GlobalFlags(state), UINT(GMEM_INVALID_HANDLE)) << "the image state is released";
        EXPECT_EQ(GlobalFlags(list), UINT(GMEM_INVALID_HANDLE)) << "the image list is released";
        EXPECT_EQ(b->rasterTemp, nullptr);
        EXPECT_EQ(b->imageList, nullptr);
        const std::vector<BYTE> bytes = jobBytes();
        const Decoded d = decodeStream(bytes);
        ASSERT_EQ(d.status, 0) << d.error;
        EXPECT_EQ(count(d, "BeginPage"), 2u);
        const auto images = rendertest::decodeImages(bytes, "");
        ASSERT_EQ(images.size(), 2u);
        for (const auto& im : images) EXPECT_EQ(im.modes.substr(0, 1), c.mode) << im.modes;
        // The same picture coded the same way on either side of the reset.
        EXPECT_EQ(images[1].pixels, images[0].pixels);
        EXPECT_EQ(images[1].modes, images[0].modes);
        disablePdev(reinterpret_cast<DHPDEV>(b));
        pdevs.erase(std::find(pdevs.begin(), pdevs.end(), b));
    }
}

// A setting of a PDEV's device mode: a number at the width its table keeps it, or a text.
std::u16string settingOf(DrvPdev* p, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, &p->devmode, nullptr, &kind, &size, &value)) return u"<unread>";
    if (kind == 6) {
        const auto* text = reinterpret_cast<const char16_t*>(value);
        return text ? std::u16string(text) : u"<null>";
    }
    const UINT64 mask = size >= 8 ? ~UINT64(0) : (UINT64(1) << (8 * size)) - 1;
    const std::string digits = std::to_string(value & mask);
    return std::u16string(digits.begin(), digits.end());
}

// The settings a reset in the middle of a job may change: the paper and its orientation, which
// the application asked for, and duplex only where the job's device mode lets it. Everything
// else is the job's own and stays as the job began.
struct ResetSetting {
    WORD id;
    INT32 job, asked;  // the job's device mode, the one the reset brings
    const char16_t *jobText, *askedText;
    bool taken;  // the reset's value wins
};

TEST_F(Job, ResetDuringAJobKeepsTheJobsSettingsAndTakesThePaper) {
    constexpr WORD kNdevWord = 0x701;  // a value of the user interface's NdevData
    for (const bool duplexFollows : {false, true}) {
        SCOPED_TRACE(duplexFollows ? "duplex follows the reset" : "duplex stays the job's");
        const std::vector<ResetSetting> table = {
            {kSetOrientation, 1, 2, nullptr, nullptr, true},
            {kSetPaperSize, 9, 1, nullptr, nullptr, true},
            {kSetPaperLength, 2970, 2794, nullptr, nullptr, true},
            {kSetPaperWidth, 2100, 2159, nullptr, nullptr, true},
            {kSetPaperSource, 1, 2, nullptr, nullptr, true},
            {kSetFormName, 0, 0, u"A4", u"Letter", true},
            {kSetDuplex, 2, 1, nullptr, nullptr, duplexFollows},
            {kSetCopies, 2, 7, nullptr, nullptr, false},
            {kSetCollate, 1, 0, nullptr, nullptr, false},
            {kSetScale, 100, 90, nullptr, nullptr, false},
            {kSetColourSelect, 2, 1, nullptr, nullptr, false},
            {kNdevWord, 5, 9, nullptr, nullptr, false},
            {kSetFormFileName, 0, 0, u"C:\\Forms\\job.frm", u"C:\\Forms\\reset.frm", false},
        };
        auto apply = [&](bool asked) {
            for (const ResetSetting& r : table) {
                if (r.jobText)
                    setText(r.id, asked ? r.askedText : r.jobText);
                else
                    set(r.id, asked ? r.asked : r.job);
            }
            set(kSetResetTakesDuplex, asked ? 0 : duplexFollows ? 1 : 0);
        };
        apply(false);
        spool();
        DrvPdev* a = open();
        ASSERT_NE(a, nullptr);
        SURFOBJ* sa = surfaceOf(a);
        ASSERT_TRUE(startDoc(sa, const_cast<LPWSTR>(u"d"), jobId));
        ASSERT_TRUE(startPage(sa) && sendPage(sa));
        // What the job keeps besides its settings: the page switches and the tail's paper.
        a->stampDrawing = a->jobDataDrawing = a->pageTurn = a->sideStampFlag = 1;
        a->tail.paperCode = 9, a->tail.formCode = 41, a->tail.left = 42, a->tail.bottom = 43;
        a->tail.formsFromPrinter = 1;
        a->resetDuringJob = 1;
        apply(true);
        DrvPdev* b = open();
        ASSERT_NE(b, nullptr);
        std::vector<std::u16string> jobValues, askedValues;
        for (const ResetSetting& r : table) {
            jobValues.push_back(settingOf(a, r.id));
            askedValues.push_back(settingOf(b, r.id));
            ASSERT_NE(jobValues.back(), askedValues.back()) << "setting " << r.id << " does not tell the two apart";
        }
        const DWORD askedFormsFlag = b->tail.formsFromPrinter;
        ASSERT_TRUE(resetPdev(reinterpret_cast<DHPDEV>(a), reinterpret_cast<DHPDEV>(b)));
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_EQ(settingOf(b, table[i].id), table[i].taken ? askedValues[i] : jobValues[i])
                << "setting " << table[i].id;
        EXPECT_EQ(b->stampDrawing, 1u);
        EXPECT_EQ(b->jobDataDrawing, 1u);
        EXPECT_EQ(b->pageTurn, 1u);
        EXPECT_EQ(b->sideStampFlag, 1u);
        EXPECT_EQ(b->tail.paperCode, 9);
        EXPECT_EQ(b->tail.formCode, 41);
        EXPECT_EQ(b->tail.left, 42);
        EXPECT_EQ(b->tail.bottom, 43);
        EXPECT_EQ(b->tail.formsFromPrinter, askedFormsFlag) << "the tail's switches are the new device mode's";
        EXPECT_EQ(b->resetDuringJob, 1u);
        EXPECT_EQ(b->ddiFlags, kDoc | kBegun | kDdiContinuedAfterReset);
        EXPECT_NE(b->jobFlags & kJobSetupPending, 0u) << "the next page reads its layout again";
        b->stampDrawing = b->jobDataDrawing = b->sideStampFlag = 0;
        const Decoded d = onePageAfterReset(a, b);
        ASSERT_EQ(d.status, 0) << d.error;
        EXPECT_EQ(count(d, "BeginSession"), 1u);
        std::vector<std::string> pages;
        for (const std::string& l : d.lines)
            if (l.rfind("BeginPage", 0) == 0) pages.push_back(l);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_NE(pages[0], pages[1]) << "the page after the reset is on the paper it asked for";
        disablePdev(reinterpret_cast<DHPDEV>(b));
        pdevs.erase(std::find(pdevs.begin(), pdevs.end(), b));
    }
}

// The settings the pages read at each side and page are taken once a document: a value written
// into the device mode behind the job's back reaches no later page, while the device mode the
// interface's escape hands over and the one a reset brings are taken again.
TEST_F(Job, PageSettingsAreTakenOnceADocumentAndAgainWithEachNewDeviceMode) {
    set(kSetPaperSource, 1);
    set(kSetFrames, 0);
    spool();
    DrvPdev* a = open();
    ASSERT_NE(a, nullptr);
    SURFOBJ* sa = surfaceOf(a);
    ASSERT_TRUE(startDoc(sa, const_cast<LPWSTR>(u"d"), jobId));
    ASSERT_TRUE(startPage(sa) && sendPage(sa));
    EXPECT_EQ(a->pageSettings.paperSource, 1u);
    EXPECT_EQ(a->pageSettings.frames, 0u);
    EXPECT_TRUE(a->pageSettings.capabilitiesKnown);

    setIn(&a->devmode, kSetPaperSource, 2);
    setIn(&a->devmode, kSetFrames, 1);
    ASSERT_TRUE(startPage(sa) && sendPage(sa));
    EXPECT_EQ(a->pageSettings.paperSource, 1u) << "taken once a document";
    EXPECT_EQ(a->pageSettings.frames, 0u);

    DrvDevmode given = a->devmode;
    setIn(&given, kSetPaperSource, 3);
    ASSERT_EQ(esc(a, kEscWriteDevmode, sizeof given, &given, 0, nullptr), 1u);
    EXPECT_EQ(a->pageSettings.paperSource, 3u) << "the escape's device mode";
    EXPECT_EQ(a->pageSettings.frames, 1u);

    set(kSetPaperSource, 4);
    DrvPdev* b = open();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(resetPdev(reinterpret_cast<DHPDEV>(a), reinterpret_cast<DHPDEV>(b)));
    EXPECT_EQ(b->pageSettings.paperSource, 4u) << "the reset's device mode";
    EXPECT_EQ(b->pageSettings.frames, 1u) << "a setting of the job's own, which the reset keeps";
    const Decoded d = onePageAfterReset(a, b);
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(count(d, "BeginPage"), 3u);
    disablePdev(reinterpret_cast<DHPDEV>(b));
    pdevs.erase(std::find(pdevs.begin(), pdevs.end(), b));
}

// What the user interface announced for a job before its document started, and a document
// started but not yet begun, go over to the reset PDEV: NdevData and the job's objects from the
// old device mode, everything else from the new one.
TEST_F(Job, ResetBeforeTheJobBeginsKeepsWhatTheInterfaceGaveIt) {
    constexpr WORD kNdevWord = 0x701;
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "document started" : "job announced only");
        set(kSetCopies, 2);
        set(kNdevWord, 5);
        setText(kSetFormFileName, u"C:\\Forms\\job.frm");
        spool();
        DrvPdev* a = open();
        ASSERT_NE(a, nullptr);
        SURFOBJ* sa = surfaceOf(a);
        BYTE info[768] = {};
        ASSERT_EQ(esc(a, kEscWriteJobData, sizeof info, info, 0, nullptr), 1u);
        void* jobData = a->jobData;
        ASSERT_NE(jobData, nullptr);
        ASSERT_EQ(esc(a, kEscUiStarted, 0, nullptr, 0, nullptr), 1u);
        if (started) {
            ASSERT_TRUE(startDoc(sa, const_cast<LPWSTR>(u"d"), jobId));
        }
        set(kSetCopies, 7);
        set(kNdevWord, 9);
        setText(kSetFormFileName, u"C:\\Forms\\reset.frm");
        DrvPdev* b = open();
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(resetPdev(reinterpret_cast<DHPDEV>(a), reinterpret_cast<DHPDEV>(b)));
        EXPECT_EQ(settingOf(b, kSetCopies), u"7");
        EXPECT_EQ(settingOf(b, kNdevWord), u"5");
        EXPECT_EQ(settingOf(b, kSetFormFileName), u"C:\\Forms\\job.frm");
        EXPECT_EQ(b->jobData, jobData);
        EXPECT_EQ(a->jobData, nullptr);
        EXPECT_EQ(b->resetDuringJob, 1u) << "the announcement goes on with the job";
        EXPECT_EQ(b->ddiFlags, (started ? kDoc : 0) | kDdiContinuedAfterReset);
        disablePdev(reinterpret_cast<DHPDEV>(a));
        pdevs.erase(std::find(pdevs.begin(), pdevs.end(), a));
        // The new PDEV prints the document: in the stream the old one opened, or in its own.
        SURFOBJ* sb = surfaceOf(b);
        EXPECT_TRUE(startDoc(sb, const_cast<LPWSTR>(u"d"), jobId));
        EXPECT_NE(b->spoolWriter, nullptr);
        EXPECT_TRUE(startPage(sb) && sendPage(sb));
        EXPECT_TRUE(endDoc(sb, 0));
        const Decoded d = decodeStream(jobBytes());
        ASSERT_EQ(d.status, 0) << d.error;
        EXPECT_EQ(count(d, "BeginSession"), 1u);
        EXPECT_EQ(count(d, "BeginPage"), 1u);
        EXPECT_TRUE(has(d, "@CPYS=7")) << "the job begins with the new copies";
        disablePdev(reinterpret_cast<DHPDEV>(b));
        pdevs.erase(std::find(pdevs.begin(), pdevs.end(), b));
    }
}

// A reset that cannot go on with the job leaves the job whole on the old PDEV.
TEST_F(Job, RefusedResetLeavesTheJobWhereItWas) {
    spool();
    DrvPdev* a = open();
    SURFOBJ* sa = surfaceOf(a);
    ASSERT_TRUE(startDoc(sa, const_cast<LPWSTR>(u"d"), jobId));
    ASSERT_TRUE(startPage(sa));
    ASSERT_EQ(beginDrawing(a), 1u);  // a logical page is open in the stream
    SpoolWriter* writer = a->spoolWriter;
    DrvPdev* b = open();
    EXPECT_FALSE(resetPdev(reinterpret_cast<DHPDEV>(a), reinterpret_cast<DHPDEV>(b)));
    EXPECT_EQ(a->spoolWriter, writer);
    EXPECT_EQ(b->spoolWriter, nullptr);
    EXPECT_EQ(b->ddiFlags, 0u);
    EXPECT_TRUE(sendPage(sa));
    EXPECT_TRUE(endDoc(sa, 0));
    const Decoded d = decodeStream(jobBytes());
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(count(d, "BeginPage"), 1u);
    // A started document without its drawing state has nothing to go on with.
    spool();
    DrvPdev* c = open();
    SURFOBJ* sc = surfaceOf(c);
    ASSERT_TRUE(startDoc(sc, const_cast<LPWSTR>(u"d"), jobId));
    GState* kept = c->drawState;
    c->drawState = nullptr;
    SetLastError(0);
    EXPECT_FALSE(resetPdev(reinterpret_cast<DHPDEV>(c), reinterpret_cast<DHPDEV>(b)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    c->drawState = kept;
    EXPECT_TRUE(endDoc(sc, 0));
    (void)jobBytes();
}

TEST_F(Job, TwoSidedJobOnTheWire) {
    set16(kSetDuplex, 2);
    set16(kSetCopies, 3);
    spool();
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    SYSTEMTIME t{2025, 2, 1, 3, 9, 5, 7, 0};
    FILETIME local{}, utc{};
    ASSERT_TRUE(SystemTimeToFileTime(&t, &local) && LocalFileTimeToFileTime(&local, &utc));
    clock->setWallFileTime(INT64(utc.dwHighDateTime) << 32 | utc.dwLowDateTime);
    DrvPdev* p = open();
    const bool printed = print(p, 2);
    plat::setClock(nullptr);
    ASSERT_TRUE(printed);
    const std::vector<BYTE> bytes = jobBytes();
    const std::string text(bytes.begin(), bytes.end());
    const Decoded d = decodeStream(bytes);
    ASSERT_EQ(d.status, 0) << d.error;
    // The stream header, whole, right after the job header.
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof(os);
    ASSERT_TRUE(GetVersionExW(&os));
    char header[96];
    std::snprintf(header, sizeof header, ") HP-PCL XL;2;1;TZQPL2-0.0.0,WINNT-%x.%x,QPL2DRV-1.0.2.0\n",
                  unsigned(os.dwMajorVersion), unsigned(os.dwMinorVersion));
    EXPECT_NE(text.find(header), std::string::npos);
    EXPECT_TRUE(has(d, "BeginSession UnitsPerMeasure=uint16_xy:600,600 Measure=ubyte:0 ErrorReport=ubyte:0"))
        << d.lines[0];
    EXPECT_TRUE(hasComment(d, "\"[2025,02/03,09:05:07][Quarterly report][FILE:]\""));
    EXPECT_TRUE(hasComment(d, "ms]StartPage\""));
    EXPECT_TRUE(hasComment(d, "ms]EndJob\""));
    EXPECT_TRUE(has(d, "ESTIMATEDSHEETS=3"));  // one sheet, three copies
    // A4 from the automatic tray, and no page copies of its own: the header asks for them.
    EXPECT_EQ(count(d, "BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 MediaSize=ubyte:2"), 2u);
    EXPECT_EQ(count(d, "EndPage"), 2u);
    EXPECT_FALSE(has(d, "PageCopies"));
    EXPECT_TRUE(has(d, "@PJL SET JOBATTR=\"@CPYS=3\""));
    EXPECT_EQ(count(d, "@PJL COMMENT TZJOBINFO PAGEINFO=SIZE[210.0X297.0]:MODE[MONOCHROME]:INTRAY[0]:DUPLEX[DUPLEX]"),
              2u);
    EXPECT_TRUE(has(d, "SIZE[210.0X297.0]"));
    EXPECT_TRUE(has(d, "DUPLEX[DUPLEX]") || has(d, "DUPLEX[TUMBLE]"));
    EXPECT_TRUE(has(d, "PAGECOPIES=3"));
}

TEST_F(Job, ReverseOrderOnePageGetsItsBlankBack) {
    set16(kSetDuplex, 2);
    set(kSetReverseOrder, 1);
    spool();
    DrvPdev* p = open();
    ASSERT_TRUE(print(p, 1));
    const Decoded d = decodeStream(jobBytes());
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_TRUE(hasComment(d, "skip backface of duplex"));
    EXPECT_TRUE(has(d, "TZCC=00"));
    EXPECT_EQ(count(d, "BeginPage"), 2u);
}

TEST_F(Job, FourPagesASideEndTheLastSideAtTheJobsEnd) {
    *settingByte(kSetPagesPerSheet) = 4;
    spool();
    DrvPdev* p = open();
    ASSERT_TRUE(print(p, 6));
    const Decoded d = decodeStream(jobBytes());
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(count(d, "BeginPage"), 2u);
    EXPECT_TRUE(hasComment(d, "EndJob with left Nup"));
    EXPECT_EQ(count(d, "EndPage"), 2u);
}

// The reader takes a job in the bare job-control dialect as it takes one in PJL.
TEST_F(Job, BareDialectJobReadsWhole) {
    spool();
    DrvPdev* p = open();
    ASSERT_TRUE(print(p, 1));
    const std::vector<BYTE> bytes = jobBytes();
    const std::string job(bytes.begin(), bytes.end()), uel = "\x1B%-12345X";
    const size_t stream = job.find(") HP-PCL XL"), trailer = job.rfind(uel);
    ASSERT_TRUE(stream != std::string::npos && trailer > stream);
    for (auto [header, ok] : {std::pair<std::string, bool>{"@JOAU=1\r\n@CPYS=1@BKTP=2\r\n", true},
                              {"@JOAU=\"1\"\r\n", false},
                              {"@joau=1\r\n", false}}) {
        const std::string bare = uel + header + job.substr(stream, trailer - stream) + uel + "@EOJO\r\n";
        const Decoded d = decodeStream(std::vector<BYTE>(bare.begin(), bare.end()));
        EXPECT_EQ(d.status == 0, ok) << header << d.error;
        if (ok) {
            EXPECT_TRUE(has(d, "@CPYS=1@BKTP=2"));
        }
    }
}

TEST_F(Job, EndDocReportsAJobThatCouldNotBeFinished) {
    spool();
    DrvPdev* p = open();
    SURFOBJ* s = surfaceOf(p);
    ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"d"), jobId));
    ASSERT_TRUE(startPage(s) && sendPage(s));
    // The spooler drops the job under the driver: its end cannot be written.
    ASSERT_TRUE(AbortPrinter(printer));
    jobId = 0;
    EXPECT_FALSE(endDoc(s, 0));
    EXPECT_EQ(p->ddiFlags, 0u);
}

TEST_F(Job, PageMarginsThatMeetThePaperAreIgnored) {
    set(kSetTailMargins, 1);
    spool();
    DrvPdev* p = open();
    SURFOBJ* s = surfaceOf(p);
    ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"d"), jobId));
    const WORD form = WORD(p->tail.formCode + 1);
    for (auto [left, right, taken] : {std::tuple<WORD, WORD, bool>{100, 200, true}, {1000, 1100, false}}) {
        const WORD record[5] = {form, left, right, 80, 90};
        ASSERT_EQ(esc(p, kEscPageRecord, sizeof record, record, 0, nullptr), 1u);
        ASSERT_TRUE(startPage(s));
        ASSERT_EQ(beginDrawing(p), 1u);
        const SheetLayout& d = p->pageState.document;
        ASSERT_EQ(d.paperWidth, 2100);
        EXPECT_EQ(d.marginLeft, taken ? left : d.offsetX) << left;
        EXPECT_EQ(d.marginTop, taken ? 80 : d.offsetY) << left;
        ASSERT_TRUE(sendPage(s));
        // The next page's setup is read again from the new record.
        p->jobFlags |= kJobSetupPending;
    }
    EXPECT_TRUE(endDoc(s, 0));
    (void)jobBytes();
}

// A form-creation job's pages go into a form file: it begins with the stream header alone.
TEST_F(Job, FormCreationBeginsWithTheStreamHeaderAlone) {
    rendertest::MemorySink sinks[2];
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        set(kSetFormMode, form);
        spool();
        DrvPdev* p = open();
        SURFOBJ* s = surfaceOf(p);
        ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"Letterhead"), jobId));
        SpoolWriter_SetSink(p->spoolWriter, sinks[form].sink());
        // The job begun as its first page begins it, its device mode taken.
        p->jobFlags |= kJobBegun;
        p->jobDevmode = p->devmode;
        ASSERT_EQ(Job_Begin(p, 0), 0);
        ASSERT_EQ(SpoolWriter_Flush(p->spoolWriter), 0);
        const std::string text(sinks[form].bytes.begin(), sinks[form].bytes.end());
        const size_t header = text.find(") HP-PCL XL;2;1;");
        ASSERT_NE(header, std::string::npos);
        const size_t end = text.find('\n', header);
        ASSERT_NE(end, std::string::npos);
        if (form) {
            EXPECT_EQ(header, 0u);
            EXPECT_EQ(end + 1, text.size()) << rendertest::hex(sinks[form].bytes);
        } else {
            EXPECT_EQ(text.rfind("\x1B%-12345X", 0), 0u);  // the wrapper first
            const Decoded d = decodeStream(std::vector<BYTE>(sinks[form].bytes.begin() + std::ptrdiff_t(end + 1),
                                                             sinks[form].bytes.end()),
                                           "none");
            ASSERT_EQ(d.status, 0) << d.error;
            ASSERT_FALSE(d.lines.empty());
            EXPECT_EQ(d.lines[0].rfind("BeginSession", 0), 0u) << d.lines[0];
            EXPECT_TRUE(hasComment(d, "[Letterhead]"));
        }
        EXPECT_TRUE(endDoc(s, ED_ABORTDOC));
        (void)jobBytes();
    }
}

TEST_F(Job, JobDataOwnerAndDocumentName) {
    spool();
    DrvPdev* p = open();
    SURFOBJ* s = surfaceOf(p);
    ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"Plan"), jobId));
    BYTE info[768] = {};
    const char16_t user[] = u"Ana\"Q";
    std::memcpy(info + 144, user, sizeof user);
    ASSERT_EQ(esc(p, kEscWriteJobData, 768, info, 0, nullptr), 1u);
    auto* data = static_cast<JobDataRecord*>(p->jobData);
    ASSERT_TRUE(data && data->parts[1]);
    // Without an owner setting the sender's name stands, without its quote.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data->parts[1])), u"AnaQ");
    BYTE back[768] = {};
    EXPECT_EQ(esc(p, kEscReadJobData, 0, nullptr, 768, back), 1u);
    WORD side = 0;
    std::memcpy(&side, back + 730, 2);
    EXPECT_EQ(side, 1);
    EXPECT_TRUE(endDoc(s, 0));
    (void)jobBytes();
}

TEST(FaxFile, OnlyOursInTheTemporaryFolderIsDeleted) {
    WCHAR temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::u16string t(temp);
    struct Case {
        std::u16string path;
        bool ours;
    } const cases[] = {
        {t + u"TZF1A2.tmp", true},      {t + u"sub\\TZF1A2.tmp", false}, {t + u"..\\boot.ini", false},
        {t + u"..", false},             {t, false},                       {u"C:\\Users\\x\\fax.dat", false},
        {u"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FaxFile_IsOurs(c.path.c_str()), c.ours) << plat::toUtf8(c.path);
}

// --- escapes ---

TEST_F(Job, PrivateEscapeSizes) {
    DrvPdev* p = open();
    std::vector<BYTE> big(6000);
    const BYTE zero4[4] = {};
    struct Case {
        ULONG code;
        ULONG in, out;
        ULONG result;
    } const cases[] = {
        {kEscReadDevmode, 0, 5432, 1},         {kEscReadDevmode, 0, 5431, 0xFFFFFFFF},
        {kEscReadDevmode, 0, 5456, 0xFFFFFFFF}, {kEscWriteDevmode, 5432, 0, 1},
        {kEscWriteDevmode, 5431, 0, 0xFFFFFFFF}, {kEscWritePrinterData, 4736, 0, 1},
        {kEscWritePrinterData, 4737, 0, 0xFFFFFFFF}, {kEscPageRecord, 10, 0, 1},
        {kEscPageRecord, 9, 0, 0xFFFFFFFF},     {kEscReadExtState, 0, 12, 1},
        {kEscReadExtState, 0, 11, 0xFFFFFFFF},  {kEscWriteExtState, 12, 0, 1},
        {kEscWriteExtState, 13, 0, 0xFFFFFFFF}, {kEscSharedWarning, 4, 0, 1},
        {kEscSharedWarning, 3, 0, 0xFFFFFFFF},  {kEscDocRecord, 2112, 0, 1},
        {kEscDocRecord, 2111, 0, 0xFFFFFFFF},   {kEscValue8, 8, 0, 1},
        {kEscValue8, 7, 0, 0xFFFFFFFF},         {kEscOverlayQuery, 4, 44, 1},
        {kEscOverlayQuery, 4, 43, 0xFFFFFFFF},  {kEscReadJobData, 0, 768, 0xFFFFFFFF},  // nothing stored
        {kEscWriteJobData, 767, 0, 0xFFFFFFFF}, {kEscCopyRecords, 15, 0, 0xFFFFFFFF},
        {kEscFaxFlag, 0, 4, 1},                 {kEscFaxFlag, 0, 3, 0},
        {kEscJobActive, 0, 3, 0xFFFFFFFF},      {0x5022, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::fill(big.begin(), big.end(), 0);
        std::vector<BYTE> out(c.out + 1);
        const void* in = c.in ? big.data() : zero4;
        EXPECT_EQ(esc(p, c.code, c.in, in, c.out, c.out ? out.data() : nullptr), c.result)
            << std::hex << c.code << std::dec << " " << c.in << "/" << c.out;
    }
    // Every private code, by the low 16 bits of the queried code.
    const ULONG codes[] = {0x5001, 0x5002, 0x5003, 0x5004, 0x5005, 0x5006, 0x5007, 0x5008, 0x5009, 0x500A,
                           0x500B, 0x5010, 0x5020, 0x5021, 0x5023, 0x5024, 0x5025, 0x5028, 0x5029, 0x502A,
                           0x502B, 0x502C, 0x502D, 0x502E, 0x502F, 0x5030, 0x5031, 0x5100};
    for (ULONG code : codes) {
        const DWORD queried = 0xABCD0000u | code;
        EXPECT_EQ(esc(p, QUERYESCSUPPORT, 4, &queried, 0, nullptr), 1u) << std::hex << code;
    }
    const DWORD other = 0x5022;
    EXPECT_EQ(esc(p, QUERYESCSUPPORT, 4, &other, 0, nullptr), 0u);
    EXPECT_EQ(esc(p, QUERYESCSUPPORT, 0, nullptr, 0, nullptr), 0xFFFFFFFFu);
    // A fresh PDEV holds no block of its own: the size is 0.
    const WORD selector = 0;
    DWORD size = 99;
    EXPECT_EQ(esc(p, kEscReadBlock, 2, &selector, 4, &size), 1u);
    EXPECT_EQ(size, 0u);
    const BYTE block[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(esc(p, kEscBlock31, 5, block, 0, nullptr), 1u);
    const WORD one = 1;
    BYTE back[6] = {};
    EXPECT_EQ(esc(p, kEscReadBlock, 2, &one, 6, back), 0xFFFFFFFFu);
    EXPECT_EQ(esc(p, kEscReadBlock, 2, &one, 5, back), 1u);
    EXPECT_EQ(std::memcmp(back, block, 5), 0);
}

// What an application can send any private code: no buffer, a buffer one size off, or a value
// the code has no meaning for. None of them may change the PDEV or read past the buffer.
TEST_F(Job, PrivateEscapeInputsLeftOutOrWrong) {
    DrvPdev* p = open();
    ASSERT_NE(p, nullptr);
    enum In { kNone, kZeros, kOne, kTwo };
    struct Case {
        ULONG code;
        In in;
        ULONG inSize, outSize;
        bool out;
        ULONG result;
    } const cases[] = {
        // The drawing brackets: a buffer of another size is no request, a request outside a
        // page fails, the mode can always be asked.
        {kEscStampBracket, kOne, 3, 0, false, 1},           {kEscStampBracket, kOne, 4, 0, false, 0xFFFFFFFF},
        {kEscStampBracket, kNone, 0, 4, true, 1},           {kEscInfoBracket, kOne, 3, 0, false, 1},
        {kEscInfoBracket, kOne, 4, 0, false, 0xFFFFFFFF},   {kEscInfoBracket, kNone, 0, 4, true, 1},
        // The origin: another size moves nothing; a real one needs a page to begin.
        {kEscOrigin, kZeros, 7, 0, false, 1},               {kEscOrigin, kNone, 8, 0, false, 1},
        {kEscOrigin, kZeros, 8, 0, false, 0xFFFFFFFF},
        {kEscReadJobData, kNone, 0, 767, true, 0xFFFFFFFF}, {kEscReadJobData, kNone, 0, 768, false, 0xFFFFFFFF},
        {kEscWriteJobData, kNone, 768, 0, false, 0xFFFFFFFF}, {kEscWriteJobData, kZeros, 769, 0, false, 0xFFFFFFFF},
        {kEscPageCounter, kNone, 0, 0, false, 1},           {kEscPageCounter, kNone, 0, 4, true, 1},
        {kEscUiStarted, kNone, 0, 0, false, 1},
        {kEscBlockBracket, kNone, 2, 0, false, 0xFFFFFFFF}, {kEscBlockBracket, kZeros, 1, 0, false, 0xFFFFFFFF},
        {kEscBlockBracket, kTwo, 2, 0, false, 1},           // neither opens nor closes
        {kEscDocumentName, kZeros, 0, 0, false, 0xFFFFFFFF}, {kEscDocumentName, kNone, 522, 0, false, 0xFFFFFFFF},
        {kEscDocumentName, kZeros, 522, 0, false, 0xFFFFFFFF},  // an empty name
        {kEscFaxData, kNone, 2184, 0, false, 0},            {kEscFaxData, kZeros, 2184, 0, false, 1},  // not a fax job
        {kEscBlockD, kNone, 5, 0, false, 0xFFFFFFFF},       {kEscBlockF, kNone, 5, 0, false, 0xFFFFFFFF},
        {kEscBlock31, kNone, 5, 0, false, 0xFFFFFFFF},
        {kEscReadBlock, kTwo, 2, 4, true, 0xFFFFFFFF},      {kEscReadBlock, kZeros, 1, 4, true, 0xFFFFFFFF},
        {kEscReadBlock, kZeros, 2, 3, true, 0xFFFFFFFF},    {kEscReadBlock, kZeros, 2, 4, false, 0xFFFFFFFF},
        {kEscReadBlock, kNone, 2, 4, true, 0xFFFFFFFF},
        {kEscPaperRegion, kNone, 2, 0, false, 0xFFFFFFFF},  {kEscPaperRegion, kZeros, 0, 0, false, 0xFFFFFFFF},
        {kEscWriteDevmode, kNone, 5432, 0, false, 0xFFFFFFFF}, {kEscWritePrinterData, kNone, 4736, 0, false, 0xFFFFFFFF},
        {kEscPageRecord, kNone, 10, 0, false, 0xFFFFFFFF},  {kEscReadExtState, kNone, 0, 12, false, 0xFFFFFFFF},
        {kEscWriteExtState, kNone, 12, 0, false, 0xFFFFFFFF}, {kEscSharedWarning, kNone, 4, 0, false, 0xFFFFFFFF},
        {kEscDocRecord, kNone, 2112, 0, false, 0xFFFFFFFF}, {kEscValue8, kNone, 8, 0, false, 0xFFFFFFFF},
    };
    p->jobLanguageFlag = 0;  // the fax block is taken only by a fax job, below
    const DrvDevmode devmode = p->devmode;
    const DWORD region = p->paperRegion;
    for (const Case& c : cases) {
        std::vector<BYTE> in(std::max<ULONG>(c.inSize, 4), 0), out(c.outSize + 1, 0xAB);
        if (c.in == kOne) in[0] = 1;
        if (c.in == kTwo) in[0] = 2;
        EXPECT_EQ(esc(p, c.code, c.inSize, c.in == kNone ? nullptr : in.data(), c.outSize, c.out ? out.data() : nullptr),
                  c.result)
            << std::hex << c.code << std::dec << " " << c.in << " " << c.inSize << "/" << c.outSize;
    }
    EXPECT_EQ(std::memcmp(&p->devmode, &devmode, sizeof devmode), 0);
    EXPECT_EQ(p->paperRegion, region);
    EXPECT_EQ(p->jobData, nullptr);
    EXPECT_EQ(p->block502D.data, nullptr);
    EXPECT_EQ(p->block5031.size, 0u);
    EXPECT_EQ(p->jobFlags, 0u);
    // A fax job takes a DFAX001 list of exactly its announced length, and nothing else.
    p->jobLanguageFlag = 1;
    std::vector<BYTE> list(2184, 0);
    const char16_t tag[] = u"DFAX001";
    std::memcpy(list.data(), tag, sizeof tag);
    list[16] = 1;  // one destination
    EXPECT_EQ(esc(p, kEscFaxData, 2183, list.data(), 0, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(p->faxList, nullptr);
    EXPECT_EQ(esc(p, kEscFaxData, 2184, std::vector<BYTE>(2184, 0).data(), 0, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(p->faxList, nullptr);
    EXPECT_EQ(esc(p, kEscFaxData, 2184, list.data(), 0, nullptr), 1u);
    EXPECT_NE(p->faxList, nullptr);
    p->jobLanguageFlag = 0;
}

TEST_F(Job, PaperRegionRebuildsOnlyADefaultOutputPaper) {
    const WORD own = WORD(Locale_GetPaperRegion(1)), other = own == 1 ? 2 : 1;
    struct Case {
        DWORD fromDefault;
        WORD region;
        bool rebuilt;
    } const cases[] = {{1, other, true}, {1, own, false}, {0, other, false}};
    for (const Case& c : cases) {
        DrvPdev* p = open();
        ASSERT_NE(p, nullptr);
        const PageForm built = p->outputForm;
        ASSERT_GT(built.width, 0);
        // A mark the rebuild wipes out.
        p->outputForm.fromDefault = c.fromDefault;
        p->outputForm.width = 1;
        EXPECT_EQ(esc(p, kEscPaperRegion, 2, &c.region, 0, nullptr), 1u);
        EXPECT_EQ(p->paperRegion, c.region);
        EXPECT_EQ(p->outputForm.width, c.rebuilt ? built.width : 1) << c.fromDefault << " " << c.region;
        if (c.rebuilt) {
            EXPECT_EQ(p->outputForm.height, built.height);
            EXPECT_EQ(p->outputForm.right, built.right);
            EXPECT_EQ(p->outputForm.fromDefault, 1u);
        }
    }
}

TEST_F(Job, CopyCountAndTechnology) {
    DrvPdev* p = open();
    const WORD limit = WORD(Ddd_GetNumber(description->main, 4, 2, 0));
    ASSERT_GT(limit, 1);
    for (auto [asked, given] : {std::pair<DWORD, DWORD>{0, 1}, {DWORD(limit) + 500, limit}, {2, 2}}) {
        DWORD out = 0;
        EXPECT_EQ(esc(p, SETCOPYCOUNT, 4, &asked, 4, &out), 1u);
        EXPECT_EQ(out, given) << asked;
        EXPECT_EQ(Pdev_GetSetting16(p, kSetCopies), given);
    }
    const DWORD query = SETCOPYCOUNT;
    EXPECT_EQ(esc(p, QUERYESCSUPPORT, 4, &query, 0, nullptr), 999u);
    char tech[8] = {};
    EXPECT_EQ(esc(p, GETTECHNOLOGY, 1, "x", 4, tech), 0u);
    EXPECT_EQ(esc(p, GETTECHNOLOGY, 1, "x", sizeof tech, tech), 1u);
    EXPECT_STREQ(tech, "PCL6");
    set(kSetCopyCountLocked, 1);
    DrvPdev* locked = open();
    DWORD asked = 3, out = 0;
    EXPECT_EQ(esc(locked, SETCOPYCOUNT, 4, &asked, 4, &out), 0xFFFFFFFFu);
    EXPECT_EQ(esc(locked, QUERYESCSUPPORT, 4, &query, 0, nullptr), 0u);
}

// A model of the family with a copy limit of 99, cover and insert trays, and the job owner
// from the printer's settings.
class VariantJob : public Job {
protected:
    void SetUp() override {
        model = M714E_VARIANT_DDD;
        Job::SetUp();
    }
};

TEST_F(VariantJob, CopyCountUnderALimitOf99) {
    ASSERT_EQ(Ddd_GetNumber(description->main, 4, 2, 0), 99u);
    DrvPdev* p = open();
    for (auto [asked, given] : {std::pair<DWORD, DWORD>{500, 99}, {99, 99}, {100, 99}, {0, 1}, {98, 98}}) {
        DWORD out = 0;
        EXPECT_EQ(esc(p, SETCOPYCOUNT, 4, &asked, 4, &out), 1u);
        EXPECT_EQ(out, given) << asked;
        EXPECT_EQ(Pdev_GetSetting16(p, kSetCopies), given) << asked;
    }
}


TEST_F(Job, OwnerChoiceWithoutTheCapability) {
    using S = std::vector<std::pair<WORD, INT32>>;
    using T = std::vector<std::pair<WORD, const char16_t*>>;
    const T names{{kSetOwnerNameA, u"Front desk"}, {kSetOwnerNameB, u"Night shift"}, {kSetOwnerNameForced, u"Kiosk"}};
    const std::vector<OwnerCase> cases = {
        {"nothing set", {}, names, kSentOwner},
        {"first side names its owner", S{{kSetOwnerKindA, 7}}, names, u"Front desk"},
        {"second side names its owner", S{{kSetOwnerSwitch, 1}, {kSetOwnerKindB, 7}}, names, u"Night shift"},
        {"the second side's kind is the one asked", S{{kSetOwnerSwitch, 1}, {kSetOwnerKindA, 7}}, names,
         kSentOwner},
        {"another kind", S{{kSetOwnerKindA, 3}}, names, kSentOwner},
        {"a forced name needs the capability", S{{kSetOwnerForcedA, 1}}, names, kSentOwner},
        {"a missing name", S{{kSetOwnerKindA, 7}}, T{{kSetOwnerNameB, u"Night shift"}}, kSentOwner},
    };
    checkOwners(cases);
}

TEST_F(VariantJob, OwnerChoiceWithTheCapability) {
    using S = std::vector<std::pair<WORD, INT32>>;
    using T = std::vector<std::pair<WORD, const char16_t*>>;
    const T names{{kSetOwnerNameA, u"Front desk"}, {kSetOwnerNameB, u"Night shift"}, {kSetOwnerNameForced, u"Kiosk"}};
    const std::vector<OwnerCase> cases = {
        {"nothing set", {}, names, kSentOwner},
        {"first side forced", S{{kSetOwnerForcedA, 1}, {kSetOwnerKindA, 7}}, names, u"Kiosk"},
        {"first side names its owner", S{{kSetOwnerKindA, 7}}, names, u"Front desk"},
        {"second side forced", S{{kSetOwnerSwitch, 1}, {kSetOwnerForcedB, 1}}, names, u"Kiosk"},
        {"the first side's force is not the second's", S{{kSetOwnerSwitch, 1}, {kSetOwnerForcedA, 1}}, names,
         kSentOwner},
        {"second side names its owner", S{{kSetOwnerSwitch, 1}, {kSetOwnerKindB, 7}}, names, u"Night shift"},
        {"a missing forced name", S{{kSetOwnerForcedA, 1}}, T{{kSetOwnerNameA, u"Front desk"}}, kSentOwner},
    };
    checkOwners(cases);
}

TEST_F(VariantJob, AnInsertNumberMakesABlankSheetFromTheInsertTray) {
    set(kSetInserts, 1);
    set(kSetInsertTray, 4);
    set(kSetInsertFirst, 2);  // before the second sheet
    spool();
    DrvPdev* p = open();
    ASSERT_TRUE(print(p, 3));
    const Decoded d = decodeStream(jobBytes());
    ASSERT_EQ(d.status, 0) << d.error;
    std::vector<std::string> pages;
    for (const std::string& l : d.lines)
        if (l.rfind("BeginPage", 0) == 0) pages.push_back(l);
    ASSERT_EQ(pages.size(), 4u);
    // The pages from the automatic tray, the inserted sheet from the multipurpose tray, empty.
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_NE(pages[i].find(i == 1 ? "MediaSource=ubyte:4 " : "MediaSource=ubyte:1 "), std::string::npos) << i;
    std::vector<std::string> records;
    for (const std::string& l : d.lines)
        if (l.rfind("@PJL COMMENT TZJOBINFO PAGEINFO=", 0) == 0) records.push_back(l);
    ASSERT_EQ(records.size(), 4u);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].find("MODE[EMPTY]") != std::string::npos, i == 1) << records[i];
}

TEST_F(Job, BlockSequenceMidJobStoresNothing) {
    spool();
    DrvPdev* p = open();
    SURFOBJ* s = surfaceOf(p);
    ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"Original"), jobId));
    // Before the first page the blocks are taken.
    const WORD open0 = 0, close1 = 1;
    WCHAR name[261] = {};
    const char16_t renamed[] = u"Re\"named\r\n";
    std::memcpy(name, renamed, sizeof renamed);
    EXPECT_EQ(esc(p, kEscBlockBracket, 2, &open0, 0, nullptr), 1u);
    EXPECT_EQ(esc(p, kEscDocumentName, sizeof name, name, 0, nullptr), 1u);
    EXPECT_EQ(esc(p, kEscBlockBracket, 2, &close1, 0, nullptr), 1u);
    EXPECT_EQ(std::u16string(p->jobLayout.documentName), u"Renamed");  // no quote or line end
    ASSERT_TRUE(startPage(s) && sendPage(s));
    // After the stream began, the sequence is locked: everything answers 1 and stays.
    std::vector<BYTE> devmode(5432, 0xEE);
    const char16_t later[] = u"Later";
    std::memcpy(name, later, sizeof later);
    EXPECT_EQ(esc(p, kEscBlockBracket, 2, &open0, 0, nullptr), 1u);
    EXPECT_EQ(esc(p, kEscDocumentName, sizeof name, name, 0, nullptr), 1u);
    EXPECT_EQ(esc(p, kEscWriteDevmode, 5432, devmode.data(), 0, nullptr), 1u);
    EXPECT_EQ(esc(p, kEscBlockD, 5, "block", 0, nullptr), 1u);
    EXPECT_EQ(esc(p, kEscBlockF, 5, "block", 0, nullptr), 1u);
    EXPECT_EQ(esc(p, kEscBlock31, 5, "block", 0, nullptr), 1u);
    EXPECT_EQ(std::u16string(p->jobLayout.documentName), u"Renamed");
    EXPECT_NE(p->devmode.pub.dmSize, 0xEEEE);
    EXPECT_EQ(p->block502D.data, nullptr);
    EXPECT_EQ(p->block502F.data, nullptr);
    EXPECT_EQ(p->block5031.data, nullptr);
    EXPECT_EQ(esc(p, kEscBlockBracket, 2, &close1, 0, nullptr), 1u);
    EXPECT_TRUE(endDoc(s, 0));
    (void)jobBytes();
}

TEST_F(Job, JobActiveWithAndWithoutTheStartMark) {
    spool();
    DrvPdev* p = open();
    SURFOBJ* s = surfaceOf(p);
    DWORD active = 7;
    EXPECT_EQ(esc(p, kEscJobActive, 0, nullptr, 4, &active), 0xFFFFFFFFu);  // no job, no mark
    EXPECT_EQ(active, 0u);
    const DWORD one = 1;
    EXPECT_EQ(esc(p, kEscUiStarted, 4, &one, 0, nullptr), 1u);
    EXPECT_EQ(esc(p, kEscJobActive, 0, nullptr, 4, &active), 1u);
    EXPECT_EQ(active, 1u);  // blocks not yet taken
    ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"d"), jobId));
    p->resetDuringJob = 0;
    EXPECT_EQ(esc(p, kEscJobActive, 0, nullptr, 4, &active), 1u);
    EXPECT_EQ(active, 1u);
    EXPECT_TRUE(endDoc(s, 0));
    (void)jobBytes();
}

TEST_F(Job, OverlayQueryFirstPageOnlyStamp) {
    setText(kSetStampName, u"Confidential");
    setText(kSetStampText, u"Confidential");
    set(kSetStampFirstPage, 1);
    spool();
    DrvPdev* p = open();
    SURFOBJ* s = surfaceOf(p);
    ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"d"), jobId));
    ASSERT_TRUE(p->jobLayout.stampOnPages);
    for (int page = 1; page <= 3; ++page) {
        ASSERT_TRUE(startPage(s));
        ASSERT_EQ(beginDrawing(p), 1u);
        const DWORD endOfPage = 0;
        BYTE answer[44] = {};
        EXPECT_EQ(esc(p, kEscOverlayQuery, 4, &endOfPage, 44, answer), 1u);
        DWORD flags[3];
        std::memcpy(flags, answer, sizeof flags);
        EXPECT_EQ(flags[1], page == 1 ? 1u : 0u) << page;
        float area[8];
        std::memcpy(area, answer + 12, sizeof area);
        EXPECT_GT(area[2], area[0]);
        EXPECT_GT(area[7], area[5]);
        ASSERT_TRUE(sendPage(s));
    }
    EXPECT_TRUE(endDoc(s, 0));
    (void)jobBytes();
}

// The user interface's sequence at the start of a document, as its document events send it.
TEST_F(Job, StartOfDocumentSequenceFromTheUserInterface) {
    spool();
    DrvPdev* p = open();
    SURFOBJ* s = surfaceOf(p);
    const DWORD one = 1;
    std::vector<BYTE> devmode(5432);
    BYTE ext[12];
    DWORD size = 0, fax = 0, active = 0;
    const WORD zero = 0, close1 = 1, region = 1;
    ASSERT_EQ(esc(p, kEscUiStarted, 4, &one, 0, nullptr), 1u);
    ASSERT_EQ(esc(p, kEscReadDevmode, 0, nullptr, 5432, devmode.data()), 1u);
    ASSERT_EQ(esc(p, kEscReadExtState, 0, nullptr, 12, ext), 1u);
    ASSERT_EQ(esc(p, kEscReadBlock, 2, &zero, 4, &size), 1u);
    ASSERT_EQ(size, 0u);  // so no second read
    ASSERT_EQ(esc(p, kEscFaxFlag, 0, nullptr, 4, &fax), 1u);
    ASSERT_EQ(esc(p, kEscWriteDevmode, 5432, devmode.data(), 0, nullptr), 1u);
    ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"d"), jobId));
    ASSERT_EQ(esc(p, kEscJobActive, 0, nullptr, 4, &active), 1u);
    std::vector<BYTE> printerData(4736);
    std::memcpy(printerData.data(), p->printerData, 4736);
    BYTE info[768] = {};
    const char16_t user[] = u"Ana";
    std::memcpy(info + 144, user, sizeof user);
    BYTE docRecord[2112] = {};
    WCHAR name[261] = {};
    const char16_t title[] = u"Minutes";
    std::memcpy(name, title, sizeof title);
    ASSERT_EQ(esc(p, kEscReadDevmode, 0, nullptr, 5432, devmode.data()), 1u);
    ASSERT_EQ(esc(p, kEscBlockBracket, 2, &zero, 0, nullptr), 1u);
    ASSERT_EQ(esc(p, kEscPaperRegion, 2, &region, 0, nullptr), 1u);
    ASSERT_EQ(esc(p, kEscDocumentName, sizeof name, name, 0, nullptr), 1u);
    ASSERT_EQ(esc(p, kEscWriteDevmode, 5432, devmode.data(), 0, nullptr), 1u);
    ASSERT_EQ(esc(p, kEscWritePrinterData, 4736, printerData.data(), 0, nullptr), 1u);
    ASSERT_EQ(esc(p, kEscWriteJobData, 768, info, 0, nullptr), 1u);
    ASSERT_EQ(esc(p, kEscWriteExtState, 12, ext, 0, nullptr), 1u);
    ASSERT_EQ(esc(p, kEscDocRecord, 2112, docRecord, 0, nullptr), 1u);
    ASSERT_EQ(esc(p, kEscBlockBracket, 2, &close1, 0, nullptr), 1u);
    EXPECT_EQ(p->jobSettingsWord & 1, 1u);
    EXPECT_EQ(std::u16string(p->jobLayout.documentName), u"Minutes");
    ASSERT_TRUE(startPage(s) && sendPage(s));
    EXPECT_TRUE(endDoc(s, 0));
    const Decoded d = decodeStream(jobBytes());
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_TRUE(hasComment(d, "[Minutes]"));
}

TEST_F(Job, CopyRecordsAreBoundedAndClean) {
    DrvPdev* p = open();
    auto block = [](DWORD count, DWORD width, const std::string& text) {
        std::vector<BYTE> b(16 + size_t(count) * (width + 4));
        const DWORD head[4] = {count, width, 16, 16 + count * width};
        std::memcpy(b.data(), head, sizeof head);
        for (DWORD i = 0; i < count; ++i) {
            const DWORD n = DWORD(text.size());
            std::memcpy(b.data() + 16 + i * width, &n, 4);
            std::memcpy(b.data() + 20 + i * width, text.data(), std::min<size_t>(text.size(), width - 4));
        }
        return b;
    };
    const std::string good = "\x1B%-12345X@PJL SET JOBATTR=\"@JOAU=1\"\r\n";
    std::vector<BYTE> b = block(2, 64, good);
    EXPECT_EQ(esc(p, kEscCopyRecords, ULONG(b.size()), b.data(), 0, nullptr), 1u);
    ASSERT_NE(p->jobHeaderTable, nullptr);
    EXPECT_EQ(p->jobHeaderTable->count, 2u);
    EXPECT_EQ(esc(p, kEscCopyRecords, ULONG(b.size() - 1), b.data(), 0, nullptr), 0xFFFFFFFFu);  // one byte short
    b.assign(64, 0);  // a count whose slots overflow 32 bits
    const DWORD huge[4] = {0x40000001, 64, 16, 16};
    std::memcpy(b.data(), huge, sizeof huge);
    EXPECT_EQ(esc(p, kEscCopyRecords, ULONG(b.size()), b.data(), 0, nullptr), 0xFFFFFFFFu);
    b = block(1, 64, "@PJL SET X=1\x1B" "E\r\n");  // a bare escape sequence
    EXPECT_EQ(esc(p, kEscCopyRecords, ULONG(b.size()), b.data(), 0, nullptr), 0xFFFFFFFFu);
    b = block(1, 8, good);  // a text longer than its slot
    std::memcpy(b.data() + 16, "\x40\0\0\0", 4);
    EXPECT_EQ(esc(p, kEscCopyRecords, ULONG(b.size()), b.data(), 0, nullptr), 0xFFFFFFFFu);
}

// --- layout, units, services ---

TEST(Units, StreamUnits) {
    EXPECT_EQ(Units_XlToDots(18432, 600), 600);
    EXPECT_EQ(Units_MicronsToXl(25400), 18432);
    EXPECT_EQ(Units_XlToMicrons(9216), 12700);
    EXPECT_EQ(Units_XlToDots(18431, 600), 599);  // cut, not rounded
    EXPECT_EQ(Units_MicronsToXl(-1), 0);
}

TEST_F(Job, ResolutionNoneIsSixHundred) {
    spool();
    DrvPdev* p = open();
    ASSERT_NE(p, nullptr);
    // The printer's default leaves the resolution 0; a device mode that keeps it comes with the
    // user interface's job blocks.
    DrvDevmode dm = p->devmode;
    const SHORT none = 0;
    ASSERT_EQ(DrvDmaSetValue(kSetResolution, &dm, nullptr, rendertest::kKindShort, 2, &none), 0);
    ASSERT_EQ(esc(p, kEscWriteDevmode, sizeof dm, &dm, 0, nullptr), 1u);
    SURFOBJ* s = surfaceOf(p);
    ASSERT_TRUE(startDoc(s, const_cast<LPWSTR>(u"d"), jobId));
    ASSERT_TRUE(startPage(s));
    ASSERT_EQ(beginDrawing(p), 1u);  // the job's setup is read as its first page begins
    EXPECT_EQ(p->resolutionX, 600);
    EXPECT_EQ(p->resolutionY, 600);
    EXPECT_TRUE(endDoc(s, ED_ABORTDOC));
    (void)jobBytes();
}

TEST_F(Job, LayoutOptions) {
    struct Case {
        std::vector<std::pair<WORD, SHORT>> settings;
        int result;
        WORD scale, pages, columns, rows;
        DWORD turned, edge, rotation;
    } const cases[] = {
        {{{kSetScaleOn, 1}, {kSetScalePercent, 24}}, -1, 0, 0, 0, 0, 0, 0, 0},
        {{{kSetScaleOn, 1}, {kSetScalePercent, 25}}, 0, 25, 1, 1, 1, 0, 0, 1},
        {{{kSetScaleOn, 1}, {kSetScalePercent, 400}}, 0, 400, 1, 1, 1, 0, 0, 1},
        {{{kSetScaleOn, 1}, {kSetScalePercent, 50}, {kSetPagesPerSheet, 4}}, 0, 100, 4, 2, 2, 0, 0, 1},
        {{{kSetBindingEdge, 7}}, 0, 100, 1, 1, 1, 0, 2, 1},
        {{{kSetBindingEdge, 9}}, -1, 0, 0, 0, 0, 0, 0, 0},
        {{{kSetPagesPerSheet, 8}}, 0, 100, 8, 2, 4, 1, 0, 3},
    };
    // Pages per sheet and the binding edge take values no dialog offers, byte by byte.
    BYTE* pages = settingByte(kSetPagesPerSheet);
    BYTE* edge = settingByte(kSetBindingEdge);
    ASSERT_TRUE(pages && edge);
    auto put = [&](WORD id, SHORT v) {
        if (id == kSetPagesPerSheet) *pages = BYTE(v);
        else if (id == kSetBindingEdge) *edge = BYTE(v);
        else set(id, v);
    };
    for (const Case& c : cases) {
        for (auto [id, v] : c.settings) put(id, v);
        DWORD caps[2] = {};
        JobLayout layout{};
        ASSERT_EQ(JobLayout_Init(&layout, 0x2000000, &spooled.dm, nullptr, caps), 0);
        PageState state{};
        EXPECT_EQ(Layout_Read(&state, &layout, &spooled.dm, nullptr, caps), c.result) << c.settings[0].first;
        if (c.result == 0) {
            EXPECT_EQ(state.scalePercent, c.scale);
            EXPECT_EQ(state.pagesPerSheet, c.pages);
            EXPECT_EQ(state.nupColumns, c.columns);
            EXPECT_EQ(state.nupRows, c.rows);
            EXPECT_EQ(state.nupTurned, c.turned);
            EXPECT_EQ(state.bindingEdge, c.edge);
            DWORD rotation = 0;
            (void)PageMode_Init(&layout, &state, &rotation, 1);
            EXPECT_EQ(rotation, c.rotation);
        }
        for (auto [id, v] : c.settings) put(id, id == kSetPagesPerSheet ? 1 : 0);
    }
}

TEST(PaperForBeginPage, UserSizes) {
    const SheetLayout a4{0, 2100, 2970, 2000, 2870, 50, 50, {0, 0}, 0, 0, 0, 0, 0, 1};
    const SheetLayout other{0, 1000, 1480, 900, 1380, 50, 50, {0, 0}, 0, 0, 0, 0, 0, 1};
    struct Case {
        const SheetLayout* sheet;
        PaperRecordSizes paper;
        int result;
        BYTE code;
        WORD w, h;
    } const cases[] = {
        {&a4, {'Q', 1, 1, 762, 1270, 2159, 3556}, 0, 2, 0, 0},         // a range: A4 goes as A4
        {&other, {'Q', 1, 1, 762, 1270, 2159, 3556}, 0, 'Q', 1000, 1480},
        {&a4, {9, 1, 1, 762, 1270, 2159, 3556}, -1, 0, 0, 0},           // a range needs the user size
        {&a4, {9, 1, 1, 2100, 2970, 2100, 2970}, 0, 9, 0, 0},           // a fixed paper is named
        {&other, {'Q', 1, 1, 1000, 1480, 1000, 1480}, 0, 'Q', 1000, 1480},
        {&a4, {9, 0, 0, 0, 0, 0, 0}, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        BYTE code = 0;
        WORD size[2] = {};
        EXPECT_EQ(Paper_ForBeginPage(c.sheet, &c.paper, &code, size), c.result);
        if (c.result == 0) {
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(size[0], c.w);
            EXPECT_EQ(size[1], c.h);
        }
    }
}

class Stream : public rendertest::XlPiece {};

TEST_F(Stream, HeaderBytesByVersion) {
    context = "";
    pdev.jobFlags = kJobDocStarted | kJobBegun;
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof(os);
    ASSERT_TRUE(GetVersionExW(&os));
    for (auto [version, triple] : {std::pair<DWORD, const char*>{0x2010000, "1.0.0"}, {0x2000000, "0.0.0"},
                                   {0x2000000 + 258, "0.1.2"}}) {
        pdev.jobLayout.version = version;
        ASSERT_EQ(Xl_WriteStreamHeader(&pdev), 0);
        char want[96];
        std::snprintf(want, sizeof want, ") HP-PCL XL;2;1;TZQPL2-%s,WINNT-%x.%x,QPL2DRV-1.0.2.0\n", triple,
                      unsigned(os.dwMajorVersion), unsigned(os.dwMinorVersion));
        const std::vector<BYTE> got = take();
        EXPECT_EQ(std::string(got.begin(), got.end()), want);
    }
    EXPECT_EQ(JobLayout_CheckVersion(0x1FFFFFF, nullptr, nullptr), 0x2000000u);
}

// The system's part of the header is the version the system answers, in hexadecimal.
TEST_F(Stream, HeaderOnWindowsSixOne) {
    context = "";
    pdev.jobFlags = kJobDocStarted | kJobBegun;
    for (auto [winver, system] : {std::pair<const char*, const char*>{"6.1", "6.1"}, {"10.0", "a.0"}}) {
        setenv("M714E_WINVER", winver, 1);
        pdev.jobLayout.version = 0x2010000;
        ASSERT_EQ(Xl_WriteStreamHeader(&pdev), 0);
        const std::vector<BYTE> got = take();
        EXPECT_EQ(std::string(got.begin(), got.end()),
                  std::string(") HP-PCL XL;2;1;TZQPL2-1.0.0,WINNT-") + system + ",QPL2DRV-1.0.2.0\n");
    }
}

TEST_F(Stream, TransformWrittenOnceUntilForgotten) {
    GState* g = GState_Create(&pdev);
    ASSERT_NE(g, nullptr);
    const float turned[6] = {0, 1, -1, 0, 100, 200};
    ASSERT_EQ(GState_SetCtm(g, turned), 0);
    EXPECT_EQ(ops().size(), 4u);  // the default, origin, rotation, scale
    ASSERT_EQ(GState_SetCtm(g, turned), 0);
    EXPECT_TRUE(ops().empty());
    ASSERT_EQ(GState_ForgetAll(g), 0);
    ASSERT_EQ(GState_SetCtm(g, turned), 0);
    const auto again = ops();
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[0], "SetPageDefaultCTM");
    EXPECT_EQ(again[2].rfind("SetPageRotation PageAngle=sint16:270", 0), 0u) << again[2];
    EXPECT_EQ(GState_Destroy(g), 0);
}

TEST(JobInformation, PageRecordsAndJobKeys) {
    DrvPdev pdev{};
    pdev.signature = pdev.signatureEnd = kPdevSignature;
    auto* w = JobInfo_New(4, 4);
    ASSERT_NE(w, nullptr);
    pdev.jobInfoRecord = w;
    pdev.pageState.pagesPerSheet = 1;
    pdev.jobLayout.version = 0x2010000;
    pdev.colourCountMode = 2;
    struct Page {
        WORD w, h;
        int custom;
        WORD tray;
    } const pages[] = {{2100, 2970, 0, 1}, {1480, 1000, 1, 258}};
    for (const Page& pg : pages) {
        pdev.pageState.output.paperWidth = pg.w;
        pdev.pageState.output.paperHeight = pg.h;
        pdev.mediaTray = pg.tray;
        ASSERT_EQ(JobInfo_FeedPage(&pdev, pg.custom), 0);
    }
    struct Copies {
        DWORD collate, collateCopies;
        const char* job;
        const char* page;
    } const copies[] = {{1, 0, "JOBCOPIES=3", "PAGECOPIES=1"},
                        {0, 0, "JOBCOPIES=1", "PAGECOPIES=3"},
                        {1, 1, "JOBCOPIES=1", "PAGECOPIES=1"}};
    for (const Copies& c : copies) {
        pdev.jobLayout.copies = 3;
        pdev.jobLayout.collate = c.collate;
        pdev.jobLayout.collateCopies = c.collateCopies;
        EXPECT_EQ(JobInfo_FeedJob(&pdev), 0);
        std::string text;
        int more = 1;
        char chunk[513];
        while (more) {
            const int n = JobInfo_WriteChunk(&pdev, chunk, &more);
            ASSERT_GE(n, 0);
            text.append(chunk, size_t(n));
        }
        EXPECT_NE(text.find(c.job), std::string::npos) << text;
        EXPECT_NE(text.find(c.page), std::string::npos) << text;
        EXPECT_NE(text.find("SIZE[210.0X297.0]"), std::string::npos);
        EXPECT_NE(text.find("SIZE[*100.0X148.0]"), std::string::npos);
        EXPECT_NE(text.find("INTRAY[32768]"), std::string::npos);
        EXPECT_NE(text.find("PCLXL"), std::string::npos);
    }
    // A form registration job describes its one page.
    pdev.jobLayout.formCreate = 1;
    EXPECT_EQ(JobInfo_FeedPage(&pdev, 0), 0);
    EXPECT_EQ(JobInfo_CurrentPage(w), 2u);
    JobInfo_Free(w);
}

// A copy's header from the user interface's records, whose booklet item the renderer writes
// over the reserved blanks once the pages are counted, in the model's dialect.
class BookletPatch : public rendertest::PdevTest {
protected:
    void TearDown() override {
        if (pdev.jobHeaderTable) GlobalFree(pdev.jobHeaderTable);
        for (DddHandle* m : models) Ddd_Close(m);
        PdevTest::TearDown();
    }
    DddHandle* model(const std::string& file) {
        std::string path = "Z:" + file;
        for (char& ch : path)
            if (ch == '/') ch = '\\';
        DddHandle* m = Ddd_OpenPath(std::u16string(path.begin(), path.end()).c_str());
        EXPECT_NE(m, nullptr) << path;
        if (m) models.push_back(m);
        return m;
    }
    // The one copy's header as its record gives it, written for a booklet of `held` pages.
    std::string written(DddHandle* m, const std::string& text, DWORD offset, WORD held = 5, DWORD coverAlone = 0) {
        pdev.ddd = m;
        pdev.jobFlags = kJobDocStarted | kJobBegun;
        pdev.jobLayout.bookletCountInHeader = 1;
        pdev.jobLayout.coverAlone = coverAlone;
        pdev.heldPageCount = held;
        const DWORD width = DWORD(text.size()) + 4;
        std::vector<BYTE> block(16 + width + 4);
        const DWORD head[5] = {1, width, 16, 16 + width, DWORD(text.size())};
        std::memcpy(block.data(), head, sizeof head);
        std::memcpy(block.data() + 20, text.data(), text.size());
        std::memcpy(block.data() + 16 + width, &offset, 4);
        SURFOBJ surface{};
        surface.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
        EXPECT_EQ(Drv_Escape(&surface, kEscCopyRecords, ULONG(block.size()), block.data(), 0, nullptr), 1u);
        EXPECT_EQ(Job_WriteWrapper(&pdev, 1, 0), 0);
        const std::vector<BYTE> out = take();
        return std::string(out.begin(), out.end());
    }
    std::vector<DddHandle*> models;
};

TEST_F(BookletPatch, BothDialects) {
    const std::string uel = "\x1B%-12345X";
    DddHandle* pjl = model(M714E_BIN_DIR "/M714E.DDD");
    DddHandle* bare = model(M714E_DDD_FIXTURE_DIR "/BARE.DDD");
    ASSERT_TRUE(pjl && bare);
    const std::string pjlHead = uel + "@PJL SET JOBATTR=\"@JOAU=1\"\r\n", bareHead = uel + "@JOAU=1\r\n";
    struct Case {
        DddHandle* model;
        std::string head;
        size_t run;
        std::string item;
    } const cases[] = {
        {pjl, pjlHead, 38, "@PJL SET JOBATTR=\"@BKTP=4\""},
        {bare, bareHead, 20, "@BKTP=4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const std::string text = c.head + std::string(c.run, ' ') + "\r\n";
        const std::string item = c.item + std::string(c.run - c.item.size(), ' ');
        EXPECT_EQ(written(c.model, text, DWORD(c.head.size())), c.head + item + "\r\n");
        // No item was reserved: the header goes as it came.
        EXPECT_EQ(written(c.model, text, 0), text);
        // An offset the application put at the text's end cuts the item there and writes
        // nothing behind the record's slot.
        EXPECT_EQ(written(c.model, text, DWORD(text.size() - 2)), text.substr(0, text.size() - 2) + c.item.substr(0, 2));
        EXPECT_EQ(written(c.model, text, DWORD(text.size())), text);
        // The count is the booklet's sheet sides as its replay counts them; while no page is
        // held it is not known, and the room stays as it came.
        std::string coverItem = c.item;
        coverItem.replace(coverItem.find("=4") + 1, 1, std::to_string(Booklet_SideCount(0, 4, 1)));
        EXPECT_EQ(written(c.model, text, DWORD(c.head.size()), 5, 1),
                  c.head + coverItem + std::string(c.run - coverItem.size(), ' ') + "\r\n");
        EXPECT_EQ(written(c.model, text, DWORD(c.head.size()), 0), text);
        EXPECT_EQ(written(c.model, text, DWORD(c.head.size()), 0, 1), text);
    }
}

TEST(Services, JobOwnerFromTheLogonForTheSpoolersAccount) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string longName(70, u'k');
    ASSERT_EQ(RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(longName.c_str()),
                             DWORD((longName.size() + 1) * 2)),
              ERROR_SUCCESS);
    WCHAR owner[kOwnerNameMax + 1];
    ASSERT_EQ(User_GetJobOwner(nullptr, nullptr, owner), 0);
    EXPECT_EQ(std::u16string(owner), plat::hostUserName());
    const char* saved = std::getenv("M714E_USER");
    const std::string keep = saved ? saved : "";
    setenv("M714E_USER", "SYSTEM", 1);
    EXPECT_EQ(User_GetJobOwner(nullptr, nullptr, owner), 0);
    EXPECT_EQ(std::u16string(owner), longName.substr(0, 64));
    RegDeleteValueW(key, u"DefaultUserName");
    EXPECT_EQ(User_GetJobOwner(nullptr, nullptr, owner), -1);
    EXPECT_EQ(owner[0], 0);
    if (saved) setenv("M714E_USER", keep.c_str(), 1);
    else unsetenv("M714E_USER");
    RegCloseKey(key);
}

TEST(Services, ScreenFontFamilies) {
    // An empty list is a list: one terminator more.
    WCHAR* empty = ScreenFonts_List(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    GlobalFree(empty);
    const std::filesystem::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    std::filesystem::create_directories(fonts);
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"})
        std::filesystem::copy_file(std::filesystem::path(M714E_FONT_DIR) / f, fonts / f);
    WCHAR* list = ScreenFonts_List(nullptr);
    ASSERT_NE(list, nullptr);
    std::vector<std::u16string> names;
    for (const WCHAR* at = list; *at; at += std::char_traits<WCHAR>::length(at) + 1) names.emplace_back(at);
    GlobalFree(list);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Serif"}));  // each family once
}

}  // namespace
