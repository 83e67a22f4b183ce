// RstConvertLabToiLab: checks and the lightness complement.
#include "RstConvertLabToiLab.h"

#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstConvertLabToiLab* RstConvertLabToiLab::create(RstRead* source) {
    static const char kText[] = "RstConvertLabToiLab::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 8 || h.samples_per_pixel != 3 || h.component_kind != RST_COMPONENT_UINT ||
        h.encode_type != RST_ENCODE_RAW || !h.color_type || !h.color_type->is_lab() || h.colormap) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstConvertLabToiLab(source), guard);
}

int RstConvertLabToiLab::read(unsigned char* line) {
    if (first_input()->read(line) != line_bytes_) return 0;
    const int n = line_bytes_;  // a local: the byte stores could alias the member
    for (int i = 0; i < n; i += 3) line[i] = static_cast<unsigned char>(255 - line[i]);
    return line_bytes_;
}
