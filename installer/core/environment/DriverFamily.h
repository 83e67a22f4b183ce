// The fixed parts of the driver family's file names: a family file is named by the prefix, a
// product's unique id (or another part) and the suffix.
#pragma once

#include "wtext.h"

namespace DriverFamily {

inline const WCHAR* const kFilePrefix = WTEXT("zto");
inline const WCHAR* const kFileSuffix = WTEXT("drv");

}  // namespace DriverFamily
