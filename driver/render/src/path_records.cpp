// Paths into the stream and into record blocks. The block layout keeps the headers apart from
// the points so that two copies of one path compare byte for byte after their headers.
#include "path_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "xl_ops.h"
#include "xl_points.h"

namespace {

LONG pixel(FIX v) { return v >> 4; }  // 28.4 fixed point to device pixels, rounded down

// Calls `f(flags, count, points)` for every record; false when `f` refuses one.
template <class F>
bool eachRecord(PATHOBJ* path, const PathRecord* records, DWORD count, F f) {
    if (path) {
        PATHOBJ_vEnumStart(path);
        PATHDATA pd{};
        BOOL more;
        do {
            more = PATHOBJ_bEnum(path, &pd);
            if (pd.count && !f(pd.flags, pd.count, pd.pptfx)) return false;
        } while (more);
        return true;
    }
    for (DWORD i = 0; i < count; ++i)
        if (!f(records[i].flags, records[i].count, records[i].points)) return false;
    return true;
}

}  // namespace

BOOL Path_Emit(DrvPdev* pdev, PATHOBJ* path, const PathRecord* records, DWORD count, bool* wrote) {
    if (wrote) *wrote = false;
    if (!path && (!records || !count)) return FALSE;
    if (Xl_NewPath(pdev)) return FALSE;
    bool any = false;
    XlPoint current{0, 0};
    const bool ok = eachRecord(path, records, count, [&](FLONG flags, ULONG n, const POINTFIX* pts) {
        // A stored record without its points is no path.
        if (!pts) return false;
        ULONG first = 0;
        if (flags & PD_BEGINSUBPATH) {
            current = XlPoint{pixel(pts[0].x), pixel(pts[0].y)};
            if (Xl_SetCursor(pdev, current.x, current.y)) return false;
            first = 1;
        }
        const ULONG rest = n - first;
        if ((flags & PD_BEZIERS) && rest % 3) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        if (rest) {
            std::vector<XlPoint> xy(rest);
            for (ULONG k = 0; k < rest; ++k) xy[k] = XlPoint{pixel(pts[first + k].x), pixel(pts[first + k].y)};
            const int rc = (flags & PD_BEZIERS) ? Xl_BezierPolyline(pdev, rest, xy.data(), &current)
                                                : Xl_LinePolyline(pdev, rest, xy.data(), &current);
            if (rc) return false;
            any = true;
        }
        if ((flags & PD_ENDSUBPATH) && (flags & PD_CLOSEFIGURE) && Xl_CloseSubPath(pdev)) return false;
        return true;
    });
    if (wrote) *wrote = any;
    return ok ? TRUE : FALSE;
}

// --- record blocks ---

namespace {

PathRecord* headers(void* block) { return static_cast<PathRecord*>(block); }
const PathRecord* headers(const void* block) { return static_cast<const PathRecord*>(block); }

}  // namespace

void PathRecords_Measure(PATHOBJ* path, DWORD* bytes, DWORD* count) {
    UINT64 n = 0, points = 0;
    if (path)
        (void)eachRecord(path, nullptr, 0, [&](FLONG, ULONG c, const POINTFIX*) {
            ++n, points += c;
            return true;
        });
    const UINT64 total = n * sizeof(PathRecord) + points * sizeof(POINTFIX);
    // A path too large for a 32-bit block is not kept: it is written directly each time.
    *bytes = total > 0x7FFFFFFF ? 0 : DWORD(total);
    *count = *bytes ? DWORD(n) : 0;
}

BOOL PathRecords_FromPath(void* block, PATHOBJ* path, DWORD bytes, DWORD count) {
    if (!block || !path) return FALSE;
    PathRecord* h = headers(block);
    auto* pts = reinterpret_cast<POINTFIX*>(h + count);
    const auto* end = reinterpret_cast<const BYTE*>(block) + bytes;
    DWORD i = 0;
    const bool ok = eachRecord(path, nullptr, 0, [&](FLONG flags, ULONG c, const POINTFIX* p) {
        if (i == count || reinterpret_cast<const BYTE*>(pts + c) > end) return false;
        h[i++] = PathRecord{DWORD(flags), DWORD(c), pts};
        std::memcpy(pts, p, c * sizeof(POINTFIX));
        pts += c;
        return true;
    });
    return ok && i == count ? TRUE : FALSE;
}

bool PathRecords_Differ(const void* a, const void* b, DWORD count, DWORD bytes) {
    for (DWORD i = 0; i < count; ++i)
        if (headers(a)[i].flags != headers(b)[i].flags || headers(a)[i].count != headers(b)[i].count) return true;
    const size_t head = size_t(count) * sizeof(PathRecord);
    return bytes > head && std::memcmp(static_cast<const BYTE*>(a) + head, static_cast<const BYTE*>(b) + head, bytes - head) != 0;
}

void PathRecords_CopyBlock(void* to, const void* from, DWORD count, DWORD bytes) {
    std::memcpy(to, from, bytes);
    // The copy's points follow its own headers, in record order.
    auto* pts = reinterpret_cast<POINTFIX*>(headers(to) + count);
    for (DWORD i = 0; i < count; ++i) {
        headers(to)[i].points = pts;
        pts += headers(to)[i].count;
    }
}

int PathRecords_Store(PATHOBJ* path, void** block, DWORD* bytes, DWORD* count) {
    *block = nullptr;
    PathRecords_Measure(path, bytes, count);
    if (!*bytes) return kRecordsEmpty;
    *block = GlobalAlloc(GPTR, *bytes);
    if (!*block || !PathRecords_FromPath(*block, path, *bytes, *count)) {
        if (*block) GlobalFree(*block);
        *block = nullptr;
        *bytes = *count = 0;
        return kRecordsNoMemory;
    }
    return kRecordsStored;
}
