// The layout of a stamp's copies over a page or an area: one box placed by a position code, or
// the area tiled with the rotated box's bounding cells; and a point of the box of one copy on
// the device.
#pragma once

#include <windows.h>

inline constexpr LONG kStampMaxCopies = 134217727;
inline constexpr int kFrameCircle = 2;

struct StampLayout {
    double cosA, sinA;       // the rotation (counter-clockwise on the page, y downwards)
    double pivotX, pivotY;   // what the box turns about: its corner, or its centre for a circle
    double offsetX, offsetY; // where the turned box's point (0, 0) lands for copy 0
    double cellX, cellY;     // the tiles' size
    LONG columns, rows, copies;
};

// The number of copies (1 for a position code, columns x rows for tiling), or -1 for a null
// argument or an empty box.
[[nodiscard]] LONG Preview_RotatePoints(const SIZE* area, const SIZE* box, int angle, int shape, WORD position,
                                        StampLayout* layout);
// Copy `index`'s device point of the box point; 0, or -1 when the index is beyond the copies.
[[nodiscard]] int Preview_TransformPoint(const StampLayout* layout, POINT point, LONG index, POINT* out);
