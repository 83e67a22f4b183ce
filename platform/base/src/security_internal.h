// What the file calls need of security descriptors.
#pragma once

#include <sys/types.h>

#include "win/types.h"

namespace plat::security {

// The host access bits a descriptor made by ConvertStringSecurityDescriptorToSecurityDescriptorW
// grants; false for null or for anything else.
bool fileMode(const void* descriptor, mode_t* mode);

}  // namespace plat::security
