// Stamp layout: the box is turned about its pivot, its turned bounding box is placed in the area
// (or repeated over it), and each copy's points follow.
#include "stamp_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr WORD kPlaceFirst = 1, kPlaceMiddle = 2, kPlaceLast = 3;

// Where a turned bounding box of `size` lies along an area of `extent` for a placement code.
double place(WORD code, double extent, double size) {
    switch (code) {
    case kPlaceMiddle: return (extent - size) / 2;
    case kPlaceLast: return extent - size;
    case kPlaceFirst:
    default: return 0;
    }
}

}  // namespace

LONG Preview_RotatePoints(const SIZE* area, const SIZE* box, int angle, int shape, WORD position,
                          StampLayout* layout) {
    if (!area || !box || !layout || box->cx <= 0 || box->cy <= 0) return -1;
    StampLayout l{};
    const double a = double(angle) * kPi / 180.0;
    l.cosA = std::cos(a);
    l.sinA = std::sin(a);
    if (shape == kFrameCircle) {
        l.pivotX = box->cx / 2.0;
        l.pivotY = box->cy / 2.0;
    }
    // The turned box's corners, relative to the turned point (0, 0).
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const auto& c : {std::pair<double, double>{0, 0}, {double(box->cx), 0}, {double(box->cx), double(box->cy)},
                          {0, double(box->cy)}}) {
        const double dx = c.first - l.pivotX, dy = c.second - l.pivotY;
        const double x = dx * l.cosA + dy * l.sinA, y = -dx * l.sinA + dy * l.cosA;
        minX = first ? x : std::min(minX, x), maxX = first ? x : std::max(maxX, x);
        minY = first ? y : std::min(minY, y), maxY = first ? y : std::max(maxY, y);
        first = false;
    }
    const double width = maxX - minX, height = maxY - minY;
    if (position) {
        l.offsetX = place(WORD((position >> 8) & 0xF), double(area->cx), width) - minX;
        l.offsetY = place(WORD(position & 0xF), double(area->cy), height) - minY;
        l.columns = l.rows = l.copies = 1;
    } else {
        l.offsetX = -minX;
        l.offsetY = -minY;
        l.cellX = width;
        l.cellY = height;
        const double columns = std::max(1.0, std::ceil(double(area->cx) / width));
        const double rows = std::max(1.0, std::ceil(double(area->cy) / height));
        const double copies = std::min(columns * rows, double(kStampMaxCopies));
        l.columns = LONG(std::min(columns, double(kStampMaxCopies)));
        l.rows = LONG(std::max(1.0, std::floor(copies / double(l.columns))));
        l.copies = LONG(copies);
    }
    *layout = l;
    return l.copies;
}

int Preview_TransformPoint(const StampLayout* layout, POINT point, LONG index, POINT* out) {
    if (!layout || !out || index < 0 || index >= layout->copies) return -1;
    const double dx = point.x - layout->pivotX, dy = point.y - layout->pivotY;
    double x = dx * layout->cosA + dy * layout->sinA + layout->offsetX;
    double y = -dx * layout->sinA + dy * layout->cosA + layout->offsetY;
    if (layout->columns > 0) {
        x += double(index % layout->columns) * layout->cellX;
        y += double(index / layout->columns) * layout->cellY;
    }
    out->x = LONG(std::lround(x));
    out->y = LONG(std::lround(y));
    return 0;
}
