// The area-averaging resampler. Rows are reduced across as soon as the rows of one output row
// are all in, then combined down; a source row shared by two output rows stays for the next.
#include "resampler.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// One component of an output pixel over a span of source values `step` bytes apart.
BYTE average(const BYTE* at, DWORD step, const ResampleWeight& w) {
    UINT64 sum = 0, total = 0;
    for (DWORD j = w.first; j <= w.last; ++j) {
        const DWORD weight = j == w.first ? w.firstWeight : j == w.last ? w.lastWeight : 256;
        sum += UINT64(at[size_t(j) * step]) * weight;
        total += weight;
    }
    return total ? BYTE((sum + total / 2) / total) : 0;
}

bool reduceAcross(Resampler* r, DWORD index) {
    const size_t bytes = size_t(r->outputWidth) * 3;
    if (!r->reduced[index] && !(r->reduced[index] = static_cast<BYTE*>(std::calloc(bytes, 1)))) return false;
    if (r->outputWidth == r->sourceWidth) {
        std::memcpy(r->reduced[index], r->rows[index], bytes);
        return true;
    }
    for (DWORD k = 0; k < r->outputWidth; ++k)
        for (DWORD c = 0; c < 3; ++c) r->reduced[index][3 * k + c] = average(r->rows[index] + c, 3, r->weightsX[k]);
    return true;
}

}  // namespace

void Resampler_BuildWeights(ResampleWeight* t, DWORD n, DWORD m) {
    UINT64 rest = 0;
    DWORD i = 0;
    for (DWORD k = 0; k < m; ++k) {
        t[k].first = WORD(i);
        t[k].firstWeight = WORD(256 - rest * 256 / m);
        rest += n;
        while (rest >= m) ++i, rest -= m;
    }
    for (DWORD k = 0; k + 1 < m; ++k) {
        if (t[k + 1].firstWeight == 256) {
            t[k].last = WORD(t[k + 1].first - 1);
            t[k].lastWeight = 256;
        } else {
            t[k].last = t[k + 1].first;
            t[k].lastWeight = WORD(256 - t[k + 1].firstWeight);
        }
    }
    if (m) t[m - 1].last = WORD(n - 1), t[m - 1].lastWeight = 256;
}

Resampler* Resampler_Create() { return static_cast<Resampler*>(std::calloc(1, sizeof(Resampler))); }

void Resampler_Destroy(Resampler* r) {
    if (!r) return;
    for (DWORD i = 0; i < kResampleRowsMax; ++i) std::free(r->rows[i]), std::free(r->reduced[i]);
    std::free(r->output);
    std::free(r->weightsX);
    std::free(r->weightsY);
    std::free(r);
}

int Resampler_Init(Resampler* r, int mode, DWORD resolutionX, DWORD resolutionY, DWORD target) {
    if (!r || mode != kResampleAreaAverage || !resolutionX || !resolutionY || !target) return 0;
    r->mode = mode;
    r->resolutionX = resolutionX, r->resolutionY = resolutionY, r->target = target;
    return 1;
}

void Resampler_OutputSize(const Resampler* r, DWORD sourceWidth, DWORD sourceHeight, DWORD destWidth,
                          DWORD destHeight, DWORD* outWidth, DWORD* outHeight) {
    auto one = [&](DWORD source, DWORD dest, DWORD resolution) {
        UINT64 v = resolution ? UINT64(dest) * r->target / resolution : 0;
        if (v == 0) v = 1;
        if (source / v > kResampleFactorMax) v = source / kResampleFactorMax + 1;
        return DWORD(v < source ? v : source);
    };
    *outWidth = one(sourceWidth, destWidth, r->resolutionX);
    *outHeight = one(sourceHeight, destHeight, r->resolutionY);
}

int Resampler_Setup(Resampler* r, DWORD sourceWidth, DWORD sourceHeight, DWORD outWidth, DWORD outHeight) {
    if (!r || !sourceWidth || !sourceHeight || !outWidth || !outHeight || outWidth > sourceWidth ||
        outHeight > sourceHeight || outWidth > 0xFFFF || outHeight > 0xFFFF || sourceWidth > 0xFFFF ||
        sourceHeight > 0xFFFF || sourceWidth / outWidth > kResampleFactorMax ||
        sourceHeight / outHeight > kResampleFactorMax)
        return 0;
    std::free(r->weightsX), std::free(r->weightsY), std::free(r->output);
    r->weightsX = static_cast<ResampleWeight*>(std::calloc(outWidth, sizeof(ResampleWeight)));
    r->weightsY = static_cast<ResampleWeight*>(std::calloc(outHeight, sizeof(ResampleWeight)));
    r->output = static_cast<BYTE*>(std::calloc(size_t(outWidth) * 3, 1));
    if (!r->weightsX || !r->weightsY || !r->output) return 0;
    Resampler_BuildWeights(r->weightsX, sourceWidth, outWidth);
    Resampler_BuildWeights(r->weightsY, sourceHeight, outHeight);
    r->sourceWidth = sourceWidth, r->sourceHeight = sourceHeight;
    r->outputWidth = WORD(outWidth), r->outputHeight = WORD(outHeight);
    r->buffered = r->taken = r->next = 0;
    return 1;
}

LONG Resampler_AddRow(Resampler* r, const BYTE* row, DWORD bytes, DWORD bitsPerPixel) {
    if (!r || !row || !r->weightsY || bitsPerPixel != 24 || bytes != r->sourceWidth * 3 ||
        r->taken >= r->sourceHeight || r->next >= r->outputHeight || r->buffered >= kResampleRowsMax)
        return -1;
    BYTE*& slot = r->rows[r->buffered];
    if (!slot && !(slot = static_cast<BYTE*>(std::malloc(bytes)))) return -1;
    std::memcpy(slot, row, bytes);
    ++r->buffered;
    ++r->taken;
    const ResampleWeight& wy = r->weightsY[r->next];
    if (r->taken < DWORD(wy.last) + 1) return 0;

    for (DWORD i = 0; i < r->buffered; ++i)
        if (!reduceAcross(r, i)) return -1;
    const size_t out = size_t(r->outputWidth) * 3;
    if (r->outputHeight == r->sourceHeight) {
        std::memcpy(r->output, r->reduced[0], out);
    } else {
        // The buffered rows are source rows first..last of this output row.
        for (size_t b = 0; b < out; ++b) {
            UINT64 sum = 0, total = 0;
            for (DWORD i = 0; i < r->buffered; ++i) {
                const DWORD j = wy.first + i;
                const DWORD weight = j == wy.first ? wy.firstWeight : j == wy.last ? wy.lastWeight : 256;
                sum += UINT64(r->reduced[i][b]) * weight;
                total += weight;
            }
            r->output[b] = total ? BYTE((sum + total / 2) / total) : 0;
        }
    }
    // A last row only partly used belongs to the next output row as well.
    if (wy.lastWeight < 256) {
        std::swap(r->rows[0], r->rows[r->buffered - 1]);
        r->buffered = 1;
    } else {
        r->buffered = 0;
    }
    ++r->next;
    return LONG(out);
}

int Resampler_TakeRow(Resampler* r, BYTE* target, DWORD size) {
    if (!r || !target || !r->output || size != DWORD(r->outputWidth) * 3) return -1;
    std::memcpy(target, r->output, size);
    return 0;
}
