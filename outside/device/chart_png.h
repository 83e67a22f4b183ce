// A chart as the device sees it at a resolution, written as a PNG picture for a person or a test.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "scanner_face.h"

namespace m714e::device {

// Writes the chart sampled at `dpi` (pixel (i, j) the chart at (i * 600 / dpi, j * 600 / dpi)) as
// an 8-bit RGB PNG, whole or not at all and owner-only; false with `error` set.
bool writeChartPng(const ChartPaper& chart, DWORD dpi, const std::filesystem::path& out, std::string& error);

}  // namespace m714e::device
