// The page store of held pages: record tables, the chunk cursor and the store operations on
// the spool writer, and the PDEV's held-page steps.
#include "page_store.h"

#include <algorithm>
#include <cstring>

#include "drvmem.h"
#include "drvpdev.h"
#include "spool_writer.h"

// --- record tables ---

void RecordTable_Clear(RecordTable* t) {
    if (t) *t = RecordTable{};
}

int RecordTable_Alloc(RecordTable* t, WORD recordSize, WORD count) {
    if (!t) return -1;
    RecordTable_Clear(t);
    if (recordSize == 0 || count == 0) return -1;
    t->data = static_cast<BYTE*>(Mem_Alloc(SIZE_T(recordSize) * count));
    if (!t->data) return -1;
    t->capacity = count;
    t->growStep = count;
    t->recordSize = recordSize;
    return 0;
}

int RecordTable_Grow(RecordTable* t) {
    if (!t || !t->data) return -1;
    const unsigned capacity = unsigned(t->capacity) + t->growStep;
    if (capacity > 0xFFFF) return -1;  // the page numbers are 16-bit
    BYTE* data = static_cast<BYTE*>(Mem_Alloc(SIZE_T(capacity) * t->recordSize));
    if (!data) return -1;
    std::memcpy(data, t->data, SIZE_T(t->capacity) * t->recordSize);
    Mem_Free(t->data);
    t->data = data;
    t->capacity = static_cast<WORD>(capacity);
    return 0;
}

WORD RecordTable_Capacity(const RecordTable* t) { return t ? t->capacity : 0; }
WORD RecordTable_RecordSize(const RecordTable* t) { return t ? t->recordSize : 0; }

int RecordTable_Put(RecordTable* t, WORD index, const void* record) {
    if (!t || !t->data || !record || index >= t->capacity) return -1;
    std::memcpy(t->data + SIZE_T(index) * t->recordSize, record, t->recordSize);
    return 0;
}

int RecordTable_Get(const RecordTable* t, WORD index, void* record) {
    if (!t || !t->data || !record || index >= t->capacity) return -1;
    std::memcpy(record, t->data + SIZE_T(index) * t->recordSize, t->recordSize);
    return 0;
}

int RecordTable_Zero(RecordTable* t, WORD index, BYTE value) {
    if (!t || !t->data || index >= t->capacity) return -1;
    std::memset(t->data + SIZE_T(index) * t->recordSize, value, t->recordSize);
    return 0;
}

void RecordTable_Free(RecordTable* t) {
    if (!t) return;
    Mem_Free(t->data);
    RecordTable_Clear(t);
}

// --- chunk cursor ---

namespace {

bool writeAt(TempFile* file, DWORD offset, const void* data, DWORD length) {
    if (TempFile_Seek(file, static_cast<LONG>(offset)) != static_cast<LONG>(offset)) return false;
    return TempFile_Write(file, data, length) == static_cast<int>(length);
}

bool readAt(TempFile* file, DWORD offset, void* data, DWORD length) {
    if (TempFile_Seek(file, static_cast<LONG>(offset)) != static_cast<LONG>(offset)) return false;
    return TempFile_Read(file, data, length) == static_cast<int>(length);
}

}  // namespace

void Cursor_Init(ChunkCursor* c) {
    c->state = kCursorIdle;
    c->firstChunk = c->lastChunk = c->nextHeader = kChunkNone;
    c->end = c->readPos = 0;
}

int Cursor_BeginWrite(ChunkCursor* c, TempFile* file) {
    if (c->state != kCursorIdle) return -1;
    LONG end = TempFile_SeekEnd(file);
    if (end < 0) return -1;
    c->state = kCursorWriting;
    c->firstChunk = c->lastChunk = kChunkNone;
    c->end = static_cast<DWORD>(end);
    return 0;
}

int Cursor_AddChunk(ChunkCursor* c, TempFile* file, WORD kind, DWORD length, const void* data) {
    if (c->state != kCursorWriting || (length && !data)) return -1;
    if (length > 0xFFFF) return -1;  // the header's length field carries 16 bits
    LONG size = TempFile_Size(file);
    if (size < 0) return -1;
    const DWORD h = static_cast<DWORD>(size);
    if (c->firstChunk == kChunkNone) {
        c->firstChunk = h;
    } else {
        const DWORD next = h - c->lastChunk;
        if (!writeAt(file, c->lastChunk + 4, &next, 4)) return -1;
    }
    c->lastChunk = h;
    const ChunkHeader header{kind, static_cast<WORD>(length), 0};
    if (!writeAt(file, h, &header, kChunkHeaderSize)) return -1;
    if (length && TempFile_Write(file, data, length) != static_cast<int>(length)) return -1;
    c->end = h + kChunkHeaderSize + length;
    return TempFile_Size(file) == static_cast<LONG>(c->end) ? 0 : -1;
}

LONG Cursor_EndWrite(ChunkCursor* c, TempFile* file) {
    if (c->state != kCursorWriting) return -1;
    c->state = kCursorIdle;
    LONG size = TempFile_Size(file);
    c->end = size < 0 ? 0 : static_cast<DWORD>(size);
    return static_cast<LONG>(c->firstChunk);
}

int Cursor_BeginRead(ChunkCursor* c, const PageIndexEntry* entry) {
    if (c->state != kCursorIdle || !entry) return -1;
    c->state = kCursorReading;
    c->readPos = entry->start;
    c->end = entry->end;
    c->firstChunk = static_cast<DWORD>(entry->firstChunk);
    c->nextHeader = entry->firstChunk == -1 ? entry->end : static_cast<DWORD>(entry->firstChunk);
    return 0;
}

int Cursor_ReadData(ChunkCursor* c, TempFile* file, DWORD max, void* buffer) {
    if (c->state != kCursorReading || c->readPos > c->end || c->readPos > c->nextHeader) return -1;
    const DWORD n = std::min(max, c->nextHeader - c->readPos);
    if (n == 0) return 0;
    if (!readAt(file, c->readPos, buffer, n)) return -1;
    c->readPos += n;
    return static_cast<int>(n);
}

int Cursor_ReadHeader(ChunkCursor* c, TempFile* file, ChunkHeader* header) {
    if (c->state != kCursorReading || c->readPos != c->nextHeader || c->readPos > c->end) return -1;
    if (c->readPos == c->end) return 3;
    if (!readAt(file, c->readPos, header, kChunkHeaderSize)) return -1;
    // A link must lead past this chunk's data and stay inside the page.
    const unsigned long long next = static_cast<unsigned long long>(c->nextHeader) + header->next;
    if (header->next && (header->next < kChunkHeaderSize + header->length || next > c->end)) return -1;
    c->readPos += kChunkHeaderSize;
    c->nextHeader = header->next ? static_cast<DWORD>(next) : c->end;
    return 0;
}

int Cursor_ReadBytes(ChunkCursor* c, TempFile* file, DWORD length, void* buffer) {
    // A chunk's data ends before the next header: a damaged length cannot read past it.
    if (c->state != kCursorReading || static_cast<unsigned long long>(c->readPos) + length > c->nextHeader) return -1;
    if (!readAt(file, c->readPos, buffer, length)) return -1;
    c->readPos += length;
    return static_cast<int>(length);
}

int Cursor_EndRead(ChunkCursor* c) {
    if (c->state != kCursorReading) return -1;
    c->state = kCursorIdle;
    return 0;
}

// --- the store on its writer ---

namespace {

void freeTables(SpoolWriter* w) {
    w->firstPage = 0;
    w->pageCount = 0;
    RecordTable_Free(&w->pageTable);
    RecordTable_Free(&w->pageIndex);
}

bool recordPageInRange(const SpoolWriter* w, WORD page, WORD recordSize) {
    return page >= w->firstPage && page - w->firstPage < w->pageTable.capacity &&
           recordSize == w->pageTable.recordSize;
}

}  // namespace

int PageStore_Open(SpoolWriter* w, WORD firstPage, WORD recordSize, WORD step) {
    if (!w) return -1;
    w->firstPage = firstPage;
    w->pageCount = 0;
    w->store = SpoolStoreSink{PageStore_Append, PageStore_FreeTables};
    Cursor_Init(&w->cursor);
    if (RecordTable_Alloc(&w->pageTable, recordSize, step) || RecordTable_Alloc(&w->pageIndex, 12, step) ||
        TempFile_CreateInMemory(&w->storeFile, kStoreInMemory)) {
        freeTables(w);
        return -1;
    }
    return 0;
}

int PageStore_Close(SpoolWriter* w) {
    if (!w) return -1;
    freeTables(w);
    return TempFile_Delete(&w->storeFile);
}

int PageStore_FreeTables(SpoolWriter* w) {
    if (!w) return -1;
    freeTables(w);
    // A store still open when its writer goes is of no more use: it leaves no handle behind.
    if (w->storeFile.handle != INVALID_HANDLE_VALUE || w->storeFile.memory) return TempFile_Delete(&w->storeFile);
    return TempFile_Init(&w->storeFile, 0, w->resourceModule);
}

int PageStore_IsOpen(const SpoolWriter* w) { return w && TempFile_State(&w->storeFile) == 1 ? 1 : 0; }

int PageStore_Append(SpoolWriter* w, DWORD length, const void* data) {
    if (!w || TempFile_SeekEnd(&w->storeFile) < 0) return -1;
    return TempFile_Write(&w->storeFile, data, length) == static_cast<int>(length) ? 0 : -1;
}

int PageStore_BeginPage(SpoolWriter* w, WORD page) {
    if (!w || page != w->firstPage + w->pageCount) return -1;
    if (SpoolWriter_Flush(w)) return -1;
    const WORD slot = w->pageCount;
    if (slot >= w->pageTable.capacity && RecordTable_Grow(&w->pageTable)) return -1;
    if (slot >= w->pageIndex.capacity && RecordTable_Grow(&w->pageIndex)) return -1;
    if (RecordTable_Zero(&w->pageTable, slot, 0)) return -1;
    LONG size = TempFile_Size(&w->storeFile);
    if (size < 0) return -1;
    const PageIndexEntry entry{static_cast<DWORD>(size), static_cast<DWORD>(size), -1};
    if (RecordTable_Put(&w->pageIndex, slot, &entry) || Cursor_BeginWrite(&w->cursor, &w->storeFile)) return -1;
    w->mode = kSpoolPageStore;
    return 0;
}

int PageStore_AddChunk(SpoolWriter* w, WORD kind, DWORD length, const void* data) {
    if (!PageStore_IsOpen(w) || TempFile_SeekEnd(&w->storeFile) < 0) return -1;
    if (SpoolWriter_Flush(w)) return -1;  // the page's bytes so far precede the chunk
    return Cursor_AddChunk(&w->cursor, &w->storeFile, kind, length, data);
}

int PageStore_EndPage(SpoolWriter* w) {
    if (!w) return -1;
    int flushed = SpoolWriter_Flush(w);
    if (w->mode != kSpoolPageStore) return -1;
    LONG first = Cursor_EndWrite(&w->cursor, &w->storeFile);
    PageIndexEntry entry{};
    if (RecordTable_Get(&w->pageIndex, w->pageCount, &entry)) return -1;
    LONG size = TempFile_Size(&w->storeFile);
    entry.end = size < 0 ? entry.start : static_cast<DWORD>(size);
    entry.firstChunk = first;
    if (RecordTable_Put(&w->pageIndex, w->pageCount, &entry)) return -1;
    w->mode = kSpoolPrinter;
    ++w->pageCount;
    return flushed == 0 && size >= 0 ? 0 : -1;
}

int PageStore_PutRecord(SpoolWriter* w, WORD page, WORD recordSize, const void* record) {
    if (!w || !recordPageInRange(w, page, recordSize)) return -1;
    return RecordTable_Put(&w->pageTable, static_cast<WORD>(page - w->firstPage), record);
}

int PageStore_GetRecord(SpoolWriter* w, WORD page, WORD recordSize, void* record) {
    if (!w || !recordPageInRange(w, page, recordSize)) return -1;
    return RecordTable_Get(&w->pageTable, static_cast<WORD>(page - w->firstPage), record);
}

int PageStore_OpenPage(SpoolWriter* w, WORD page) {
    if (!w || page < w->firstPage || page - w->firstPage >= w->pageCount) return -1;
    PageIndexEntry entry{};
    if (RecordTable_Get(&w->pageIndex, static_cast<WORD>(page - w->firstPage), &entry)) return -1;
    return Cursor_BeginRead(&w->cursor, &entry);
}

int PageStore_ReadData(SpoolWriter* w, DWORD max, void* buffer) {
    if (!w) return -1;
    if (max == 0) return 0;
    return Cursor_ReadData(&w->cursor, &w->storeFile, max, buffer);
}

int PageStore_NextChunk(SpoolWriter* w, ChunkHeader* header) {
    if (!w || !header) return -1;
    int r = Cursor_ReadHeader(&w->cursor, &w->storeFile, header);
    if (r == 3 && Cursor_EndRead(&w->cursor)) return -1;
    return r;
}

int PageStore_ReadChunk(SpoolWriter* w, DWORD length, void* buffer) {
    if (!w) return -1;
    if (length == 0) return 0;
    return Cursor_ReadBytes(&w->cursor, &w->storeFile, length, buffer);
}

// --- held pages ---

int HeldPages_Open(DrvPdev* pdev, WORD firstPage, WORD step) {
    if (!pdev || !(pdev->jobFlags & kJobBegun) || pdev->heldState != 0) return -1;
    pdev->heldState = kHeldOpen;
    pdev->firstHeldPage = firstPage;
    pdev->heldPageCount = 0;
    if (PageStore_Open(pdev->spoolWriter, firstPage, sizeof(HeldPageRecord), step)) {
        pdev->heldState = 0;
        return -1;
    }
    return 0;
}

int HeldPages_BeginPage(DrvPdev* pdev, WORD page, DWORD colourMode, DWORD selectors, DWORD censusOn, WORD censusMax,
                        DWORD censusMode) {
    if (!pdev || pdev->heldState != kHeldOpen) return -1;
    if ((selectors & ~kHeldSelectors) != 0 || (selectors & kHeldSelectors) == 0) return -1;
    pdev->pageColourMode = colourMode;
    pdev->heldState = selectors | kHeldOpen | kHeldRecording;
    (void)Census_Reset(&pdev->census, censusOn, censusMax, censusMode);  // fails only for a null census
    if (PageStore_BeginPage(pdev->spoolWriter, page)) {
        pdev->heldState = kHeldOpen;
        return -1;
    }
    return 0;
}

int HeldPages_EndPage(DrvPdev* pdev, WORD page) {
    if (!pdev || (pdev->heldState & (kHeldOpen | kHeldRecording)) != (kHeldOpen | kHeldRecording)) return -1;
    HeldPageRecord record{};
    bool recordOk = PageStore_GetRecord(pdev->spoolWriter, page, sizeof record, &record) == 0;
    if (recordOk) {
        record.census = pdev->census;
        record.colourMode = pdev->pageColourMode;
        recordOk = PageStore_PutRecord(pdev->spoolWriter, page, sizeof record, &record) == 0;
    }
    int ended = PageStore_EndPage(pdev->spoolWriter);
    pdev->heldState &= ~(kHeldRecording | kHeldSelectors);
    if (pdev->heldState != kHeldOpen) return -1;
    ++pdev->heldPageCount;
    return recordOk && ended == 0 ? 0 : -1;
}

int HeldPages_EndPageIfOpen(DrvPdev* pdev, WORD page) {
    if (!pdev) return -1;
    return (pdev->heldState & kHeldRecording) ? HeldPages_EndPage(pdev, page) : 0;
}

int HeldPages_Close(DrvPdev* pdev) {
    if (!pdev) return -1;
    if (!(pdev->heldState & kHeldOpen)) return 0;
    if (pdev->heldState & kHeldRecording) return -1;
    int r = PageStore_Close(pdev->spoolWriter);
    pdev->heldState = 0;
    return r;
}

int HeldPages_SetPageSetup(DrvPdev* pdev, const BYTE setup[32], DWORD setupValue, WORD page) {
    if (!pdev || !setup) return -1;
    HeldPageRecord record{};
    if (PageStore_GetRecord(pdev->spoolWriter, page, sizeof record, &record)) return -1;
    std::memcpy(record.setup, setup, sizeof record.setup);
    record.setupValue = setupValue;
    return PageStore_PutRecord(pdev->spoolWriter, page, sizeof record, &record);
}

int HeldPages_GetPageSetup(DrvPdev* pdev, BYTE setupOut[32], DWORD* valueOut, WORD page) {
    if (!pdev || !setupOut || !valueOut) return -1;
    HeldPageRecord record{};
    if (PageStore_GetRecord(pdev->spoolWriter, page, sizeof record, &record)) return -1;
    std::memcpy(setupOut, record.setup, sizeof record.setup);
    *valueOut = record.setupValue;
    return 0;
}
