// The communications library's lists hold their elements in the class library's CObList of
// CObject pointers, as the installer's other libraries do.
#pragma once

#include <afx.h>
