// RstTransformColormapTo: delivers its source's index samples unchanged under a colour map
// converted to another colour type at initiate; reads, skips and resets go to the source.
#pragma once

#include "RstColormap.h"
#include "RstCountedPtr.h"
#include "RstRead.h"
#include "RstTransformColor.h"

class RstColorType;

class RstTransformColormapTo : public RstProcess {
public:
    // None after reporting -2 (no source, or one without colour map) or what the map's
    // conversion reported.
    static RstTransformColormapTo* create(RstRead* source, const RstColorType* target, const RstLabRange& range);
    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* line) override { return first_input()->read(line); }
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return first_input()->read_size(); }

private:
    RstTransformColormapTo(RstRead* source, const RstColorType* target, const RstLabRange& range)
        : RstProcess(source), target_(target), range_(range) {}
    RstCountedPtr<RstColormap> map_;
    const RstColorType* target_;
    RstLabRange range_;
};
