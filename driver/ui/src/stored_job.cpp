// Stored jobs sent again. The file is outside input: its lines are read in pieces of at most
// the line buffer, and only its last 1024 bytes are searched for the end of the data.
#include "stored_job.h"

#include <winspool.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app_devmode.h"
#include "ddd_facts.h"
#include "drv_platform.h"
#include "jobinfo.h"
#include "jobtext.h"
#include "setting_names.h"
#include "ui_paths.h"

namespace {

constexpr DWORD kLineBytes = 1024, kTailBytes = 1024, kPiece = 512, kInfoBytes = 1025;
constexpr char kPlLine[] = "@PL>";
constexpr char kEnterLine[] = "@PJL ENTER LANGUAGE=";
constexpr char kInfoEnd[] = "@PJL COMMENT TZJOBINFO END";
constexpr char kExit[] = "\x1b%-12345X";
constexpr INT32 kPdlXl = 1;
constexpr int kVersion[3] = {1, 8, 2};
constexpr INT32 kInfoCopies = 3;

bool startsWith(const char* text, size_t length, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return length >= n && std::memcmp(text, prefix, n) == 0;
}

bool writeAll(HANDLE printer, const void* data, DWORD size) {
    DWORD written = 0;
    return size == 0 || (WritePrinter(printer, const_cast<void*>(data), size, &written) && written == size);
}

bool seek(HANDLE file, DWORD at) { return SetFilePointer(file, LONG(at), nullptr, FILE_BEGIN) == at; }

}  // namespace

BOOL StoredJob_Locate(HANDLE file, DWORD* size, DWORD* dataStart, DWORD* dataEnd, int* kind) {
    if (!file || file == INVALID_HANDLE_VALUE || !size || !dataStart || !dataEnd || !kind) return FALSE;
    const DWORD total = GetFileSize(file, nullptr);
    if (total == INVALID_FILE_SIZE || !seek(file, 0)) return FALSE;
    // Forwards, line by line; a longer line comes in pieces of the buffer, each only a piece.
    std::vector<char> line(kLineBytes);
    DWORD lineLength = 0, position = 0, start = 0;
    bool lineStart = true, pieceStartsLine = true;
    int found = 0;
    char chunk[4096];
    while (!found && position < total) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr) || got == 0) break;
        for (DWORD i = 0; i < got && !found; ++i) {
            const char c = chunk[i];
            ++position;
            const bool end = c == '\n';
            if (!end) line[lineLength++] = c;
            if (end || lineLength == kLineBytes) {
                if (pieceStartsLine) {
                    if (startsWith(line.data(), lineLength, kPlLine)) found = kStoredPl;
                    else if (startsWith(line.data(), lineLength, kEnterLine)) found = kStoredEnter;
                }
                if (found) start = position;
                // A piece that filled the buffer without its LF does not begin the next one.
                pieceStartsLine = end;
                lineLength = 0;
            }
            lineStart = end;
        }
    }
    (void)lineStart;
    if (!found) return FALSE;
    // Backwards over the last bytes, to the last universal exit.
    const DWORD tail = total < kTailBytes ? total : kTailBytes;
    std::vector<char> back(tail);
    DWORD got = 0;
    if (!seek(file, total - tail) || !ReadFile(file, back.data(), tail, &got, nullptr) || got != tail) return FALSE;
    int kindFound = found;
    for (DWORD i = tail; i-- > 0;) {
        const char c = back[i];
        if (c == 0) return FALSE;
        if (c == '\n' && startsWith(back.data() + i + 1, tail - i - 1, kInfoEnd)) kindFound = kStoredWithInfo;
        if (c == '\x1b' && startsWith(back.data() + i, tail - i, kExit)) {
            const DWORD at = total - tail + i;
            if (at < start) return FALSE;  // an exit within the header is no end of the data
            *size = total;
            *dataStart = start;
            *dataEnd = at;
            *kind = kindFound;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL StoredJob_WriteWrapper(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData,
                            HANDLE printer, const void* owner, int part, int variant, DWORD* written) {
    if (!description || !devmode || !printer) return FALSE;
    DddReader* other = description->secondary;
    DWORD count = 0;
    bool ok = false;
    if (part == 0) {
        const int size = Pjl_HeaderSize(description, other);
        if (size < 0) return FALSE;
        auto copy = std::make_unique<DrvDevmode>(*devmode);
        if (!JobSetting_Write(copy.get(), printerData, kFidAccountOn, 1) ||
            !JobSetting_Write(copy.get(), printerData, kFidLayoutKind, 0) ||
            !JobSetting_Write(copy.get(), printerData, kFidPagesPerSheet, 1))
            return FALSE;
        std::vector<char> buffer(size_t(size) + 1);
        JobHeaderInput input{};
        input.devmode = copy.get();
        input.printerData = printerData;
        input.printer = printer;
        input.ownerBlock = 1;
        (void)owner;  // no owner data reaches a re-sent job's header
        const int n = Zjcl_BuildJobAttributesIn(description, other, &input, buffer.data(), DWORD(buffer.size()));
        if (n < 0) return FALSE;
        ok = writeAll(printer, buffer.data(), DWORD(n));
        count = DWORD(n);
    } else if (variant == kStoredWithInfo) {
        const int uel = Pjl_UelSize(), eoj = Pjl_EojSize(description, other);
        if (uel < 0 || eoj < 0) return FALSE;
        std::vector<char> a(size_t(uel) + 1), b(size_t(eoj) + 1), info(kInfoBytes);
        const int u = Pjl_WriteUel(a.data());
        JobInfoWriter* writer = JobInfo_New(1, 1);
        if (!writer || u < 0) {
            JobInfo_Free(writer);
            return FALSE;
        }
        JobInfo_SetLineEnd(writer, 0);
        char version[32];
        (void)snprintf(version, sizeof version, "%d.%d.%d", kVersion[0], kVersion[1], kVersion[2]);
        JobInfo_SetPdl(writer, kPdlXl, version);
        JobInfo_SetJobCopies(writer, kInfoCopies);
        int more = 0;
        WORD status = 0;
        const DWORD infoLength = JobInfo_Write(writer, info.data(), kInfoBytes, &more, &status);
        JobInfo_Free(writer);
        const int e = Pjl_WriteEoj(description, other, b.data());
        if (e < 0) return FALSE;
        ok = writeAll(printer, a.data(), DWORD(u)) && writeAll(printer, info.data(), infoLength) &&
             writeAll(printer, b.data(), DWORD(e));
        count = DWORD(u) + infoLength + DWORD(e);
    } else {
        const int size = Pjl_TrailerSize(description, other);
        if (size < 0) return FALSE;
        std::vector<char> buffer(size_t(size) + 1);
        const int n = Pjl_WriteTrailer(description, other, buffer.data());
        if (n < 0) return FALSE;
        ok = writeAll(printer, buffer.data(), DWORD(n));
        count = DWORD(n);
    }
    if (written) *written = count;
    return ok ? TRUE : FALSE;
}

int StoredJob_Resend(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData, LPCWSTR path,
                     LPCWSTR printerName, LPCWSTR) {
    // Only a regular file: no device, pipe or console name.
    if (!path || !Path_IsUsableFile(path)) return kResendNoFile;
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kResendNoFile;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return kResendNoFile;
    }
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) {
        CloseHandle(file);
        return kResendAborted;
    }
    DOC_INFO_1W doc{const_cast<LPWSTR>(Path_FileName(path)), nullptr, nullptr};
    bool ok = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) != 0 && StartPagePrinter(printer);
    DWORD size = 0, start = 0, end = 0;
    int kind = 0;
    const int variant = Ddd_HasCapability(description, CapBit(kCapPjlDialect)) ? kStoredWithInfo : kStoredPl;
    ok = ok && StoredJob_Locate(file, &size, &start, &end, &kind);
    ok = ok && JobSetting_Number(devmode, printerData, kFidHandlerFlag, -1) != -1 &&
         JobSetting_Number(devmode, printerData, kFidItemTextOn, -1) != -1;
    ok = ok && StoredJob_WriteWrapper(description, devmode, printerData, printer, nullptr, 0, variant, nullptr);
    // The data, to the file's end when its own ending is the device's (both with the job-
    // information block), else to its last exit and a fresh trailer. A language kind's number
    // is no trailer variant, though kind 1 and variant 1 share it.
    const bool ownEnding = kind == kStoredWithInfo && variant == kStoredWithInfo;
    const DWORD until = ownEnding ? size : end;
    ok = ok && seek(file, start);
    char piece[kPiece];
    for (DWORD at = start; ok && at < until;) {
        const DWORD want = until - at < kPiece ? until - at : kPiece;
        DWORD got = 0;
        ok = ReadFile(file, piece, want, &got, nullptr) && got == want && writeAll(printer, piece, got);
        at += want;
    }
    if (ok && !ownEnding)
        ok = StoredJob_WriteWrapper(description, devmode, printerData, printer, nullptr, 1, variant, nullptr);
    if (ok) ok = EndPagePrinter(printer) && EndDocPrinter(printer);
    if (!ok) AbortPrinter(printer);
    ClosePrinter(printer);
    CloseHandle(file);
    return ok ? kResendSent : kResendAborted;
}
