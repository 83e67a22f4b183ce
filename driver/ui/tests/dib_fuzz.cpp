// libFuzzer entry of the readers of files from outside: the first byte chooses. Bit 1 set: the
// rest is a stored job whose two ends StoredJob_Locate finds; clear: a bitmap file for the
// loader, with the gray conversion when bit 0 is set (scripts/fuzz-dib.sh).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "dib_file.h"
#include "stored_job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > (1u << 20)) return 0;
    static const std::u16string path = [] {
        WCHAR folder[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
        return std::u16string(folder, n) + u"dib_fuzz.bmp";
    }();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, data + 1, DWORD(size - 1), &written, nullptr);
    CloseHandle(file);
    if (!ok) return 0;
    if (data[0] & 2) {
        HANDLE job = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (job == INVALID_HANDLE_VALUE) return 0;
        DWORD total = 0, start = 0, end = 0;
        int kind = 0;
        if (StoredJob_Locate(job, &total, &start, &end, &kind) &&
            (total != size - 1 || start > end || end >= total || kind < 1 || kind > 3))
            __builtin_trap();
        CloseHandle(job);
        return 0;
    }
    Dib_SetGray(data[0] & 1);
    if (HGLOBAL block = Dib_LoadFile(path.c_str())) {
        // Every byte the block says it holds is there to read.
        BITMAPINFOHEADER h{};
        if (Dib_ReadHeader(block, &h) && GlobalSize(block) < h.biSize + Dib_ColorTableSize(&h) + h.biSizeImage)
            __builtin_trap();
        const auto* p = static_cast<const volatile BYTE*>(GlobalLock(block));
        BYTE sum = 0;
        for (SIZE_T i = 0; i < GlobalSize(block); ++i) sum = BYTE(sum + p[i]);
        (void)sum;
        GlobalUnlock(block);
        GlobalFree(block);
    }
    Dib_SetGray(FALSE);
    return 0;
}
