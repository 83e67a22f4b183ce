// RstTransformColormapTo: the map runs through the dispatcher as a one-line image.
#include "RstTransformColormapTo.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstReadColormap.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWriteColormap.h"

RstTransformColormapTo* RstTransformColormapTo::create(RstRead* source, const RstColorType* target,
                                                       const RstLabRange& range) {
    RstCreateGuard guard(source);
    if (!source || !RstHeader(source).colormap) {
        rst_report(RST_ERROR_ARGUMENT, "RstTransformColormapTo::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstTransformColormapTo(source, target, range), guard);
}

bool RstTransformColormapTo::initiate() {
    static const char kText[] = "RstTransformColormapTo::initiate()";
    RstHeader h(first_input());
    if (!h.colormap) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    // The reader reads the map as if it were an image of the map's entries; the header's
    // colour type says what the entries mean.
    RstRead* entries = RstReadColormap::create(h);
    if (!entries) return false;
    RstRead* converted = RstTransformColorTo::create(entries, target_, range_);
    if (!converted) {
        entries->release();
        return false;
    }
    RstWrite* writer = RstWriteColormap::create(converted, map_);
    if (!writer) {
        converted->release();
        return false;
    }
    if (!map_) {
        writer->release();
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    while (writer->write() > 0) {
    }
    writer->release();
    return true;
}

void RstTransformColormapTo::header(RstHeader& out) {
    source_header(out);
    out.colormap = map_;
    out.color_type = target_;
}
