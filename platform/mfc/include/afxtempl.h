// The collection templates (CArray, CMap, CTypedPtrArray), which come with afx.h.
#pragma once

#include "afx.h"
