// The job on the wire: wrapper, stream header, session, event comments and blank back sides.
#include "job_stream.h"

#include <cstdio>
#include <cstring>

#include "ddd_access.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "drvservices.h"
#include "held_replay.h"
#include "job_owner.h"
#include "jobinfo_feed.h"
#include "jobtext.h"
#include "page_setup.h"
#include "paper_feed.h"
#include "rd_settings.h"
#include "render_services.h"
#include "sheets.h"
#include "spool_writer.h"
#include "xl_encode.h"
#include "xl_ops.h"

namespace {

// Capabilities by number (the description's two capability words).
[[maybe_unused]] inline constexpr DWORD kCapFaxNoBinding = 42;

// At most `capacity` - 1 bytes of the text in the ANSI code page, terminated; the bytes written.
int toAnsi(const WCHAR* text, char* out, int capacity) {
    if (capacity <= 0) return 0;
    out[0] = 0;
    if (!text || !text[0] || capacity == 1) return 0;
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, capacity, nullptr, nullptr);
    if (n <= 0) {
        // A text longer than the room is cut, never dropped.
        WCHAR cut[kDocNameMax + 1];
        int units = 0;
        while (units < capacity - 1 && units < int(kDocNameMax) && text[units]) {
            cut[units] = text[units];
            ++units;
        }
        for (; units > 0; --units) {
            cut[units] = 0;
            n = WideCharToMultiByte(CP_ACP, 0, cut, -1, out, capacity, nullptr, nullptr);
            if (n > 0) break;
        }
        if (n <= 0) {
            out[0] = 0;
            return 0;
        }
    }
    return n - 1;
}

}  // namespace

// --- the job on the wire ---

int Job_Begin(DrvPdev* pdev, WORD index) {
    if (!pdev) return -1;
    const bool form = JobSetting(&pdev->devmode, pdev->printerData, kSetFormMode) == 1;
    int rc = 0;
    if (!form && (rc = Job_WriteWrapper(pdev, 1, index)) != 0) return rc;
    if ((rc = Xl_WriteStreamHeader(pdev)) != 0) return rc;
    if (!form && (rc = Xl_BeginJobSession(pdev)) != 0) return rc;
    if (form) return 0;
    return Job_LogSessionStart(pdev);
}

int Job_ReleaseOwner(DrvPdev* pdev) {
    if (!pdev) return -1;
    if (pdev->jobOwner) GlobalFree(pdev->jobOwner);
    pdev->jobOwner = nullptr;
    return 0;
}

int Job_End(DrvPdev* pdev) {
    if (!pdev) return -1;
    (void)Job_LogPageEvent(pdev, kEventEndJob);  // a comment that fails leaves the job whole
    int rc = Xl_EndJobSession(pdev);
    (void)JobInfo_FeedJob(pdev);
    if (JobSetting(&pdev->devmode, pdev->printerData, kSetFormMode) != 1) rc |= Job_WriteWrapper(pdev, 0, 0);
    return rc;
}

namespace {

// The booklet's sheet sides over the held pages, as its replay counts them; 0 (not yet known,
// the header keeps the item's room) while no page is held.
WORD heldBookletSides(const DrvPdev* pdev) {
    if (!pdev->heldPageCount) return 0;
    return WORD(Booklet_SideCount(0, int(pdev->heldPageCount) - 1, pdev->jobLayout.coverAlone));
}

int writeHeld(DrvPdev* pdev, int n, char* buffer) {
    const int rc = n < 0 ? -1 : Pdev_Write(pdev, DWORD(n), buffer);
    HeapFree(pdev->heap ? pdev->heap : GetProcessHeap(), 0, buffer);
    return rc ? -1 : 0;
}

char* heapBuffer(DrvPdev* pdev, int size) {
    if (size <= 0) return nullptr;
    return static_cast<char*>(HeapAlloc(pdev->heap ? pdev->heap : GetProcessHeap(), HEAP_ZERO_MEMORY, SIZE_T(size) + 1));
}

// The booklet item's longest form, in the PJL dialect, with its zero-filled rest.
inline constexpr DWORD kBookletItemRoom = 78;

int writeTableEntry(DrvPdev* pdev, WORD index) {
    JobHeaderTable* t = pdev->jobHeaderTable;
    // The table came from an application's escape: an entry outside it, or a byte count larger
    // than its slot, is refused rather than read past.
    if (index >= t->count || t->width < 4) return -1;
    BYTE* entry = t->entries + size_t(index) * t->width;
    DWORD length = 0;
    std::memcpy(&length, entry, 4);
    if (length > t->width - 4) return -1;
    // The values follow slots of the sender's width: they need not lie on a 4-byte boundary.
    DWORD offset = 0;
    std::memcpy(&offset, reinterpret_cast<const BYTE*>(t->values) + size_t(index) * sizeof offset, sizeof offset);
    const WORD sides = heldBookletSides(pdev);
    if (!pdev->jobLayout.bookletCountInHeader || !sides || offset == 0 || offset >= length)
        return Pdev_Write(pdev, length, entry + 4) ? -1 : 0;
    // The item is patched into a copy with room for the longest item behind the text: an offset
    // the application put near the text's end cuts the item instead of writing past the slot.
    char* copy = heapBuffer(pdev, int(length + kBookletItemRoom));
    if (!copy) return -1;
    std::memcpy(copy, entry + 4, length);
    if (Zjcl_PatchBookletCount(pdev->ddd, sides, offset, copy) != 1) {
        HeapFree(pdev->heap ? pdev->heap : GetProcessHeap(), 0, copy);
        return -1;
    }
    return writeHeld(pdev, int(length), copy);
}

}  // namespace

int Job_WriteWrapper(DrvPdev* pdev, int header, WORD index) {
    if (!pdev) return -1;
    DddReader* other = pdev->ddd ? pdev->ddd->secondary : nullptr;
    if (header) {
        if (pdev->jobHeaderTable) return writeTableEntry(pdev, index);
        const int size = Pjl_HeaderSize(pdev->ddd, other);
        if (size < 0) return -1;
        char* buffer = heapBuffer(pdev, size);
        if (!buffer) return -1;
        JobHeaderInput input{};
        input.devmode = &pdev->jobDevmode;
        input.printerData = pdev->printerData;
        WCHAR owner[kOwnerNameMax + 1];
        if (User_GetJobOwner(nullptr, nullptr, owner) == 0) (void)toAnsi(owner, input.itemText, sizeof input.itemText);
        input.itemTextPresent = JobSetting(&pdev->devmode, pdev->printerData, kSetItemText) != 0 &&
                                JobSetting(&pdev->devmode, pdev->printerData, kSetItemTextOn) != 0;
        input.documentName = pdev->jobLayout.documentName;
        input.ownerBlock = 1;
        // A fax job names its recipients: a broadcast's job the one it goes to, any other all.
        const FaxState& fax = pdev->fax;
        const JobFaxRange range{WORD(fax.broadcast ? index : 0),
                                WORD(fax.broadcast ? index : fax.destinations - 1),
                                static_cast<const BYTE*>(pdev->faxList)};
        if (pdev->jobLanguageFlag && !fax.coverOnly && pdev->faxList && fax.destinations) input.faxRange = &range;
        input.printer = pdev->printer;
        input.bookletValue = pdev->jobLayout.bookletCountInHeader ? heldBookletSides(pdev) : 0;
        if (input.itemTextPresent) {
            JobOwnerJob job{pdev->ddd, &pdev->jobDevmode, BOOL(pdev->jobLanguageFlag), pdev->printerData, nullptr,
                            pdev->printer, pdev->jobLayout.documentName, owner, pdev->faxList, index,
                            WORD(!pdev->jobLanguageFlag ? 0 : fax.broadcast ? 1 : fax.destinations)};
            pdev->jobOwner = JobOwner_Build(&job, nullptr);
        }
        const int n = Zjcl_BuildJobAttributesIn(pdev->ddd, other, &input, buffer, DWORD(size) + 1);
        return writeHeld(pdev, n, buffer);
    }
    if (pdev->jobLayout.trailerWithJobInfo) {
        char* uel = heapBuffer(pdev, Pjl_UelSize());
        if (!uel || writeHeld(pdev, Pjl_WriteUel(uel), uel)) return -1;
        char* chunk = heapBuffer(pdev, int(JobInfo_ChunkSize()));
        if (!chunk) return -1;
        int more = 1, rc = 0;
        while (more && rc == 0) {
            const int n = JobInfo_WriteChunk(pdev, chunk, &more);
            rc = n < 0 || Pdev_Write(pdev, DWORD(n), chunk) ? -1 : 0;
        }
        HeapFree(pdev->heap ? pdev->heap : GetProcessHeap(), 0, chunk);
        if (rc) return -1;
        char* eoj = heapBuffer(pdev, Pjl_EojSize(pdev->ddd, other));
        return eoj ? writeHeld(pdev, Pjl_WriteEoj(pdev->ddd, other, eoj), eoj) : -1;
    }
    char* trailer = heapBuffer(pdev, Pjl_TrailerSize(pdev->ddd, other));
    return trailer ? writeHeld(pdev, Pjl_WriteTrailer(pdev->ddd, other, trailer), trailer) : -1;
}

int Xl_WriteStreamHeader(DrvPdev* pdev) {
    if (!pdev) return -1;
    const DWORD v = pdev->jobLayout.version;
    char first[64];
    const int n1 = std::snprintf(first, sizeof first, ") HP-PCL XL;2;1;TZQPL2-%d.%d.%d,", int((v >> 16) & 0xFF),
                                 int((v >> 8) & 0xFF), int(v & 0xFF));
    if (Xl_PutBytes(pdev, DWORD(n1), first)) return -1;
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof(os);
    DWORD major = 5, minor = 0;
    if (GetVersionExW(&os)) {
        major = os.dwMajorVersion;
        minor = os.dwMinorVersion;
    }
    char second[64];
    const int n2 = std::snprintf(second, sizeof second, "%s%x.%x,%s%d.%d.%d.%d%c", "WINNT-", unsigned(major),
                                 unsigned(minor), "QPL2DRV-", 1, 0, 2, 0, '\n');
    return Xl_PutBytes(pdev, DWORD(n2), second) ? -1 : 0;
}

int Xl_BeginJobSession(DrvPdev* pdev) {
    if (!pdev) return -1;
    const BYTE report = Pdev_GetSetting16(pdev, kSetJobLanguageMode) == 5 ? 0
                        : Pdev_GetSetting(pdev, kSetErrorReport)       ? 3
                                                                       : 0;
    constexpr BYTE kMeasureInch = 0, kSourceDefault = 0, kBinaryLowByteFirst = 1;
    if (Xl_BeginSession(pdev, Pdev_GetSetting16(pdev, kSetResolution), Pdev_GetSetting16(pdev, kSetResolutionY),
                        kMeasureInch, report))
        return -1;
    return Xl_OpenDataSource(pdev, kSourceDefault, kBinaryLowByteFirst) ? -1 : 0;
}

int Xl_EndJobSession(DrvPdev* pdev) {
    if (!pdev) return -1;
    if (pdev->jobLayout.formCreate) return 0;
    return Xl_CloseDataSource(pdev) || Xl_EndSession(pdev) ? -1 : 0;
}

// --- event comments ---

int Job_LogEvent(DrvPdev* pdev, const WCHAR* text, DWORD flags) {
    if (!pdev) return -1;
    if (flags & kLogMarkTicks) {
        pdev->jobStartTicks = GetTickCount();
        if (!text) return 0;
    }
    char stamp[64] = "", names[264] = "", ms[24] = "", body[264] = "";
    if (flags & kLogTimeStamp) {
        SYSTEMTIME t{};
        GetLocalTime(&t);
        std::snprintf(stamp, sizeof stamp, "[%04d,%02d/%02d,%02d:%02d:%02d]", t.wYear, t.wMonth, t.wDay, t.wHour,
                      t.wMinute, t.wSecond);
        WCHAR port[kDocNameMax + 1] = {};
        DWORD needed = 0;
        if (!GetPrinterW(pdev->printer, 5, nullptr, 0, &needed) && needed) {
            auto* info = static_cast<PRINTER_INFO_5W*>(GlobalAlloc(GPTR, needed));
            if (info && GetPrinterW(pdev->printer, 5, reinterpret_cast<LPBYTE>(info), needed, &needed) &&
                info->pPortName)
                for (size_t i = 0; i < kDocNameMax && info->pPortName[i]; ++i) port[i] = info->pPortName[i];
            if (info) GlobalFree(info);
        }
        // The two bracketed names share 261 bytes: the port gets what the document leaves.
        int used = 0;
        names[used++] = '[';
        used += toAnsi(pdev->jobLayout.documentName, names + used, 261 - used - 3);
        names[used++] = ']';
        names[used++] = '[';
        used += toAnsi(port, names + used, 261 - used - 1);
        names[used++] = ']';
        names[used] = 0;
    }
    if (flags & kLogMilliseconds) std::snprintf(ms, sizeof ms, "[%ldms]", long(GetTickCount() - pdev->jobStartTicks));
    (void)toAnsi(text, body, 262);
    char comment[640];
    std::snprintf(comment, sizeof comment, "\"%s%s%s%s\"", stamp, names, ms, body);
    return Xl_WriteComment(pdev, comment);
}

int Job_LogPageEvent(DrvPdev* pdev, int code) {
    static const WCHAR* const kTexts[] = {nullptr,
                                          WTEXT("StartPage"),
                                          WTEXT("EndPage of Physical"),
                                          WTEXT("EndPage of Logical"),
                                          WTEXT("EndJob"),
                                          nullptr,
                                          WTEXT("EndJob without EndPage"),
                                          WTEXT("EndJob with left Nup"),
                                          WTEXT("skip backface of duplex")};
    if (code < 1 || code > 8 || !kTexts[code]) return -1;
    return Job_LogEvent(pdev, kTexts[code], kLogMilliseconds);
}

int Job_LogSessionStart(DrvPdev* pdev) { return Job_LogEvent(pdev, WTEXT(""), kLogTimeStamp); }
int Job_MarkStartTime(DrvPdev* pdev) { return Job_LogEvent(pdev, nullptr, kLogMarkTicks); }

// --- blank back sides ---

int Duplex_NeedsBlankBack(DrvPdev* pdev, int kind) {
    if (!pdev || pdev->jobLayout.duplex != 2) return 0;
    if (kind == 2) return Duplex_TrayAllows(pdev, &pdev->pageState.output, pdev->jobLayout.coverTray);
    if (pdev->counters.sidesOnSheet != 1 || !Duplex_TrayAllows(pdev, &pdev->pageState.output, pdev->currentTray) || pdev->jobLayout.booklet)
        return 0;
    return pdev->jobLayout.reverseOrder || (kind == 1 && pdev->jobLayout.collateCopies) ? 1 : 0;
}

int Duplex_EmitBlankBack(DrvPdev* pdev, int force) {
    if (!pdev) return -1;
    if (pdev->counters.sidesOnSheet != 1) return 0;
    const JobLayout& l = pdev->jobLayout;
    int rc = 0;
    if (l.replayPages) {
        if (!(pdev->heldState & kHeldOpen)) return -1;
        rc |= HeldPages_BeginPage(pdev, pdev->counters.physicalPages, pdev->pageColourMode, kHeldKeep,
                                  l.colourCensus, l.colourCensusMax, l.colourCensusMode);
    }
    if (l.reverseOrder || force) rc |= Page_EmitBlank(pdev, pdev->currentTray);
    rc |= Job_LogPageEvent(pdev, kEventSkipBack);
    if (l.replayPages) rc |= HeldPages_EndPageIfOpen(pdev, pdev->counters.physicalPages);
    return Page_CountSide(pdev) != 1 ? -1 : rc;
}

int Job_BlankPageForCopies(DrvPdev* pdev) {
    return Duplex_NeedsBlankBack(pdev, 1) ? Page_EmitBlank(pdev, pdev->currentTray) : 0;
}

int Job_BlankPageFromTray(DrvPdev* pdev, WORD tray) {
    return Duplex_NeedsBlankBack(pdev, 2) ? Page_EmitBlank(pdev, tray) : 0;
}
