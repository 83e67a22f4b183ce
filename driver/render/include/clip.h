// The device's clip for drawing: kept in the PDEV and changed only when a drawing needs it — no
// clip when the drawing lies inside the clip rectangle, SetClipRectangle for a rectangular clip,
// and a complex clip path written once while the same path comes back (compared with a copy on
// the PDEV's heap).
#pragma once

#include <windows.h>
#include <winddi.h>

struct DrvPdev;
struct PathRecord;

inline constexpr DWORD kClipPage = 0, kClipRect = 1, kClipPath = 2, kClipUnknown = 3;

// A path kept as records, as the clips of held images keep theirs.
struct StoredPath {
    const PathRecord* records;
    DWORD bytes;
    DWORD count;
};

// The clip of a held image: its destination, the clip object's first 24 bytes and, for a
// complex clip, its path as a global record block.
struct StoredClip {
    RECTL destination;
    CLIPOBJ clip;
    void* records;
    DWORD bytes;
    DWORD count;
};

// TRUE, or FALSE on a failed write, an empty clip path or an unknown complexity.
[[nodiscard]] BOOL Clip_Select(DrvPdev* pdev, CLIPOBJ* clip, const RECTL* destination);
[[nodiscard]] BOOL Clip_Update(DrvPdev* pdev, CLIPOBJ* clip, PATHOBJ* path, const RECTL* destination,
                               const StoredPath* stored);
// The clip a held image is drawn in, written again from its stored form.
[[nodiscard]] BOOL Clip_SelectStored(DrvPdev* pdev, const StoredClip* stored);

inline constexpr int kCacheEmpty = 0, kCacheSame = 1, kCacheChanged = 2, kCacheNotKept = 3;
[[nodiscard]] int ClipPath_Cache(DrvPdev* pdev, PATHOBJ* path, const StoredPath* stored);
[[nodiscard]] int ClipPath_CacheFromPath(DrvPdev* pdev, PATHOBJ* path);

// 0, or -1 for an unknown complexity or a complex clip whose path could not be kept.
[[nodiscard]] int Clip_CopyForImage(const RECTL* destination, CLIPOBJ* clip, StoredClip* out);
void Clip_FreeStored(StoredClip* stored);

// Forgets the device's clip at a page start: the next drawing writes SetClipToPage first.
void Clip_ResetState(DrvPdev* pdev);
