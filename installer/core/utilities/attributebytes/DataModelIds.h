// DataModelIds: the numeric value ids of the settings data model that the library itself names.
#pragma once

#include <windows.h>

namespace DataModelIds {

enum tagValueEnum : LONG {
    // No numbered value is set.
    kNoValue = 5001,
    // The set value is a named value.
    kNamedValue = 9227,
};

}  // namespace DataModelIds
