// The job-text writer under the header and its items: the two text primitives in the job's
// encoding, the line cleaner for texts of the user, and the running position and setting reads
// of one header's working record.
#include "job_writer.h"

#include <atomic>
#include <cstring>

#include "ddd_facts.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "wtext.h"

namespace {

// -1 unset, 0 ANSI, 1 UTF-8; only ever moves away from unset.
std::atomic<int> g_utf8{-1};

// Writes `bytes` with its terminator when both fit.
int putBytes(const char* bytes, size_t n, char* buffer, DWORD capacity) {
    if (!buffer) return kJobNoBuffer;
    if (n + 1 > capacity) return kJobNoBuffer;
    std::memcpy(buffer, bytes, n);
    buffer[n] = 0;
    return int(n);
}

int putWide(UINT codePage, LPCWSTR text, char* buffer, DWORD capacity) {
    if (!buffer) return kJobNoBuffer;
    if (!text || !*text) return putBytes("", 0, buffer, capacity);
    int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return kJobConversion;
    if (DWORD(n) > capacity) return kJobNoBuffer;
    if (WideCharToMultiByte(codePage, 0, text, -1, buffer, n, nullptr, nullptr) <= 0) return kJobConversion;
    return int(std::strlen(buffer));
}

}  // namespace

int JobText_IsUtf8() {
    int expected = -1;
    g_utf8.compare_exchange_strong(expected, 0);
    return g_utf8.load() == 1;
}

void JobText_ChooseUtf8() {
    int expected = -1;
    if (!g_utf8.compare_exchange_strong(expected, 1)) g_utf8.store(1);
}

int JobText_Put(LPCWSTR text, char* buffer, DWORD capacity) {
    return putWide(JobText_IsUtf8() ? CP_UTF8 : CP_ACP, text, buffer, capacity);
}

int JobText_PutAnsi(LPCSTR text, char* buffer, DWORD capacity) {
    if (!text) text = "";
    if (!JobText_IsUtf8()) return putBytes(text, std::strlen(text), buffer, capacity);
    WCHAR* wide = nullptr;
    int count = 0;
    if (!Text_FromAnsi(text, &wide, &count, CP_ACP)) return kJobConversion;
    int r = putWide(CP_UTF8, wide, buffer, capacity);
    Mem_Free(wide);
    return r;
}

int JobText_LineEnd(char* buffer) {
    if (!buffer) return kJobNoBuffer;
    buffer[0] = '\n';
    buffer[1] = 0;
    return 1;
}

bool Job_Cap(const JobCtx& c, DWORD bit) { return CapBits_Test(c.caps, CapBit(bit)) == 1; }

int Job_Put(JobCtx& c, LPCWSTR text) {
    int r = JobText_Put(text, c.buffer + c.pos, c.capacity - c.pos);
    if (r > 0) c.pos += DWORD(r);
    return r;
}

int Job_PutAnsi(JobCtx& c, LPCSTR text) {
    int r = JobText_PutAnsi(text, c.buffer + c.pos, c.capacity - c.pos);
    if (r > 0) c.pos += DWORD(r);
    return r;
}

int Job_LineEnd(JobCtx& c) {
    if (c.pos + 2 > c.capacity) return kJobNoBuffer;  // the LF and the zero after it
    int r = JobText_LineEnd(c.buffer + c.pos);
    if (r > 0) c.pos += DWORD(r);
    return r;
}

int Job_Read(JobCtx& c, WORD id, WORD* kind, INT32* size, UINT64* value) {
    *value = 0;
    WORD r = DrvDmaGetValue(id, c.input->devmode, c.input->printerData, kind, size, value);
    if (r == kDmaOk) return 0;
    return r == kDmaNoRange ? kJobUnknownId : kJobReadFailed;
}

int Job_Number(JobCtx& c, WORD id, INT64* value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 raw = 0;
    int r = Job_Read(c, id, &kind, &size, &raw);
    if (r) return r;
    switch (kind) {
        case kDmaKindShort: *value = INT16(raw & 0xFFFF); break;
        case kDmaKindWord: *value = raw & 0xFFFF; break;
        case kDmaKindByte: *value = raw & 0xFF; break;
        case kDmaKindBit: case kDmaKindLong: case kDmaKindLONG: *value = INT32(raw & 0xFFFFFFFF); break;
        case kDmaKindDword: *value = raw & 0xFFFFFFFF; break;
        default: return kJobReadFailed;
    }
    return 0;
}

INT64 Job_NumberOr(JobCtx& c, WORD id, INT64 fallback) {
    INT64 v = 0;
    return Job_Number(c, id, &v) ? fallback : v;
}
