#include "preview_color.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drvmem.h"

namespace {

INT32 fixed(double v) { return INT32(v * 65536.0); }  // truncated toward zero

int clampChannel(INT32 v) { return v < 1 ? 0 : v >= 255 ? 255 : v; }

constexpr size_t kIccHeadBytes = 132;

bool tagIs(const unsigned char* head, size_t at, const char* tag) { return !std::memcmp(head + at, tag, 4); }

}  // namespace

int ColorAdjust_Build(ColorMatrix* matrix, INT16 brightness, INT16 saturation, INT16 contrast) {
    if (!matrix) return -1;
    const double b = std::clamp<int>(brightness, -100, 100), s = std::clamp<int>(saturation, -100, 100),
                 c = std::clamp<int>(contrast, -100, 100);
    const double S = s < 0 ? 1 + s * 0.005 : 1 + s * 0.01;
    const double k = 1 + c * 0.003;
    const double o = b * 0.5 + (1 - k) * 255;
    const double w[3] = {0.3, 0.59, 0.11};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            matrix->m[row][col] = fixed(row == col ? (1 - w[row]) * S + w[row] * k : w[col] * (k - S));
        matrix->offset[row] = fixed(o);
    }
    return 0;
}

void ColorAdjust_Apply(const ColorMatrix* matrix, const BYTE* source, BYTE* destination, DWORD count) {
    if (!source || !destination) return;
    if (!matrix) {
        std::memmove(destination, source, size_t(count) * 3);
        return;
    }
    INT32 m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = matrix->m[r][c] >> 2;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* p = source + size_t(i) * 3;
        const INT32 in[3] = {INT32(p[2]) * 257, INT32(p[1]) * 257, INT32(p[0]) * 257};  // red, green, blue
        int out[3];
        for (int r = 0; r < 3; ++r) {
            // Kept to 32 signed bits as the fixed-point form defines it; for coefficients of
            // clamped inputs the sums stay well inside that range.
            const INT32 sum = INT32(INT64(m[r][0]) * in[0] + INT64(m[r][1]) * in[1] + INT64(m[r][2]) * in[2]);
            out[r] = clampChannel((sum >> 22) + (matrix->offset[r] >> 16));
        }
        BYTE* q = destination + size_t(i) * 3;
        q[0] = BYTE(out[2]);
        q[1] = BYTE(out[1]);
        q[2] = BYTE(out[0]);
    }
}

int IccProfile_Check(LPCSTR path) {
    if (!path) return kIccNoPath;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return kIccCannotOpen;
    unsigned char head[kIccHeadBytes];
    const size_t got = std::fread(head, 1, sizeof head, file);
    int result = kIccUsable;
    if (got < sizeof head) result = kIccShort;
    else if (!tagIs(head, 36, "acsp")) result = kIccNoSignature;
    else if (!tagIs(head, 16, "RGB ")) result = kIccNotRgbDisplayOrInput;
    else if (!tagIs(head, 20, "XYZ ") && !tagIs(head, 20, "Lab ")) result = kIccBadConnectionSpace;
    else if (!tagIs(head, 12, "mntr") && !tagIs(head, 12, "scnr")) result = kIccNotRgbDisplayOrInput;
    if (std::fclose(file) != 0 && result == kIccUsable) result = kIccCannotClose;
    return result;
}

int Stub_Minus100(void*) { return -100; }
int Stub_Minus101() { return -101; }

int Args_Check(void* a, void* b, void* c, void* d) {
    if (!a || !b || !c || !d) return -1;
    void* scratch = Mem_Alloc(16);
    if (!scratch) return -5;
    Mem_Free(scratch);
    return -100;
}

int Buffer_FreeData(DataBuffer* buffer) {
    if (!buffer) return -1;
    Mem_Free(buffer->data);
    Mem_Free(buffer);
    return 1;
}

int Stub_ReturnOne() { return 1; }
int Stub_ReturnOneC(void*) { return 1; }
