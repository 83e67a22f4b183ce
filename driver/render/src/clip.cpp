// The device's clip state and the clip-path cache. The comparisons exist to keep the stream
// small: a run of drawings in one clip writes it once.
#include "clip.h"

#include <algorithm>
#include <cstring>

#include "draw_failures.h"
#include "drvpdev.h"
#include "path_records.h"
#include "xl_ops.h"

namespace {

constexpr BYTE kInterior = 0, kEvenOdd = 1;

bool inside(const RECTL& in, const RECTL& out) {
    return out.left <= in.left && out.top <= in.top && in.right <= out.right && in.bottom <= out.bottom;
}
bool same(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool toPage(DrvPdev* pdev) {
    if (pdev->clipState == kClipPage) return true;
    if (Xl_SetClipToPage(pdev)) return false;
    pdev->clipState = kClipPage;
    return true;
}

void freeCache(DrvPdev* pdev) {
    if (pdev->clipCache) HeapFree(pdev->heap, 0, pdev->clipCache);
    pdev->clipCache = nullptr;
    pdev->clipCacheBytes = pdev->clipCacheCount = 0;
}

void* newCache(DrvPdev* pdev, DWORD bytes) {
    freeCache(pdev);
    if (!pdev->heap) return nullptr;
    return HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, bytes);
}

// A block of stored records that cannot be read as one path.
bool unusable(const StoredPath& s) { return !s.records || !s.count || !s.bytes; }

}  // namespace

void Clip_ResetState(DrvPdev* pdev) {
    if (!pdev) return;
    pdev->clipState = kClipUnknown;
    pdev->clipRect = RECTL{0, 0, 0, 0};
    freeCache(pdev);
}

int ClipPath_Cache(DrvPdev* pdev, PATHOBJ* path, const StoredPath* stored) {
    if (stored) {
        if (unusable(*stored)) return kCacheEmpty;
        if (pdev->clipState == kClipPath && pdev->clipCache && stored->bytes == pdev->clipCacheBytes &&
            stored->count == pdev->clipCacheCount &&
            !PathRecords_Differ(stored->records, pdev->clipCache, stored->count, stored->bytes))
            return kCacheSame;
        void* block = newCache(pdev, stored->bytes);
        if (!block) return kCacheNotKept;
        PathRecords_CopyBlock(block, stored->records, stored->count, stored->bytes);
        pdev->clipCache = block, pdev->clipCacheBytes = stored->bytes, pdev->clipCacheCount = stored->count;
        return kCacheChanged;
    }
    DWORD bytes = 0, count = 0;
    PathRecords_Measure(path, &bytes, &count);
    if (!bytes) return kCacheEmpty;
    if (pdev->clipState == kClipPath && pdev->clipCache && bytes == pdev->clipCacheBytes &&
        count == pdev->clipCacheCount) {
        void* temp = GlobalAlloc(GPTR, bytes);
        if (!temp) {
            freeCache(pdev);
            return kCacheNotKept;
        }
        int answer = kCacheNotKept;
        if (PathRecords_FromPath(temp, path, bytes, count)) {
            answer = PathRecords_Differ(temp, pdev->clipCache, count, bytes) ? kCacheChanged : kCacheSame;
            if (answer == kCacheChanged) PathRecords_CopyBlock(pdev->clipCache, temp, count, bytes);
        } else {
            freeCache(pdev);
        }
        GlobalFree(temp);
        return answer;
    }
    void* block = newCache(pdev, bytes);
    if (!block) return kCacheNotKept;
    if (!PathRecords_FromPath(block, path, bytes, count)) {
        HeapFree(pdev->heap, 0, block);
        return kCacheNotKept;
    }
    pdev->clipCache = block, pdev->clipCacheBytes = bytes, pdev->clipCacheCount = count;
    return kCacheChanged;
}

int ClipPath_CacheFromPath(DrvPdev* pdev, PATHOBJ* path) { return ClipPath_Cache(pdev, path, nullptr); }

namespace {

BOOL update(DrvPdev* pdev, CLIPOBJ* clip, const RECTL* destination, const StoredPath* stored) {
    if (pdev->clipState == kClipUnknown) {
        if (Xl_SetClipToPage(pdev)) return FALSE;
        pdev->clipState = kClipPage;
    }
    if (!clip || clip->iDComplexity == DC_TRIVIAL) return toPage(pdev);
    if (clip->iDComplexity == DC_RECT) {
        const RECTL b = clip->rclBounds;
        if (destination && inside(*destination, b)) return toPage(pdev);
        if (pdev->clipState == kClipRect) {
            if (same(b, pdev->clipRect)) return TRUE;
            // A rectangle inside the one set: the device intersects the two.
            if (!inside(b, pdev->clipRect) && !toPage(pdev)) return FALSE;
        } else if (!toPage(pdev)) {
            return FALSE;
        }
        const LONG l = std::min(b.left, b.right), r = std::max(b.left, b.right);
        const LONG t = std::min(b.top, b.bottom), d = std::max(b.top, b.bottom);
        if (Xl_SetClipRectangle(pdev, kInterior, l, t, r, d)) return FALSE;
        pdev->clipState = kClipRect;
        pdev->clipRect = b;
        return TRUE;
    }
    if (clip->iDComplexity != DC_COMPLEX) return FALSE;

    PATHOBJ* own = nullptr;
    int answer;
    if (stored) {
        answer = ClipPath_Cache(pdev, nullptr, stored);
    } else {
        own = CLIPOBJ_ppoGetPath(clip);
        if (!own) return FALSE;
        answer = ClipPath_CacheFromPath(pdev, own);
    }
    BOOL ok = FALSE;
    if (answer == kCacheSame) {
        ok = TRUE;
    } else if (answer == kCacheChanged || answer == kCacheNotKept) {
        const bool cached = answer == kCacheChanged;
        ok = toPage(pdev) &&
             Path_Emit(pdev, cached || stored ? nullptr : own,
                       cached ? static_cast<const PathRecord*>(pdev->clipCache) : stored ? stored->records : nullptr,
                       cached ? pdev->clipCacheCount : stored ? stored->count : 0, nullptr) &&
             !Xl_SetClipMode(pdev, kEvenOdd) && !Xl_SetClipReplace(pdev, kInterior);
        if (ok) pdev->clipState = kClipPath;
    }
    if (own) EngDeletePath(own);
    return ok;
}

}  // namespace

BOOL Clip_Update(DrvPdev* pdev, CLIPOBJ* clip, PATHOBJ*, const RECTL* destination, const StoredPath* stored) {
    if (!pdev || (pdev->ddiFlags & kDdiJobFailed)) return FALSE;
    const DWORD failures = Draw_WriterFailures(pdev);
    return Draw_End(pdev, failures, update(pdev, clip, destination, stored) != FALSE);
}

BOOL Clip_Select(DrvPdev* pdev, CLIPOBJ* clip, const RECTL* destination) {
    return Clip_Update(pdev, clip, nullptr, destination, nullptr);
}

BOOL Clip_SelectStored(DrvPdev* pdev, const StoredClip* stored) {
    if (!pdev || !stored) return FALSE;
    CLIPOBJ clip = stored->clip;
    if (clip.iDComplexity != DC_COMPLEX) return Clip_Update(pdev, &clip, nullptr, &stored->destination, nullptr);
    // A complex clip whose records are missing is an empty path: the drawing fails.
    const StoredPath path{static_cast<const PathRecord*>(stored->records), stored->bytes, stored->count};
    return Clip_Update(pdev, &clip, nullptr, &stored->destination, &path);
}

int Clip_CopyForImage(const RECTL* destination, CLIPOBJ* clip, StoredClip* out) {
    if (!out) return -1;
    std::memset(out, 0, sizeof *out);
    if (destination) out->destination = *destination;
    if (!clip) return 0;
    out->clip = *clip;
    if (clip->iDComplexity == DC_TRIVIAL || clip->iDComplexity == DC_RECT) return 0;
    if (clip->iDComplexity != DC_COMPLEX) return -1;
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (!path) return -1;
    const int rc = PathRecords_Store(path, &out->records, &out->bytes, &out->count);
    EngDeletePath(path);
    return rc == kRecordsStored ? 0 : -1;
}

void Clip_FreeStored(StoredClip* stored) {
    if (stored && stored->records) GlobalFree(stored->records);
    if (stored) stored->records = nullptr, stored->bytes = stored->count = 0;
}
