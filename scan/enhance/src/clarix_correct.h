// The correction of one band with the tables of the last finish.
#pragma once

#include <cstddef>

#include "clarix_handle.h"

// Whether the saturation step would leave every saturation as it is (the state after an
// initialisation, kept by a finish that decided against correcting).
bool clarix_saturation_is_neutral(const ClarixHandle& h);
// Corrects count pixels (blue, green, red) from source into destination, which may be source.
void clarix_correct(const ClarixHandle& h, const BYTE* source, BYTE* destination, size_t count);
