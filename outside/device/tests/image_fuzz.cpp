// libFuzzer target: the device's loading of image files given to it as paper (PNM headers,
// sizes, maxvals and pixel data; PNG through libpng), which must refuse or load, never crash.
#include "image_paper.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto sheet = m714e::device::ImagePaper::fromBytes(std::vector<BYTE>(data, data + size), error);
    if (sheet) {
        BYTE rgb[3];
        sheet->pixel(sheet->width() - 1, sheet->height() - 1, rgb);
        sheet->pixel(sheet->width(), 0, rgb);
    }
    return 0;
}
