// libFuzzer entry of the banner reader: arbitrary bytes as a bitmap file's, read into a bitmap
// on a screen context; a bitmap that comes back must have the size its header gave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "UIRoutines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = _UIRoutines::BitmapFromFileBytes(dc, data, size);
    if (!bitmap) return 0;
    BITMAP info{};
    LONG width = 0, height = 0;
    std::memcpy(&width, data + 18, 4);
    std::memcpy(&height, data + 22, 4);
    if (!GetObjectW(bitmap, sizeof info, &info) || info.bmWidth != width || info.bmHeight != std::labs(height))
        __builtin_trap();
    DeleteObject(bitmap);
    return 0;
}
