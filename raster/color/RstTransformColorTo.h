// RstTransformColorTo: the one entry for colour conversion; builds the chain of stages that
// brings a source to a target colour type (directly, or through RGB) and returns its last
// stage, which is pulled like any stage and releases the chain with it.
#pragma once

#include "RstRead.h"
#include "RstTransformColor.h"

class RstColorType;

struct RstTransformColorTo {
    // The source itself when it already has the target type; a colour-mapped source has only
    // its map converted. None after reporting -2 (no source or target, target none), -304 (no
    // route from the source's type) or -50 (gray ↔ L* other than 8-bit).
    static RstRead* create(RstRead* source, const RstColorType* target, const RstLabRange& range);
    static RstRead* create(RstRead* source, const RstColorType* target) {
        return create(source, target, rst_itu_lab_default_range);
    }
};
