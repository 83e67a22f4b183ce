// A sheet from an image file given to the device (PNM P4, P5, P6, or PNG), at 600 dpi and within
// the feeder's largest sheet. The file is outside input: anything else is refused with a reason.
#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scanner_face.h"

namespace m714e::device {

class ImagePaper : public Paper {
public:
    void pixel(DWORD x, DWORD y, BYTE rgb[3]) const override;
    DWORD width() const override { return w; }
    DWORD height() const { return h; }

    // The sheet of an image file's bytes, or null with `error` saying why it is refused.
    static std::shared_ptr<ImagePaper> fromBytes(const std::vector<BYTE>& bytes, std::string& error);
    static std::shared_ptr<ImagePaper> fromFile(const std::filesystem::path& file, std::string& error);

private:
    DWORD w = 0, h = 0;
    std::vector<BYTE> rgb;  // w x h pixels of red, green, blue
    friend struct ImageLoader;
};

// The largest sheet, 10200 x 16799 in 1/1200 inch, in pixels at 600 dpi.
constexpr DWORD kMaxSheetWidth = 5100, kMaxSheetHeight = 8399;

}  // namespace m714e::device
