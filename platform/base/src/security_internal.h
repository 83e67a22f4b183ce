// What the file calls need of security descriptors.
#pragma once

#include <sys/types.h>

#include <vector>

#include "win/types.h"

namespace plat::security {

// The host access bits a descriptor made by ConvertStringSecurityDescriptorToSecurityDescriptorW
// grants; false for null or for anything else.
bool fileMode(const void* descriptor, mode_t* mode);

// The SID of the machine's one user, as bytes (accounts.cpp).
std::vector<BYTE> userSid();
// Whether a system name ("DESK-7" or "\\\\DESK-7") names this computer.
bool isThisComputer(LPCWSTR systemName);

}  // namespace plat::security
