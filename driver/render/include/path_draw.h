// Strokes, fills and their pairs: shapes the device draws directly (an ellipse, an axis-aligned
// rectangle) as one operator, everything else as a path painted after the pen's width, join,
// cap, miter limit and dash; in the dotted page-end overlay every drawing is made twice.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DrvPdev;

inline constexpr int kDrawStroke = 1, kDrawFill = 2, kDrawBoth = 3;
inline constexpr int kShapeEllipse = 1, kShapeRect = 2, kShapeGeneral = 3;

BOOL Drv_StrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                    POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL Drv_FillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                  FLONG options);
BOOL Drv_StrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                           LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options);
[[nodiscard]] BOOL Path_Draw(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                             LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options, int kind);

[[nodiscard]] int Path_Classify(PATHOBJ* path, const LINEATTRS* line, XFORMOBJ* xform, int kind);
// The pen's width, join, cap, miter limit and dash; FALSE on a failed write.
[[nodiscard]] BOOL Path_SetLineAttrs(DrvPdev* pdev, const LINEATTRS* line);
