// PCL XL coordinate packing and page transforms. The engine's 32-bit device coordinates reach
// the 8- and 16-bit operators through a point frame that moves the page origin and, when the
// points span more than 16 bits, scales the page; polylines and Bézier runs go out in the
// smallest point type that holds them, absolute or relative to the current point.
#pragma once

#include <windows.h>

struct DrvPdev;

struct XlPoint {
    LONG x;
    LONG y;
};

struct XlPointFrame {
    LONG originX;
    LONG originY;
    SHORT rotation;
    float scaleX;
    float scaleY;
};

inline constexpr XlPointFrame kXlNeutralFrame = {0, 0, 0, 1.0f, 1.0f};

// Point types of the PointType attribute.
inline constexpr BYTE kXlPointUByte = 0;
inline constexpr BYTE kXlPointSByte = 1;
inline constexpr BYTE kXlPointUInt16 = 2;
inline constexpr BYTE kXlPointSInt16 = 3;
inline constexpr BYTE kXlPointNone = 255;

// Computes a frame for n points and rewrites them in frame coordinates; 0.
int Xl_FitPoints(DrvPdev* pdev, DWORD n, XlPoint* points, XlPointFrame* frame);
[[nodiscard]] int Xl_ApplyPointFrame(DrvPdev* pdev, const XlPointFrame* frame);
[[nodiscard]] int Xl_RestorePointFrame(DrvPdev* pdev, const XlPointFrame* frame);
XlPoint Xl_FrameAbsolute(const XlPointFrame* frame, XlPoint point);
XlPoint Xl_FrameRelative(const XlPointFrame* frame, XlPoint point, XlPoint previous);
[[nodiscard]] int Xl_PointTypeMask(LONG value);
// Bytes per point (2 or 4, 0 for an empty mask) and the type.
[[nodiscard]] int Xl_PointTypeChoose(int mask, BYTE* type);
// A new buffer of the packed points (Mem_Free), or null with *count 0 (none taken, type 255)
// or -1 (no type holds them, or no memory). `current` null: only the absolute form.
BYTE* Xl_PackPoints(DrvPdev* pdev, DWORD n, const XlPoint* points, const XlPointFrame* frame, BYTE* type, LONG* count,
                    XlPoint* current, int* relative, int bezier);
[[nodiscard]] int Xl_LinePolyline(DrvPdev* pdev, DWORD n, const XlPoint* points, XlPoint* current);
[[nodiscard]] int Xl_BezierPolyline(DrvPdev* pdev, DWORD n, const XlPoint* points, XlPoint* current);
[[nodiscard]] int Xl_MovePageOrigin(DrvPdev* pdev, LONG x, LONG y);
// m11, m12, m21, m22, dx, dy.
[[nodiscard]] int Xl_SetPageTransform(DrvPdev* pdev, const float matrix[6]);
float Xl_Hypot(float a, float b);
