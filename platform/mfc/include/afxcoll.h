// The concrete collections (CObList, CPtrList, CStringArray, CWordArray, CPtrArray), which come
// with afx.h.
#pragma once

#include "afx.h"
