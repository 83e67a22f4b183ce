// The renderer's ICC colour transform engine.
#include "icc_xform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "wtext.h"

namespace {

constexpr double kD50[3] = {0.9642, 1.0, 0.8294};
// XYZ to linear sRGB.
constexpr double kSrgb[3][3] = {{3.2410, -1.5374, -0.4986}, {-0.9692, 1.8760, 0.0416}, {0.0556, -0.2040, 1.0570}};

DWORD be32(const BYTE* p) { return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3]; }
WORD be16(const BYTE* p) { return WORD(p[0] << 8 | p[1]); }
double s15(const BYTE* p) { return double(INT32(be32(p))) / 65536.0; }
bool sigIs(const BYTE* p, const char* sig) { return !std::memcmp(p, sig, 4); }

INT32 fixed16(double v) { return INT32(v * 65536.0); }  // truncated toward zero

const std::array<BYTE, 4096>& encodeTable() {
    static const std::array<BYTE, 4096> table = [] {
        std::array<BYTE, 4096> t{};
        for (int v = 0; v < 4096; ++v) {
            const double x = v / 4095.0;
            const double f = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
            t[size_t(v)] = BYTE(std::clamp(std::lround(255 * f), 0L, 255L));
        }
        return t;
    }();
    return table;
}

int clamp12(std::int64_t v) { return v < 0 ? 0 : v > 4095 ? 4095 : int(v); }

// Tetrahedral weights of one cube cell: the corner values c[8] (index r*4 + g*2 + b) at
// fractions 0..4096, summed without the final shift.
std::int64_t tetra(const std::int64_t c[8], int fr, int fg, int fb) {
    constexpr int one = 4096;
    if (fr >= fg) {
        if (fg >= fb) return c[0] * (one - fr) + c[4] * (fr - fg) + c[6] * (fg - fb) + c[7] * fb;
        if (fr >= fb) return c[0] * (one - fr) + c[4] * (fr - fb) + c[5] * (fb - fg) + c[7] * fg;
        return c[0] * (one - fb) + c[1] * (fb - fr) + c[5] * (fr - fg) + c[7] * fg;
    }
    if (fb >= fg) return c[0] * (one - fb) + c[1] * (fb - fg) + c[3] * (fg - fr) + c[7] * fr;
    if (fb >= fr) return c[0] * (one - fg) + c[2] * (fg - fb) + c[3] * (fb - fr) + c[7] * fr;
    return c[0] * (one - fg) + c[2] * (fg - fr) + c[6] * (fr - fb) + c[7] * fb;
}

// The same split over doubles for the profile's own grid.
template <typename T>
void tetraGrid(const T* clut, int points, double scale, double r, double g, double b, double out[3]) {
    const int top = points - 1;
    auto cellOf = [top](double v, int& i, double& f) {
        const double p = std::clamp(v, 0.0, 1.0) * top;
        i = std::min(int(p), top - 1);
        f = p - i;
    };
    int ir, ig, ib;
    double fr, fg, fb;
    cellOf(r, ir, fr);
    cellOf(g, ig, fg);
    cellOf(b, ib, fb);
    auto at = [&](int dr, int dg, int db, int ch) {
        const size_t idx = (size_t(ir + dr) * points * points + size_t(ig + dg) * points + size_t(ib + db)) * 3 + ch;
        return double(clut[idx]) * scale;
    };
    for (int ch = 0; ch < 3; ++ch) {
        const double c0 = at(0, 0, 0, ch), c7 = at(1, 1, 1, ch);
        double v;
        if (fr >= fg && fg >= fb)
            v = c0 + (at(1, 0, 0, ch) - c0) * fr + (at(1, 1, 0, ch) - at(1, 0, 0, ch)) * fg + (c7 - at(1, 1, 0, ch)) * fb;
        else if (fr >= fb && fb >= fg)
            v = c0 + (at(1, 0, 0, ch) - c0) * fr + (at(1, 0, 1, ch) - at(1, 0, 0, ch)) * fb + (c7 - at(1, 0, 1, ch)) * fg;
        else if (fb >= fr && fr >= fg)
            v = c0 + (at(0, 0, 1, ch) - c0) * fb + (at(1, 0, 1, ch) - at(0, 0, 1, ch)) * fr + (c7 - at(1, 0, 1, ch)) * fg;
        else if (fg >= fr && fr >= fb)
            v = c0 + (at(0, 1, 0, ch) - c0) * fg + (at(1, 1, 0, ch) - at(0, 1, 0, ch)) * fr + (c7 - at(1, 1, 0, ch)) * fb;
        else if (fg >= fb && fb >= fr)
            v = c0 + (at(0, 1, 0, ch) - c0) * fg + (at(0, 1, 1, ch) - at(0, 1, 0, ch)) * fb + (c7 - at(0, 1, 1, ch)) * fr;
        else
            v = c0 + (at(0, 0, 1, ch) - c0) * fb + (at(0, 1, 1, ch) - at(0, 0, 1, ch)) * fg + (c7 - at(0, 1, 1, ch)) * fr;
        out[ch] = v;
    }
}

void storeMatrix(IccXform* x, const double m[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) x->matrix[i][j] = fixed16(m[i][j]);
}

// The table after the header and matrix of a lut8 or lut16 tag: the grid of connection-space
// values is interpolated at every point of the record's grid and mapped to linear sRGB.
struct LutView {
    int points;
    const BYTE* clut8;
    const WORD* clut16;
    double scale;  // to the 16-bit scale
};

bool fillGrid(IccXform* x, const LutView& view, const WORD* const outTables[3], const double wtpt[3], bool lab) {
    double adapt[3][3];
    Icc_AdaptToSrgb(wtpt, adapt);
    WORD* grid = x->grid;
    for (int r = 0; r < kIccGridPoints; ++r)
        for (int g = 0; g < kIccGridPoints; ++g)
            for (int b = 0; b < kIccGridPoints; ++b) {
                double v[3];
                if (view.clut8)
                    tetraGrid(view.clut8, view.points, view.scale, r / 16.0, g / 16.0, b / 16.0, v);
                else
                    tetraGrid(view.clut16, view.points, view.scale, r / 16.0, g / 16.0, b / 16.0, v);
                double pcs[3];
                for (int ch = 0; ch < 3; ++ch) {
                    const int idx = std::clamp(int(v[ch]) / 16, 0, 4095);
                    pcs[ch] = outTables[ch][idx];
                }
                double xyz[3];
                if (lab) {
                    Icc_LabToXyz(pcs[0] / 652.8, pcs[1] / 256 - 128, pcs[2] / 256 - 128, kD50, xyz);
                } else {
                    for (int ch = 0; ch < 3; ++ch) xyz[ch] = pcs[ch] / 32768.0;
                }
                xyz[0] *= wtpt[0] / kD50[0];
                xyz[1] *= wtpt[1];
                xyz[2] *= wtpt[2] / kD50[2];
                WORD* e = grid + (size_t(r) * 289 + size_t(g) * 17 + size_t(b)) * 3;
                for (int i = 0; i < 3; ++i) {
                    const double s = (adapt[i][0] * xyz[0] + adapt[i][1] * xyz[1] + adapt[i][2] * xyz[2]) * 65535;
                    e[i] = WORD(std::clamp<std::int64_t>(std::int64_t(s), 0, 65535));
                }
            }
    return true;
}

size_t gridCells(int points) { return size_t(points) * points * points; }

}  // namespace

void* Mem_AllocLocked(SIZE_T bytes) {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes ? bytes : 1);
    if (!handle) return nullptr;
    void* p = GlobalLock(handle);
    if (!p) (void)GlobalFree(handle);  // a block that cannot be locked is of no use; nothing to report
    return p;
}

void Mem_FreeLocked(void* block) {
    if (!block) return;
    HGLOBAL handle = GlobalHandle(block);
    if (!handle) return;
    (void)GlobalUnlock(handle);  // the lock count is of no interest once the block goes
    (void)GlobalFree(handle);    // nothing to do about a failed free of a private block
}

BYTE Icc_Encode(int linear12) { return encodeTable()[size_t(std::clamp(linear12, 0, 4095))]; }

bool Icc_ReadFully(std::FILE* file, void* buffer, size_t bytes) {
    return bytes == 0 || std::fread(buffer, 1, bytes, file) == bytes;
}

void Icc_LabToXyz(double L, double a, double b, const double white[3], double xyz[3]) {
    const double q = L >= 8 ? (L + 16) / 116 : 7.787 * L / 903.29 + 16.0 / 116;
    const double Y = L >= 8 ? q * q * q : L / 903.29;
    const double p = a / 500 + q, r = q - b / 200;
    auto f = [](double t) { return t > 0.206893 ? t * t * t : (t - 16.0 / 116) / 7.787; };
    xyz[0] = f(p) * white[0];
    xyz[1] = Y * white[1];
    xyz[2] = f(r) * white[2];
}

void Icc_ResampleCurve16(const WORD* source, size_t n, WORD* out, size_t m) {
    if (!m) return;
    if (n < 2 || m < 2) {
        std::fill(out, out + m, n ? source[0] : WORD(0));
        if (n && m) out[m - 1] = source[n - 1];
        return;
    }
    for (size_t k = 0; k < m; ++k) {
        const std::uint64_t num = std::uint64_t(k) * (n - 1);
        const size_t i = size_t(num / (m - 1));
        const std::uint64_t frac = num % (m - 1);
        if (i >= n - 1) {
            out[k] = source[n - 1];
            continue;
        }
        const std::int64_t a = source[i], d = std::int64_t(source[i + 1]) - a;
        out[k] = WORD(a + d * std::int64_t(frac) / std::int64_t(m - 1));
    }
    out[0] = source[0];
    out[m - 1] = source[n - 1];
}

void Icc_ResampleCurve8(const BYTE* source, size_t n, WORD* out, size_t m) {
    WORD wide[256];
    const size_t count = std::min<size_t>(n, 256);
    for (size_t i = 0; i < count; ++i) wide[i] = WORD(source[i] * 256);
    Icc_ResampleCurve16(wide, count, out, m);
}

void Icc_InterpLut8(const BYTE* clut, int points, double r, double g, double b, double out[3]) {
    tetraGrid(clut, points, 256.0, r, g, b, out);
}

void Icc_InterpLut16(const WORD* clut, int points, double r, double g, double b, double out[3]) {
    tetraGrid(clut, points, 1.0, r, g, b, out);
}

bool Icc_Invert3x3(const double m[3][3], double out[3][3]) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det == 0 || !std::isfinite(det)) return false;
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return true;
}

void Icc_Multiply3x3(const double a[3][3], const double b[3][3], double out[3][3]) {
    double t[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::memcpy(out, t, sizeof t);
}

void Icc_AdaptToSrgb(const double white[3], double out[3][3]) {
    // Cone primaries as chromaticities; their (x, y, z) are the columns.
    const double prim[3][2] = {{0.7465, 0.2535}, {-5.9428, 6.914}, {0.1748, 0.0044}};
    double M[3][3];
    for (int j = 0; j < 3; ++j) {
        M[0][j] = prim[j][0];
        M[1][j] = prim[j][1];
        M[2][j] = 1 - prim[j][0] - prim[j][1];
    }
    double Mi[3][3];
    if (!Icc_Invert3x3(M, Mi)) {
        std::memcpy(out, kSrgb, sizeof kSrgb);
        return;
    }
    const double d65[3] = {0.3127 / 0.3290, 1.0, (1 - 0.3127 - 0.3290) / 0.3290};
    const double wy = white[1] != 0 ? white[1] : 1.0;
    const double w[3] = {white[0] / wy, 1.0, white[2] / wy};
    double D[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        const double dst = Mi[i][0] * d65[0] + Mi[i][1] * d65[1] + Mi[i][2] * d65[2];
        const double src = Mi[i][0] * w[0] + Mi[i][1] * w[1] + Mi[i][2] * w[2];
        D[i][i] = src != 0 ? dst / src : 1.0;
    }
    double t[3][3];
    Icc_Multiply3x3(D, Mi, t);
    Icc_Multiply3x3(M, t, t);
    Icc_Multiply3x3(kSrgb, t, out);
}

bool Icc_ReadCurve(const BYTE* tag, size_t size, WORD out[256]) {
    if (!tag || size < 12 || !sigIs(tag, "curv")) return false;
    const DWORD n = be32(tag + 8);
    if (n > (size - 12) / 2) return false;
    const BYTE* e = tag + 12;
    if (n == 0) {
        for (int i = 0; i < 256; ++i) out[i] = WORD(i * 257);
    } else if (n == 1) {
        const double gamma = be16(e) / 256.0;
        for (int i = 0; i < 256; ++i) {
            const double v = 65535 * std::pow(i / 255.0, gamma);
            out[i] = WORD(std::clamp(v, 0.0, 65535.0));
        }
    } else {
        WORD* source = static_cast<WORD*>(Mem_AllocLocked(SIZE_T(n) * sizeof(WORD)));
        if (!source) return false;
        for (DWORD i = 0; i < n; ++i) source[i] = be16(e + 2 * size_t(i));
        if (n == 256)
            std::memcpy(out, source, 256 * sizeof(WORD));
        else
            Icc_ResampleCurve16(source, n, out, 256);
        Mem_FreeLocked(source);
    }
    return true;
}

bool Icc_BuildLut8(IccXform* x, const BYTE* tag, size_t size, const double wtpt[3], bool lab) {
    if (!x || !x->grid || !tag || size < 48 || !sigIs(tag, "mft1")) return false;
    const int in = tag[8], outCh = tag[9], points = tag[10];
    if (in != 3 || outCh != 3 || points < 2) return false;
    const size_t clutBytes = gridCells(points) * 3;
    if (size < 48 + 3 * 256 + clutBytes + 3 * 256) return false;
    const BYTE* inTables = tag + 48;
    const BYTE* clut = inTables + 3 * 256;
    const BYTE* outTables = clut + clutBytes;
    WORD* tables[3] = {};
    bool ok = true;
    for (int ch = 0; ch < 3 && ok; ++ch) {
        tables[ch] = static_cast<WORD*>(Mem_AllocLocked(4096 * sizeof(WORD)));
        ok = tables[ch] != nullptr;
    }
    if (ok) {
        for (int ch = 0; ch < 3; ++ch) {
            Icc_ResampleCurve8(inTables + 256 * ch, 256, x->curves[ch], 256);
            Icc_ResampleCurve8(outTables + 256 * ch, 256, tables[ch], 4096);
        }
        const WORD* const views[3] = {tables[0], tables[1], tables[2]};
        ok = fillGrid(x, LutView{points, clut, nullptr, 256.0}, views, wtpt, lab);
    }
    for (WORD* t : tables) Mem_FreeLocked(t);
    return ok;
}

bool Icc_BuildLut16(IccXform* x, const BYTE* tag, size_t size, const double wtpt[3], bool lab) {
    if (!x || !x->grid || !tag || size < 52 || !sigIs(tag, "mft2")) return false;
    const int in = tag[8], outCh = tag[9], points = tag[10];
    const size_t inEntries = be16(tag + 48), outEntries = be16(tag + 50);
    if (in != 3 || outCh != 3 || points < 2 || inEntries < 2 || outEntries < 2) return false;
    const size_t clutWords = gridCells(points) * 3;
    if (size < 52 + 2 * (3 * inEntries + clutWords + 3 * outEntries)) return false;
    auto words = [](const BYTE* p, size_t n) {
        WORD* w = static_cast<WORD*>(Mem_AllocLocked(n * sizeof(WORD)));
        if (w)
            for (size_t i = 0; i < n; ++i) w[i] = be16(p + 2 * i);
        return w;
    };
    const BYTE* p = tag + 52;
    WORD* inTables = words(p, 3 * inEntries);
    WORD* clut = words(p + 6 * inEntries, clutWords);
    WORD* outSource = words(p + 6 * inEntries + 2 * clutWords, 3 * outEntries);
    WORD* tables[3] = {};
    bool ok = inTables && clut && outSource;
    for (int ch = 0; ch < 3 && ok; ++ch) {
        tables[ch] = static_cast<WORD*>(Mem_AllocLocked(4096 * sizeof(WORD)));
        ok = tables[ch] != nullptr;
    }
    if (ok) {
        for (int ch = 0; ch < 3; ++ch) {
            Icc_ResampleCurve16(inTables + inEntries * ch, inEntries, x->curves[ch], 256);
            Icc_ResampleCurve16(outSource + outEntries * ch, outEntries, tables[ch], 4096);
        }
        const WORD* const views[3] = {tables[0], tables[1], tables[2]};
        ok = fillGrid(x, LutView{points, nullptr, clut, 1.0}, views, wtpt, lab);
    }
    for (WORD* t : tables) Mem_FreeLocked(t);
    Mem_FreeLocked(inTables);
    Mem_FreeLocked(clut);
    Mem_FreeLocked(outSource);
    return ok;
}

namespace {

struct LoadedTags {
    BYTE* a2b0 = nullptr;
    size_t a2b0Size = 0;
    bool lut16 = false;
    bool trc[3] = {};
    bool colorant[3] = {};
    double xyz[3][3] = {};  // rXYZ, gXYZ, bXYZ
    bool hasWhite = false;
    double white[3] = {};
};

bool readXyz(const BYTE* tag, size_t size, double out[3]) {
    if (size < 20 || !sigIs(tag, "XYZ ")) return false;
    for (int i = 0; i < 3; ++i) out[i] = s15(tag + 8 + 4 * i);
    return true;
}

// Reads the tags; 0 or a load result. A tag must lie in the file's `fileBytes` before anything
// is set aside for it, so a few bytes never declare gigabytes.
int readTags(std::FILE* f, const BYTE* table, DWORD count, IccXform* x, LoadedTags& t, uint64_t fileBytes) {
    const char* const trcs[3] = {"rTRC", "gTRC", "bTRC"};
    const char* const colorants[3] = {"rXYZ", "gXYZ", "bXYZ"};
    for (DWORD k = 0; k < count; ++k) {
        const BYTE* e = table + 12 * size_t(k);
        const DWORD offset = be32(e + 4), size = be32(e + 8);
        bool wanted = sigIs(e, "A2B0") || sigIs(e, "wtpt");
        for (int c = 0; c < 3; ++c) wanted = wanted || sigIs(e, trcs[c]) || sigIs(e, colorants[c]);
        if (!wanted) continue;
        if (uint64_t(offset) + size > fileBytes) return -3;
        BYTE* data = static_cast<BYTE*>(Mem_AllocLocked(size));
        if (!data) return -8;
        if (std::fseek(f, long(offset), SEEK_SET) != 0 || !Icc_ReadFully(f, data, size)) {
            Mem_FreeLocked(data);
            return -3;
        }
        bool keep = false;
        if (sigIs(e, "A2B0")) {
            if (size >= 4 && (sigIs(data, "mft1") || sigIs(data, "mft2"))) {
                Mem_FreeLocked(t.a2b0);
                t.a2b0 = data;
                t.a2b0Size = size;
                t.lut16 = sigIs(data, "mft2");
                keep = true;
            }
        } else if (sigIs(e, "wtpt")) {
            t.hasWhite = readXyz(data, size, t.white);
        } else {
            for (int c = 0; c < 3; ++c) {
                if (sigIs(e, trcs[c])) t.trc[c] = Icc_ReadCurve(data, size, x->curves[c]);
                if (sigIs(e, colorants[c])) t.colorant[c] = readXyz(data, size, t.xyz[c]);
            }
        }
        if (!keep) Mem_FreeLocked(data);
    }
    return 0;
}

int loadOpen(std::FILE* f, IccXform* x) {
    BYTE head[132];
    if (std::fseek(f, 0, SEEK_END) != 0) return -3;
    const long end = std::ftell(f);
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) return -3;
    const uint64_t fileBytes = uint64_t(end);
    if (!Icc_ReadFully(f, head, sizeof head)) return -3;
    if (!sigIs(head + 36, "acsp")) return -5;
    if (!sigIs(head + 16, "RGB ")) return -6;
    const bool xyz = sigIs(head + 20, "XYZ "), lab = sigIs(head + 20, "Lab ");
    if (!xyz && !lab) return -7;
    const bool scanner = sigIs(head + 12, "scnr");
    if (!(sigIs(head + 12, "mntr") && xyz) && !scanner) return -6;
    const DWORD count = be32(head + 128);
    if (count == 0) return -7;
    if (sizeof head + uint64_t(count) * 12 > fileBytes) return -3;  // the table must lie in the file
    BYTE* table = static_cast<BYTE*>(Mem_AllocLocked(SIZE_T(count) * 12));
    if (!table) return -8;
    if (!Icc_ReadFully(f, table, size_t(count) * 12)) {
        Mem_FreeLocked(table);
        return -3;
    }
    LoadedTags t;
    int result = readTags(f, table, count, x, t, fileBytes);
    Mem_FreeLocked(table);
    if (result == 0) {
        if (t.a2b0 && t.hasWhite && scanner) {
            x->grid = static_cast<WORD*>(Mem_AllocLocked(kIccGridBytes));
            const bool built = x->grid && (t.lut16 ? Icc_BuildLut16(x, t.a2b0, t.a2b0Size, t.white, lab)
                                                   : Icc_BuildLut8(x, t.a2b0, t.a2b0Size, t.white, lab));
            if (built) {
                x->state = 1;
            } else {
                Mem_FreeLocked(x->grid);
                x->grid = nullptr;
                result = -8;
            }
        } else if (t.colorant[0] && t.colorant[1] && t.colorant[2] && t.trc[0] && t.trc[1] && t.trc[2] && t.hasWhite) {
            double C[3][3];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) C[i][j] = t.xyz[j][i];
                const double sum = C[i][0] + C[i][1] + C[i][2];
                const double k = sum != 0 ? t.white[i] / sum : 1.0;
                for (int j = 0; j < 3; ++j) C[i][j] *= k;
            }
            double adapt[3][3], m[3][3];
            Icc_AdaptToSrgb(t.white, adapt);
            Icc_Multiply3x3(adapt, C, m);
            storeMatrix(x, m);
            x->state = 0;
        } else {
            result = -7;
        }
    }
    Mem_FreeLocked(t.a2b0);
    return result;
}

}  // namespace

namespace {

// The narrow run-time open takes the path as the C library knows paths; where that fails, the
// wide one takes the same ANSI path widened as Windows resolves it (drive letters and folders of
// the system), so a profile named from the system's colour folder opens everywhere.
std::FILE* openProfile(const char* path) {
    if (std::FILE* f = std::fopen(path, "rb")) return f;
    const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    std::vector<WCHAR> wide(static_cast<size_t>(n));
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n) <= 0) return nullptr;
    return _wfopen(wide.data(), WTEXT("rb"));
}

}  // namespace

int Icc_Load(IccXform* x, const char* path) {
    if (!x) return -1;
    // A record loaded again must not keep the grid of its earlier profile.
    Mem_FreeLocked(x->grid);
    x->grid = nullptr;
    x->state = -1;
    x->nearWhite = 0;
    if (!path) return -2;
    std::FILE* f = openProfile(path);
    if (!f) return -2;
    int result = loadOpen(f, x);
    if (std::fclose(f) != 0 && result == 0) {
        Mem_FreeLocked(x->grid);
        x->grid = nullptr;
        x->state = -1;
        result = -4;
    }
    if (result != 0) x->state = -1;
    return result;
}

int Icc_BuiltIn(IccXform* x, int temperature, int gammaCode) {
    if (!x) return -1;
    static const double k5000[3][3] = {{0.4333, 0.3961, 0.1349}, {0.2178, 0.7125, 0.0697}, {0.0147, 0.0911, 0.7236}};
    static const double k6500[3][3] = {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
    static const double k9300[3][3] = {{0.3918, 0.3208, 0.2368}, {0.2074, 0.7177, 0.0749}, {0.0249, 0.1534, 1.2275}};
    const double(*temp)[3] = temperature == 5000 ? k5000 : temperature == 6500 ? k6500 : temperature == 9300 ? k9300 : nullptr;
    const bool gammaOk = gammaCode == 10 || gammaCode == 14 || gammaCode == 18 || gammaCode == 22 || gammaCode == 26;
    if (!temp || !gammaOk) {
        x->state = -1;
        x->nearWhite = 0;
        return -1;
    }
    const double gamma = gammaCode / 10.0;
    for (int i = 0; i < 256; ++i) {
        const WORD v = WORD(std::lround(65535 * std::pow(i / 255.0, gamma)));
        x->curves[0][i] = x->curves[1][i] = x->curves[2][i] = v;
    }
    double m[3][3];
    Icc_Multiply3x3(kSrgb, temp, m);
    storeMatrix(x, m);
    x->nearWhite = temperature != 6500;
    if (x->nearWhite) {
        for (int corner = 0; corner < 8; ++corner) {
            const std::int64_t v[3] = {corner & 4 ? 0xFFFF : 0xEFFF, corner & 2 ? 0xFFFF : 0xEFFF, corner & 1 ? 0xFFFF : 0xEFFF};
            for (int i = 0; i < 3; ++i) {
                if (corner == 7) {
                    x->corners[corner * 3 + i] = 0xFFFF;
                    continue;
                }
                std::int64_t sum = 0;
                for (int j = 0; j < 3; ++j) sum += std::int64_t(x->matrix[i][j] / 4) * v[j];
                x->corners[corner * 3 + i] = INT32(sum >> 14);
            }
        }
    }
    x->state = 0;
    return 0;
}

namespace {

// One pixel's curve outputs (red, green, blue on the 16-bit scale) through the grid, the blend
// near white or the matrix, to 12-bit linear values.
void gridPixel(const IccXform* x, const int v[3], int o[3]) {
    const int fr = v[0] & 0xFFF, fg = v[1] & 0xFFF, fb = v[2] & 0xFFF;
    const WORD* base = x->grid + (size_t(v[0] >> 12) * 289 + size_t(v[1] >> 12) * 17 + size_t(v[2] >> 12)) * 3;
    // The tetrahedron is the same for the three outputs: its two middle corners and weights are
    // chosen once.
    constexpr size_t R = 289 * 3, G = 17 * 3, B = 3;
    size_t c1 = 0, c2 = 0;
    int w[4] = {};
    auto pick = [&](size_t first, size_t second, int a, int b, int c, int d) {
        c1 = first;
        c2 = second;
        w[0] = a, w[1] = b, w[2] = c, w[3] = d;
    };
    if (fr >= fg) {
        if (fg >= fb)
            pick(R, R + G, 4096 - fr, fr - fg, fg - fb, fb);
        else if (fr >= fb)
            pick(R, R + B, 4096 - fr, fr - fb, fb - fg, fg);
        else
            pick(B, R + B, 4096 - fb, fb - fr, fr - fg, fg);
    } else if (fb >= fg) {
        pick(B, G + B, 4096 - fb, fb - fg, fg - fr, fr);
    } else if (fb >= fr) {
        pick(G, G + B, 4096 - fg, fg - fb, fb - fr, fr);
    } else {
        pick(G, R + G, 4096 - fg, fg - fr, fr - fb, fb);
    }
    constexpr size_t top = R + G + B;
    for (int ch = 0; ch < 3; ++ch) {
        const std::int64_t sum = std::int64_t(base[ch]) * w[0] + std::int64_t(base[c1 + ch]) * w[1] +
                                 std::int64_t(base[c2 + ch]) * w[2] + std::int64_t(base[top + ch]) * w[3];
        o[ch] = clamp12(sum >> 16);
    }
}

void nearWhitePixel(const IccXform* x, const int v[3], int o[3]) {
    for (int ch = 0; ch < 3; ++ch) {
        std::int64_t c[8];
        for (int k = 0; k < 8; ++k) c[k] = x->corners[k * 3 + ch];
        o[ch] = clamp12(tetra(c, v[0] & 0xFFF, v[1] & 0xFFF, v[2] & 0xFFF) >> 16);
    }
}

bool nearWhiteOf(const IccXform* x, const int v[3]) { return x->nearWhite && v[0] > 0xEFFF && v[1] > 0xEFFF && v[2] > 0xEFFF; }

void matrixPixel(const IccXform* x, const int v[3], int o[3]) {
    // 64-bit sums: a matrix entry above 2 times a full-scale value overflows 32 bits.
    for (int i = 0; i < 3; ++i) {
        std::int64_t s = 0;
        for (int j = 0; j < 3; ++j) s += std::int64_t(x->matrix[i][j] >> 2) * v[j];
        o[i] = clamp12(s >> 18);
    }
}

bool copies(const IccXform* x) { return !x || (x->state != 0 && x->state != 1) || (x->state == 1 && !x->grid); }

// Below this many pixels a run goes pixel by pixel: building the tables would cost more than
// they save on a few drawing colours.
constexpr DWORD kTablesFrom = 256;

// The matrix mode by byte: each input byte's curve value times its matrix column, so that a
// pixel is three row loads and two additions; the sums and their shift are those of the matrix.
struct MatrixTables {
    // Red, green, blue input byte; the three output channels, then 1 where the curve value is
    // above the blend's threshold (a row of 32 bytes never straddles two cache lines).
    alignas(64) std::int64_t term[3][256][4];
};

void buildMatrixTables(const IccXform* x, MatrixTables& t) {
    for (int j = 0; j < 3; ++j)
        for (int b = 0; b < 256; ++b) {
            const int v = x->curves[j][b];
            for (int i = 0; i < 3; ++i) t.term[j][b][i] = std::int64_t(x->matrix[i][j] >> 2) * v;
            t.term[j][b][3] = v > 0xEFFF;
        }
}

// The same clamp as clamp12, in a form the compiler turns into conditional moves.
int clampTo12(std::int64_t v) { return int(std::min<std::int64_t>(std::max<std::int64_t>(v, 0), 4095)); }

template <bool Blend>
void matrixRun(const IccXform* x, const MatrixTables& t, const BYTE* in, BYTE* out, DWORD count) {
    const BYTE* enc = encodeTable().data();
    for (DWORD p = 0; p < count; ++p, in += 3, out += 3) {
        const BYTE bi = in[0], gi = in[1], ri = in[2];
        const std::int64_t* r = t.term[0][ri];
        const std::int64_t* g = t.term[1][gi];
        const std::int64_t* b = t.term[2][bi];
        int o0, o1, o2;
        if (Blend && (r[3] & g[3] & b[3])) {
            const int v[3] = {x->curves[0][ri], x->curves[1][gi], x->curves[2][bi]};
            int o[3];
            nearWhitePixel(x, v, o);
            o0 = o[0], o1 = o[1], o2 = o[2];
        } else {
            o0 = clampTo12((r[0] + g[0] + b[0]) >> 18);
            o1 = clampTo12((r[1] + g[1] + b[1]) >> 18);
            o2 = clampTo12((r[2] + g[2] + b[2]) >> 18);
        }
        const BYTE e0 = enc[o0], e1 = enc[o1], e2 = enc[o2];
        out[0] = e2;
        out[1] = e1;
        out[2] = e0;
    }
}

void applyMatrix(const IccXform* x, const BYTE* in, BYTE* out, DWORD count) {
    MatrixTables t;
    buildMatrixTables(x, t);
    if (x->nearWhite)
        matrixRun<true>(x, t, in, out, count);
    else
        matrixRun<false>(x, t, in, out, count);
}

// The grid mode by byte: each input byte's cell offset within the grid and its fraction. The
// corner values are 16-bit and the four weights sum to 4096, so 32 bits hold the sums exactly.
struct GridTables {
    UINT32 offset[3][256];
    INT32 fraction[3][256];
};

void applyGrid(const IccXform* x, const BYTE* in, BYTE* out, DWORD count) {
    GridTables t;
    constexpr UINT32 strides[3] = {289 * 3, 17 * 3, 3};
    for (int j = 0; j < 3; ++j)
        for (int b = 0; b < 256; ++b) {
            const int v = x->curves[j][b];
            t.offset[j][b] = UINT32(v >> 12) * strides[j];
            t.fraction[j][b] = v & 0xFFF;
        }
    const BYTE* enc = encodeTable().data();
    const WORD* grid = x->grid;
    constexpr UINT32 R = strides[0], G = strides[1], B = strides[2], top = R + G + B;
    for (DWORD p = 0; p < count; ++p, in += 3, out += 3) {
        const BYTE bi = in[0], gi = in[1], ri = in[2];
        const WORD* base = grid + t.offset[0][ri] + t.offset[1][gi] + t.offset[2][bi];
        const INT32 fr = t.fraction[0][ri], fg = t.fraction[1][gi], fb = t.fraction[2][bi];
        UINT32 c1, c2;
        INT32 w0, w1, w2, w3;
        if (fr >= fg) {
            if (fg >= fb)
                c1 = R, c2 = R + G, w0 = 4096 - fr, w1 = fr - fg, w2 = fg - fb, w3 = fb;
            else if (fr >= fb)
                c1 = R, c2 = R + B, w0 = 4096 - fr, w1 = fr - fb, w2 = fb - fg, w3 = fg;
            else
                c1 = B, c2 = R + B, w0 = 4096 - fb, w1 = fb - fr, w2 = fr - fg, w3 = fg;
        } else if (fb >= fg) {
            c1 = B, c2 = G + B, w0 = 4096 - fb, w1 = fb - fg, w2 = fg - fr, w3 = fr;
        } else if (fb >= fr) {
            c1 = G, c2 = G + B, w0 = 4096 - fg, w1 = fg - fb, w2 = fb - fr, w3 = fr;
        } else {
            c1 = G, c2 = R + G, w0 = 4096 - fg, w1 = fg - fr, w2 = fr - fb, w3 = fb;
        }
        const WORD *k1 = base + c1, *k2 = base + c2, *k3 = base + top;
        // 0..4095: the weights are never negative.
        const INT32 o0 = (base[0] * w0 + k1[0] * w1 + k2[0] * w2 + k3[0] * w3) >> 16;
        const INT32 o1 = (base[1] * w0 + k1[1] * w1 + k2[1] * w2 + k3[1] * w3) >> 16;
        const INT32 o2 = (base[2] * w0 + k1[2] * w1 + k2[2] * w2 + k3[2] * w3) >> 16;
        const BYTE e0 = enc[o0], e1 = enc[o1], e2 = enc[o2];
        out[0] = e2;
        out[1] = e1;
        out[2] = e0;
    }
}

}  // namespace

void Icc_ApplyEach(const IccXform* x, const BYTE* in, BYTE* out, DWORD count) {
    if (!in || !out) return;
    if (copies(x)) {
        if (in != out) std::memmove(out, in, size_t(count) * 3);
        return;
    }
    const auto& enc = encodeTable();
    for (DWORD p = 0; p < count; ++p, in += 3, out += 3) {
        const int v[3] = {x->curves[0][in[2]], x->curves[1][in[1]], x->curves[2][in[0]]};
        int o[3];
        if (x->state == 1)
            gridPixel(x, v, o);
        else if (nearWhiteOf(x, v))
            nearWhitePixel(x, v, o);
        else
            matrixPixel(x, v, o);
        const BYTE r = enc[size_t(o[0])], g = enc[size_t(o[1])], b = enc[size_t(o[2])];
        out[0] = b;
        out[1] = g;
        out[2] = r;
    }
}

void Icc_Apply(const IccXform* x, const BYTE* in, BYTE* out, DWORD count) {
    if (!in || !out || copies(x) || count < kTablesFrom) {
        Icc_ApplyEach(x, in, out, count);
        return;
    }
    if (x->state == 1)
        applyGrid(x, in, out, count);
    else
        applyMatrix(x, in, out, count);
}

int Icc_Release(IccXform* x) {
    if (!x) return -1;
    Mem_FreeLocked(x->grid);
    x->grid = nullptr;
    x->state = -1;
    x->nearWhite = 0;
    return 0;
}

int ColorAdjust_BuildGray(GrayAdjustPair* pair, int brightness, int contrast) {
    if (!pair) return -1;
    const double b = std::clamp(brightness, -100, 100), c = std::clamp(contrast, -100, 100);
    const double gain = 1 + c * 0.003;
    const double offset = b * 0.5 + (1 - gain) * 255;
    pair->gain = fixed16(gain);
    pair->offset = fixed16(offset);
    return 0;
}

void ColorAdjust_ApplyGray(const GrayAdjustPair* pair, const BYTE* in, BYTE* out, DWORD count) {
    if (!in || !out) return;
    if (!pair) {
        if (in != out) std::memmove(out, in, count);
        return;
    }
    const std::int64_t offsetInt = pair->offset >> 16, gain = pair->gain >> 2;
    auto level = [&](BYTE v) {
        return BYTE(std::clamp<std::int64_t>(offsetInt + ((std::int64_t(v) * 257 * gain) >> 22), 0, 255));
    };
    // A longer run looks every level up in a table of the same results.
    if (count < kTablesFrom) {
        for (DWORD i = 0; i < count; ++i) out[i] = level(in[i]);
        return;
    }
    BYTE table[256];
    for (int v = 0; v < 256; ++v) table[v] = level(BYTE(v));
    for (DWORD i = 0; i < count; ++i) out[i] = table[in[i]];
}
