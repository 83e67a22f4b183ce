// The spool writer, its output modes and the RAW job calls on the printer.
#include "spool_writer.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "module_paths.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "user_prompt.h"
#include "wtext.h"

namespace {

BOOL viaWritePrinter(void*, HANDLE printer, const void* data, DWORD length, DWORD* written) {
    return WritePrinter(printer, const_cast<void*>(data), length, written);
}

// Bytes to the printer in pieces; a short count is a failure too: the bytes after it would be
// lost while the job went on as if they had been printed.
bool printerOut(SpoolWriter* w, const BYTE* data, DWORD length) {
    DWORD written = 0;
    return Spool_WriteAll(w->printer, data, length, &written, &w->sink) && written == length;
}

// Bytes into the page store; there is none before one opens.
bool storeOut(SpoolWriter* w, const BYTE* data, DWORD length) {
    return w->store.append && w->store.append(w, length, data) == 0;
}

// The file-write question: IDOK tries again.
int askFileRetry(SpoolWriter* w) {
    return Prompt_Ask({PromptKind::SpoolFileFailed, w->resourceModule, WTEXT(' '), UINT(w->fileErrorText)});
}

// Writes to the output file, asking the user after each shortfall. OK goes on with the bytes
// not yet written; after kSpoolFileRetries tries, on Cancel, or when no answer could be had
// the write has failed.
bool fileOut(SpoolWriter* w, const BYTE* data, DWORD length) {
    for (int retries = 0;; ++retries) {
        DWORD written = 0;
        // The count written is what counts: a short or failed write is retried below.
        (void)File_Write(w->file, data, length, &written);
        written = std::min(written, length);
        data += written;
        length -= written;
        if (length == 0) return true;
        if (retries == kSpoolFileRetries || askFileRetry(w) != IDOK) return false;
    }
}

bool validMode(SHORT mode) { return mode >= kSpoolClosed && mode <= kSpoolFile; }

// The end of a temporary file: it takes its target's name, or goes. `whole` is 0 unless the
// file was written, flushed to the disk and closed without a failure.
int finishSwap(SpoolWriter* w, bool whole) {
    SpoolFileSwap* swap = w->swap;
    w->swap = nullptr;
    bool kept = whole && !swap->spoiled && w->failures == swap->failures &&
                MoveFileExW(swap->temporary, swap->target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!kept) (void)DeleteFileW(swap->temporary);  // nothing else of ours holds the name
    Mem_Free(swap);
    return kept ? 0 : -1;
}

}  // namespace

int Spool_WriteAll(HANDLE printer, const void* data, DWORD length, DWORD* written, const SpoolSink* sink) {
    if (written) *written = 0;
    if (!printer) return 0;
    if (length == 0) return 1;
    if (!data) return 0;
    auto write = sink && sink->write ? sink->write : viaWritePrinter;
    void* context = sink ? sink->context : nullptr;
    const BYTE* at = static_cast<const BYTE*>(data);
    DWORD total = 0;
    while (length - total > kSpoolPieceMax) {
        DWORD n = 0;
        if (!write(context, printer, at + total, kSpoolPieceMax, &n) || n != kSpoolPieceMax) return 0;
        total += n;
    }
    DWORD n = 0;
    if (!write(context, printer, at + total, length - total, &n)) return 0;
    if (written) *written = total + std::min(n, length - total);
    return 1;
}

HANDLE Spool_OpenRawJob(HANDLE printer, LPCWSTR documentName) {
    if (!printer) return nullptr;
    DWORD needed = 0;
    GetPrinterW(printer, 1, nullptr, 0, &needed);
    if (needed == 0) return nullptr;
    BYTE* block = static_cast<BYTE*>(Mem_Alloc(needed));
    if (!block) return nullptr;
    WString name;
    if (GetPrinterW(printer, 1, block, needed, &needed)) {
        const WCHAR* pName = reinterpret_cast<PRINTER_INFO_1W*>(block)->pName;
        if (pName) name = pName;
    }
    Mem_Free(block);
    // A cut printer name would open another printer: such a name is refused.
    if (name.empty() || name.size() > 255) return nullptr;
    WCHAR document[264];
    Text_CopyBounded(document, documentName ? documentName : WTEXT(""), 264);
    HANDLE job = nullptr;
    if (!OpenPrinterW(name.data(), &job, nullptr)) return nullptr;
    DOC_INFO_1W info{document, nullptr, const_cast<LPWSTR>(WTEXT("RAW"))};
    StartDocPrinterW(job, 1, reinterpret_cast<LPBYTE>(&info));
    StartPagePrinter(job);
    return job;
}

int Spool_CloseRawJob(HANDLE printer) {
    if (!printer) return 0;
    BOOL page = EndPagePrinter(printer);
    BOOL doc = EndDocPrinter(printer);
    BOOL closed = ClosePrinter(printer);
    return page && doc && closed ? 1 : 0;
}

SpoolWriter* SpoolWriter_Create(HMODULE resourceModule) {
    auto* w = static_cast<SpoolWriter*>(Mem_Alloc(sizeof(SpoolWriter)));
    if (!w) return nullptr;
    w->mode = kSpoolClosed;
    w->printer = nullptr;
    w->file = INVALID_HANDLE_VALUE;
    w->fileErrorText = 0;
    w->discard = 0;
    w->resourceModule = resourceModule;
    w->store = SpoolStoreSink{};
    w->failures = 0;
    w->swap = nullptr;
    SpoolWriter_Reset(w);
    return w;
}

void SpoolWriter_Reset(SpoolWriter* w) {
    if (!w) return;
    w->firstPage = 0;
    w->pageCount = 0;
    w->pageTable = RecordTable{};
    w->pageIndex = RecordTable{};
    TempFile_Init(&w->storeFile, 0, w->resourceModule);
}

int SpoolWriter_Destroy(SpoolWriter* w) {
    if (!w) return -1;
    // The writer goes either way; the job's end already reported any failure to its caller.
    if (w->printer) (void)SpoolWriter_End(w);
    // A temporary left open in another mode goes with the writer.
    if (w->swap) {
        w->mode = kSpoolFile;
        SpoolWriter_AbandonFileOutput(w);
    }
    // Without a store nothing was ever allocated for one.
    int result = w->store.release ? w->store.release(w) : 0;
    Mem_Free(w);
    return result;
}

void SpoolWriter_SetSink(SpoolWriter* w, const SpoolSink& sink) {
    if (w) w->sink = sink;
}

int SpoolWriter_OpenOnHandle(SpoolWriter* w, HANDLE printer) {
    if (!w) return -1;
    TempFile_Init(&w->storeFile, 1, w->resourceModule);
    w->printer = printer;
    if (!printer) return -1;
    w->mode = kSpoolPrinter;
    w->fill = 0;
    return 0;
}

int SpoolWriter_OpenRawJob(SpoolWriter* w, HANDLE printer, LPCWSTR documentName) {
    if (!w) return -1;
    w->printer = Spool_OpenRawJob(printer, documentName);
    if (!w->printer) {
        w->mode = kSpoolClosed;
        return -1;
    }
    w->mode = kSpoolPrinter;
    w->fill = 0;
    return 0;
}

int SpoolWriter_IsOpen(const SpoolWriter* w) { return w && w->printer ? 1 : 0; }

int SpoolWriter_Flush(SpoolWriter* w) {
    if (!w) return -1;
    if (w->discard) return 0;
    if (w->mode == kSpoolClosed) return -1;
    if (w->fill == 0) return 0;
    bool ok = false;
    switch (w->mode) {
    case kSpoolPageStore: ok = storeOut(w, w->buffer, w->fill); break;
    case kSpoolPrinter: ok = printerOut(w, w->buffer, w->fill); break;
    case kSpoolFile: ok = fileOut(w, w->buffer, w->fill); break;
    default: break;
    }
    w->fill = 0;  // what could not be written is dropped; the failure goes up to the job
    if (!ok) ++w->failures;
    return ok ? 0 : -1;
}

int SpoolWriter_Write(SpoolWriter* w, DWORD length, const void* data) {
    if (!w) return -1;
    if (w->mode == kSpoolClosed || (length && !data)) {
        ++w->failures;
        return -1;
    }
    if (w->discard) return static_cast<int>(length);
    if (length == 0) return 0;
    if (w->fill + length <= kSpoolBufferSize) {
        std::memcpy(w->buffer + w->fill, data, length);
        w->fill += length;
        return static_cast<int>(length);
    }
    // Large data bypasses the buffer, so image bands are not copied.
    int flushed = SpoolWriter_Flush(w);
    const BYTE* bytes = static_cast<const BYTE*>(data);
    bool ok = false;
    switch (w->mode) {
    case kSpoolPageStore: ok = storeOut(w, bytes, length); break;
    case kSpoolPrinter: ok = printerOut(w, bytes, length); break;
    case kSpoolFile: ok = fileOut(w, bytes, length); break;
    default: break;
    }
    if (!ok) ++w->failures;
    return flushed == 0 && ok ? static_cast<int>(length) : -1;
}

int SpoolWriter_SetMode(SpoolWriter* w, SHORT mode) {
    if (!w || !validMode(w->mode)) return -1;
    int result = SpoolWriter_Flush(w);
    w->mode = mode;
    return result;
}

int SpoolWriter_OpenFile(SpoolWriter* w, LPCWSTR path, DWORD* sizeOut, int create) {
    if (!w) return -1;
    HANDLE f = File_Open(path, create ? kFileCreate : 0);
    if (f == INVALID_HANDLE_VALUE) return -1;
    LONG end = File_SeekEnd(f, 0);
    if (end < 0) {
        (void)File_Close(f);  // the open already failed; the seek's failure is the one reported
        return -1;
    }
    if (sizeOut) *sizeOut = static_cast<DWORD>(end);
    // Bytes still buffered for the printer must not end up in the file.
    int flushed = w->mode == kSpoolClosed ? 0 : SpoolWriter_Flush(w);
    w->mode = kSpoolFile;
    w->file = f;
    return flushed;
}

int SpoolWriter_CloseFile(SpoolWriter* w, DWORD* sizeOut) {
    if (!w) return -1;
    int flushed = SpoolWriter_Flush(w);
    LONG end = File_SeekEnd(w->file, 0);
    if (sizeOut && end >= 0) *sizeOut = static_cast<DWORD>(end);
    int modeResult = SpoolWriter_SetMode(w, kSpoolPrinter);
    // A temporary takes its target's name only with its bytes on the disk.
    const bool synced = !w->swap || FlushFileBuffers(w->file);
    int closed = File_Close(w->file);
    w->file = INVALID_HANDLE_VALUE;
    const int result = !closed || end < 0 || flushed != 0 || modeResult != 0 ? -1 : 0;
    if (w->swap) return finishSwap(w, result == 0 && synced) ? -1 : result;
    return result;
}

int SpoolWriter_RedirectToFile(SpoolWriter* w, LPCWSTR path) {
    if (!w || w->mode != kSpoolPrinter) return -1;
    return SpoolWriter_OpenFile(w, path, nullptr, 1);
}

int SpoolWriter_EndFileOutput(SpoolWriter* w) { return SpoolWriter_CloseFile(w, nullptr); }

int SpoolWriter_RedirectToFileWhole(SpoolWriter* w, LPCWSTR path) {
    if (!w || !path || w->mode != kSpoolPrinter || w->swap) return -1;
    size_t n = 0, cut = 0;
    for (; path[n]; ++n)
        if (path[n] == '\\' || path[n] == '/') cut = n + 1;
    if (cut == 0 || cut == n || n >= MAX_PATH) return -1;
    auto* swap = static_cast<SpoolFileSwap*>(Mem_Alloc(sizeof(SpoolFileSwap)));
    if (!swap) return -1;
    *swap = SpoolFileSwap{};
    std::memcpy(swap->target, path, (n + 1) * sizeof(WCHAR));
    WCHAR folder[MAX_PATH] = {};
    std::memcpy(folder, path, cut * sizeof(WCHAR));
    // In the target's own folder, so that the rename never crosses volumes; made new and
    // owner-only by the call, and emptied again by the open.
    if (!GetTempFileNameW(folder, WTEXT("frm"), 0, swap->temporary)) {
        Mem_Free(swap);
        return -1;
    }
    const int opened = SpoolWriter_OpenFile(w, swap->temporary, nullptr, 1);
    if (w->mode != kSpoolFile) {
        (void)DeleteFileW(swap->temporary);
        Mem_Free(swap);
        return -1;
    }
    swap->failures = w->failures;
    w->swap = swap;
    return opened;
}

void SpoolWriter_AbandonFileOutput(SpoolWriter* w) {
    if (!w || w->mode != kSpoolFile) return;
    if (w->swap) w->swap->spoiled = 1;
    (void)SpoolWriter_CloseFile(w, nullptr);  // what was abandoned has nothing to report
}

int SpoolWriter_End(SpoolWriter* w) {
    if (!w) return -1;
    // A temporary still open at the end was never closed by the one who knew it was whole.
    if (w->mode == kSpoolFile && w->swap) w->swap->spoiled = 1;
    int fileResult = w->mode == kSpoolFile ? SpoolWriter_CloseFile(w, nullptr) : 0;
    int result = SpoolWriter_Flush(w);
    if (!w->printer) return -1;
    w->printer = nullptr;  // the handle is the spooler's: it stays open
    w->mode = kSpoolClosed;
    return result == 0 && fileResult == 0 ? 0 : -1;
}

int SpoolWriter_Close(SpoolWriter* w) {
    if (!w || !w->printer) return -1;
    int result = SpoolWriter_Flush(w);
    int closed = Spool_CloseRawJob(w->printer);
    w->printer = nullptr;
    w->mode = kSpoolClosed;
    return result == 0 && closed ? 0 : -1;
}

int Pdev_CreateSpoolWriter(DrvPdev* pdev) {
    if (!pdev) return -1;
    pdev->heldState = 0;
    pdev->spoolWriter = SpoolWriter_Create(ResModule_Get());
    if (!pdev->spoolWriter) return -1;
    SpoolWriter_Reset(pdev->spoolWriter);
    pdev->spoolWriter->pdev = pdev;
    return 0;
}

int Pdev_DestroySpoolWriter(DrvPdev* pdev) {
    if (!pdev) return -1;
    pdev->heldState = 0;
    SpoolWriter_Destroy(pdev->spoolWriter);
    pdev->spoolWriter = nullptr;
    return 0;
}

int Pdev_OpenOutput(DrvPdev* pdev, HANDLE printer) {
    if (!pdev) return -1;
    pdev->heldState = 0;
    (void)Census_Reset(&pdev->census, 0, 0, 0);  // fails only for a null census
    return SpoolWriter_OpenOnHandle(pdev->spoolWriter, printer);
}

int Pdev_CloseOutput(DrvPdev* pdev) {
    // Closing cannot be refused; a failed end was the job's to see in its last write.
    if (pdev && SpoolWriter_IsOpen(pdev->spoolWriter)) (void)SpoolWriter_End(pdev->spoolWriter);
    return 0;
}

int Pdev_Write(DrvPdev* pdev, DWORD length, const void* data) {
    if (!pdev || !(pdev->jobFlags & kJobBegun)) return -1;
    return SpoolWriter_Write(pdev->spoolWriter, length, data) < 0 ? -1 : 0;
}

int Pdev_OpenRawJob(DrvPdev* pdev, HANDLE printer, LPCWSTR documentName) {
    return pdev ? SpoolWriter_OpenRawJob(pdev->spoolWriter, printer, documentName) : -1;
}

int Pdev_CloseJobOutput(DrvPdev* pdev) {
    if (!pdev || !pdev->spoolWriter) return -1;
    if (pdev->spoolWriter->printer == pdev->printer) return SpoolWriter_End(pdev->spoolWriter);
    return SpoolWriter_Close(pdev->spoolWriter);
}

int Pdev_CloseSaveFile(DrvPdev* pdev) {
    if (pdev) (void)SpoolWriter_EndFileOutput(pdev->spoolWriter);  // closing cannot be refused
    return 0;
}
