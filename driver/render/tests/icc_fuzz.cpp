// libFuzzer entry of the renderer's ICC profile reader: any bytes as a monitor or scanner
// profile file, loaded into a colour transform and, when the load takes it, run over a cube of
// colours (scripts/fuzz-icc.sh).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "icc_xform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    static const std::string path = [] {
        const char* root = std::getenv("M714E_HOST_ROOT");
        return std::string(root && *root ? root : "/tmp") + "/icc_fuzz_profile.icc";
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;
    static std::vector<BYTE> pixels = [] {
        std::vector<BYTE> bgr;
        for (int r = 0; r < 256; r += 51)
            for (int g = 0; g < 256; g += 51)
                for (int b = 0; b < 256; b += 51) bgr.insert(bgr.end(), {BYTE(b), BYTE(g), BYTE(r)});
        bgr.insert(bgr.end(), {0xF8, 0xFC, 0xFE});  // near white, where the matrix blends
        return bgr;
    }();
    IccXform x{};
    x.grid = nullptr;
    if (Icc_Load(&x, path.c_str()) == 0) {
        std::vector<BYTE> out(pixels.size());
        Icc_Apply(&x, pixels.data(), out.data(), DWORD(pixels.size() / 3));
        Icc_ApplyEach(&x, pixels.data(), out.data(), DWORD(pixels.size() / 3));
    }
    Mem_FreeLocked(x.grid);
    return 0;
}
