// The job-information comment and its page record list. Lines are formatted one at a time and
// only whole lines are copied, so a block drained through small buffers is the same bytes as
// one written at once.
#include "jobinfo.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "drvmem.h"

namespace {

enum Key {
    kVersion = 1, kBegin, kPdlType, kJobType, kStoredJobType, kJobCopies, kPageCopies, kDuplexType,
    kNup, kPoster, kBookletType, kPageOrder = 13, kSlipSheet = 17, kTonerSave, kPhysicalPages,
    kLogicalPages, kEstimatedSheets, kPageInfoBegin, kPageInfo, kPageInfoEnd, kEnd,
};
enum PageField { kFieldSize, kFieldMode, kFieldColors, kFieldInTray, kFieldDuplex };

const char* const kPdlNames[] = {"UNKNOWN", "ARTEX", "POSTSCRIPT", "PCLXL"};
const char* const kJobTypes[] = {"PRINT", "DIRECTFAX", "INTERNETFAX", "FORMREGISTRATION"};
const char* const kStoredJobTypes[] = {"IMMEDIATE", "SECURITY", "PROOF", "DELAY", "QUICKCOPY", "PERSONALBOX"};
const char* const kDuplexNames[] = {"SIMPLEX", "DUPLEX", "TUMBLE"};
const char* const kBookletNames[] = {"NOBOOKLET", "NONEDIVIDE", "AUTODIVIDE", "MANUALDIVIDE"};
const char* const kPageOrders[] = {"1TON", "NTO1"};
const char* const kSlipSheets[] = {"NOSLIPSHEET", "EMPTY", "COPY"};
const char* const kOnOff[] = {"OFF", "ON"};
const char* const kModes[] = {"UNKNOWN", "COLOR", "MONOCHROME", "EMPTY"};

template <size_t N>
const char* nameOf(const char* const (&names)[N], INT32 index) {
    return index >= 0 && size_t(index) < N ? names[index] : nullptr;
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    int n = std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
}

// "KEY=name" for a listed value, else the empty text.
template <size_t N>
std::string named(const char* key, const char* const (&names)[N], INT32 index) {
    const char* name = nameOf(names, index);
    return name ? format("%s=%s", key, name) : std::string();
}

std::string positive(const char* key, INT32 v) { return v > 0 ? format("%s=%d", key, v) : std::string(); }

void mark(JobInfoWriter* w, int key) { w->keyPresent[key] = 1; }

std::string keyText(const JobInfoWriter* w, int key) {
    switch (key) {
        case kVersion: return "VERSION=1.1.0";
        case kBegin: return "BEGIN";
        case kPdlType: {
            const char* name = nameOf(kPdlNames, w->pdl);
            return name ? format("PDLTYPE=PDL[%s]:VERSION[%s]", name, w->pdlVersion) : std::string();
        }
        case kJobType: return named("JOBTYPE", kJobTypes, w->jobType);
        case kStoredJobType: return named("STOREDJOBTYPE", kStoredJobTypes, w->storedJobType);
        case kJobCopies: return positive("JOBCOPIES", w->jobCopies);
        case kPageCopies: return positive("PAGECOPIES", w->pageCopies);
        case kDuplexType: return named("DUPLEXTYPE", kDuplexNames, w->duplexType);
        case kNup: return positive("NUP", w->nup);
        case kPoster: return positive("POSTER", w->poster);
        case kBookletType: {
            const char* name = nameOf(kBookletNames, w->bookletType);
            if (!name) return std::string();
            if (w->bookletType < 2) return format("BOOKLETTYPE=TYPE[%s]", name);
            return w->bookletThreshold > 0 ? format("BOOKLETTYPE=TYPE[%s]:THRESHOLD[%d]", name, w->bookletThreshold)
                                           : std::string();
        }
        case kPageOrder: return named("PAGEORDER", kPageOrders, w->pageOrder);
        case kSlipSheet: return named("SLIPSHEET", kSlipSheets, w->slipSheet);
        case kTonerSave: return named("TONERSAVE", kOnOff, w->tonerSave);
        case kPhysicalPages: return format("PHYSICALPAGES=%lu", static_cast<unsigned long>(DWORD(w->physicalPages)));
        case kLogicalPages: return format("LOGICALPAGES=%lu", static_cast<unsigned long>(DWORD(w->logicalPages)));
        case kEstimatedSheets:
            return format("ESTIMATEDSHEETS=%lu", static_cast<unsigned long>(DWORD(w->estimatedSheets)));
        case kPageInfoBegin: return "PAGEINFOBEGIN";
        case kPageInfoEnd: return "PAGEINFOEND";
        case kEnd: return "END";
        default: return std::string();
    }
}

std::string pageText(JobInfoWriter* w, const PageRecord& p) {
    std::string text = "PAGEINFO=";
    bool first = true;
    auto field = [&](const std::string& f) {
        if (!first) text += ':';
        first = false;
        text += f;
    };
    const bool hasSize = w->pageFieldPresent[kFieldSize] && p.size[0];
    if (hasSize) field(format("SIZE[%s]", p.size));
    else w->status |= kJobInfoIncomplete;
    if (w->pageFieldPresent[kFieldMode]) {
        const char* mode = nameOf(kModes, p.mode);
        field(mode ? format("MODE[%s]", mode) : std::string());
    }
    if (p.mode == 1 && w->pageFieldPresent[kFieldColors]) field(p.colors >= 0 ? format("COLORS[%d]", p.colors) : "");
    if (w->pageFieldPresent[kFieldInTray]) field(format("INTRAY[%u]", unsigned(p.inTray)));
    if (w->pageFieldPresent[kFieldDuplex]) {
        const char* duplex = nameOf(kDuplexNames, p.duplex);
        field(duplex ? format("DUPLEX[%s]", duplex) : std::string());
    }
    return text;
}

void checkRequired(JobInfoWriter* w) {
    bool sized = false;
    for (DWORD i = 1; w->pages && i <= w->pages->count && !sized; ++i)
        sized = PageRecordList_At(w->pages, i)->size[0] != 0;
    sized = sized && w->pageFieldPresent[kFieldSize];
    const INT32* k = w->keyPresent;
    bool complete = true;
    if (w->jobType == 0)
        complete = k[kPdlType] && k[kJobType] && k[kJobCopies] && k[kPageCopies] && k[kPageInfo] && sized;
    else if (w->jobType >= 1 && w->jobType <= 3)
        complete = k[kPdlType] && k[kJobType] && k[kPageInfo] && sized;
    if (!complete) w->status |= kJobInfoIncomplete;
}

PageRecord* currentPage(JobInfoWriter* w, int field) {
    if (!w) return nullptr;
    w->pageFieldPresent[field] = 1;
    mark(w, kPageInfo);
    return w->pages ? w->pages->current : nullptr;
}

bool addChunk(PageRecordChunk** chunks, DWORD* chunkCount, DWORD records) {
    auto* table = static_cast<PageRecordChunk*>(Mem_Alloc((*chunkCount + 1) * sizeof(PageRecordChunk)));
    auto* block = static_cast<PageRecord*>(Mem_Alloc(records * sizeof(PageRecord)));
    if (!table || !block) {
        Mem_Free(table);
        Mem_Free(block);
        return false;
    }
    if (*chunkCount) std::memcpy(table, *chunks, *chunkCount * sizeof(PageRecordChunk));
    table[*chunkCount] = {block, records, 0};
    Mem_Free(*chunks);
    *chunks = table;
    ++*chunkCount;
    return true;
}

}  // namespace

// --- page record list ---

PageRecordList* PageRecordList_New(DWORD initialCapacity, DWORD growthStep) {
    auto* list = static_cast<PageRecordList*>(Mem_Alloc(sizeof(PageRecordList)));
    if (!list) return nullptr;
    list->growth = growthStep;
    for (DWORD left = initialCapacity; left > 0;) {
        const DWORD n = left < kPageChunkRecords ? left : kPageChunkRecords;
        if (!addChunk(&list->chunks, &list->chunkCount, n)) {
            PageRecordList_Free(list);
            return nullptr;
        }
        list->capacity += n;
        left -= n;
    }
    return list;
}

void PageRecordList_Free(PageRecordList* list) {
    if (!list) return;
    for (DWORD i = 0; i < list->chunkCount; ++i) Mem_Free(list->chunks[i].records);
    Mem_Free(list->chunks);
    Mem_Free(list);
}

int PageRecordList_Append(PageRecordList* list) {
    if (!list) return 0;
    if (list->count >= list->capacity) {
        if (!list->growth) return 0;
        // Work on copies so that a failed allocation leaves the list as it was.
        PageRecordChunk* chunks = static_cast<PageRecordChunk*>(
            Mem_Alloc((list->chunkCount ? list->chunkCount : 1) * sizeof(PageRecordChunk)));
        if (!chunks) return 0;
        DWORD chunkCount = list->chunkCount;
        if (chunkCount) std::memcpy(chunks, list->chunks, chunkCount * sizeof(PageRecordChunk));
        DWORD need = list->growth;
        PageRecord* replaced = nullptr;
        if (chunkCount && chunks[chunkCount - 1].capacity < kPageChunkRecords) {
            PageRecordChunk& last = chunks[chunkCount - 1];
            const DWORD room = kPageChunkRecords - last.capacity;
            const DWORD add = need < room ? need : room;
            auto* bigger = static_cast<PageRecord*>(Mem_Alloc((last.capacity + add) * sizeof(PageRecord)));
            if (!bigger) {
                Mem_Free(chunks);
                return 0;
            }
            std::memcpy(bigger, last.records, last.used * sizeof(PageRecord));
            replaced = last.records;
            last.records = bigger;
            last.capacity += add;
            need -= add;
        }
        const DWORD firstNew = chunkCount;
        while (need > 0) {
            const DWORD n = need < kPageChunkRecords ? need : kPageChunkRecords;
            if (!addChunk(&chunks, &chunkCount, n)) {
                for (DWORD i = firstNew; i < chunkCount; ++i) Mem_Free(chunks[i].records);
                if (replaced) Mem_Free(chunks[firstNew - 1].records);
                Mem_Free(chunks);
                return 0;
            }
            need -= n;
        }
        Mem_Free(replaced);
        Mem_Free(list->chunks);
        list->chunks = chunks;
        list->chunkCount = chunkCount;
        list->capacity += list->growth;
    }
    for (DWORD i = 0; i < list->chunkCount; ++i) {
        PageRecordChunk& c = list->chunks[i];
        if (c.used < c.capacity) {
            list->current = &c.records[c.used++];
            std::memset(list->current, 0, sizeof(PageRecord));
            ++list->count;
            return 1;
        }
    }
    return 0;
}

PageRecord* PageRecordList_At(PageRecordList* list, DWORD number) {
    if (!list || number == 0 || number > list->count) return nullptr;
    DWORD index = number - 1;
    for (DWORD i = 0; i < list->chunkCount; ++i) {
        if (index < list->chunks[i].used) return &list->chunks[i].records[index];
        index -= list->chunks[i].used;
    }
    return nullptr;
}

// --- writer ---

JobInfoWriter* JobInfo_New(DWORD initialPages, DWORD growthStep) {
    auto* w = static_cast<JobInfoWriter*>(Mem_Alloc(sizeof(JobInfoWriter)));
    if (!w) return nullptr;
    w->pages = PageRecordList_New(initialPages, growthStep);
    if (!w->pages) {
        Mem_Free(w);
        return nullptr;
    }
    JobInfo_SetLineEnd(w, 0);
    mark(w, kVersion);
    mark(w, kBegin);
    mark(w, kEnd);
    return w;
}

void JobInfo_Free(JobInfoWriter* writer) {
    if (!writer) return;
    PageRecordList_Free(writer->pages);
    Mem_Free(writer);
}

#define JOBINFO_SETTER(name, field, key)              \
    void name(JobInfoWriter* writer, INT32 value) {   \
        if (!writer) return;                          \
        writer->field = value;                        \
        mark(writer, key);                            \
    }
JOBINFO_SETTER(JobInfo_SetJobType, jobType, kJobType)
JOBINFO_SETTER(JobInfo_SetStoredJobType, storedJobType, kStoredJobType)
JOBINFO_SETTER(JobInfo_SetJobCopies, jobCopies, kJobCopies)
JOBINFO_SETTER(JobInfo_SetPageCopies, pageCopies, kPageCopies)
JOBINFO_SETTER(JobInfo_SetDuplexType, duplexType, kDuplexType)
JOBINFO_SETTER(JobInfo_SetNup, nup, kNup)
JOBINFO_SETTER(JobInfo_SetPoster, poster, kPoster)
JOBINFO_SETTER(JobInfo_SetPageOrder, pageOrder, kPageOrder)
JOBINFO_SETTER(JobInfo_SetSlipSheet, slipSheet, kSlipSheet)
JOBINFO_SETTER(JobInfo_SetTonerSave, tonerSave, kTonerSave)
JOBINFO_SETTER(JobInfo_SetLogicalPages, logicalPages, kLogicalPages)
JOBINFO_SETTER(JobInfo_SetEstimatedSheets, estimatedSheets, kEstimatedSheets)
#undef JOBINFO_SETTER

void JobInfo_SetPdl(JobInfoWriter* writer, INT32 pdl, const char* version) {
    if (!writer) return;
    writer->pdl = pdl;
    std::memset(writer->pdlVersion, 0, sizeof writer->pdlVersion);
    if (version) std::strncpy(writer->pdlVersion, version, sizeof writer->pdlVersion - 1);
    mark(writer, kPdlType);
}

void JobInfo_SetBooklet(JobInfoWriter* writer, INT32 type, INT32 threshold) {
    if (!writer) return;
    writer->bookletType = type;
    writer->bookletThreshold = threshold;
    mark(writer, kBookletType);
}

int JobInfo_AddPage(JobInfoWriter* writer) { return writer ? PageRecordList_Append(writer->pages) : 0; }

DWORD JobInfo_CurrentPage(JobInfoWriter* writer) {
    if (!writer || !writer->pages || !writer->pages->current) return 0;
    PageRecordList* list = writer->pages;
    DWORD number = 0;
    for (DWORD i = 0; i < list->chunkCount; ++i) {
        const PageRecordChunk& c = list->chunks[i];
        if (list->current >= c.records && list->current < c.records + c.used)
            return number + DWORD(list->current - c.records) + 1;
        number += c.used;
    }
    return 0;
}

void JobInfo_SetPageSize(JobInfoWriter* writer, const char* size) {
    if (PageRecord* p = currentPage(writer, kFieldSize)) {
        std::memset(p->size, 0, sizeof p->size);
        if (size) std::strncpy(p->size, size, sizeof p->size - 1);
    }
}
void JobInfo_SetPageMode(JobInfoWriter* writer, INT32 mode) {
    if (PageRecord* p = currentPage(writer, kFieldMode)) p->mode = mode;
}
void JobInfo_SetPageColors(JobInfoWriter* writer, INT32 colors) {
    if (PageRecord* p = currentPage(writer, kFieldColors)) p->colors = colors;
}
void JobInfo_SetPageInTray(JobInfoWriter* writer, INT32 tray) {
    if (PageRecord* p = currentPage(writer, kFieldInTray)) p->inTray = tray;
}
void JobInfo_SetPageDuplex(JobInfoWriter* writer, INT32 duplex) {
    if (PageRecord* p = currentPage(writer, kFieldDuplex)) p->duplex = duplex;
}

void JobInfo_SetLineEnd(JobInfoWriter* writer, int crlf) {
    if (!writer) return;
    if (crlf) {
        writer->lineEnd[0] = '\r';
        writer->lineEnd[1] = '\n';
        writer->lineEndLength = 2;
    } else {
        writer->lineEnd[0] = '\n';
        writer->lineEnd[1] = 0;
        writer->lineEndLength = 1;
    }
}

DWORD JobInfo_Write(JobInfoWriter* w, char* buffer, DWORD capacity, int* more, WORD* status) {
    if (more) *more = 0;
    if (!w || !buffer) {
        if (more) *more = 1;
        return 0;
    }
    if (w->keyCursor == 0) {
        checkRequired(w);
        w->pageCount = INT32(w->pages ? w->pages->count : 0);
        w->physicalPages = 0;
        for (INT32 i = 1; i <= w->pageCount; ++i)
            if (PageRecordList_At(w->pages, DWORD(i))->mode != 3) ++w->physicalPages;
        if (w->pageCount > 0) {
            mark(w, kPhysicalPages);
            mark(w, kPageInfoBegin);
            mark(w, kPageInfoEnd);
        }
        w->keyCursor = w->pageCursor = 1;
    }
    const size_t prefix = sizeof kJobInfoPrefix - 1;
    DWORD written = 0;
    auto put = [&](const std::string& text) -> bool {
        const size_t line = prefix + text.size() + w->lineEndLength;
        if (written + line > capacity) return false;
        std::memcpy(buffer + written, kJobInfoPrefix, prefix);
        std::memcpy(buffer + written + prefix, text.data(), text.size());
        std::memcpy(buffer + written + prefix + text.size(), w->lineEnd, w->lineEndLength);
        written += DWORD(line);
        return true;
    };
    for (; w->keyCursor <= kJobInfoKeys; ++w->keyCursor) {
        if (!w->keyPresent[w->keyCursor]) continue;
        if (w->keyCursor == kPageInfo) {
            for (; w->pageCursor <= w->pageCount; ++w->pageCursor) {
                const WORD before = w->status;
                if (!put(pageText(w, *PageRecordList_At(w->pages, DWORD(w->pageCursor))))) {
                    w->status = before;  // counted again when the line is written
                    if (more) *more = 1;
                    if (status) *status = w->status;
                    return written;
                }
            }
            continue;
        }
        if (!put(keyText(w, w->keyCursor))) {
            if (more) *more = 1;
            if (status) *status = w->status;
            return written;
        }
    }
    w->keyCursor = w->pageCursor = 1;
    if (status) *status = w->status;
    return written;
}
