// Registry access as the system, for the platform's own services: the machine's keys are
// written only by an elevated administrator ($M714E_ADMIN) or by the system. On Windows the
// spooler runs as a service with the system's rights whoever calls it; here it runs inside the
// caller's process, so it takes those rights for the keys it opens while a scope is alive. A
// key opened in the scope (and every key opened through it) keeps them. Platform-internal: the
// suite's own code never includes this.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace plat::reg {

WINBASEAPI void enterSystemScope();
WINBASEAPI void leaveSystemScope();

class SystemScope {
public:
    SystemScope() { enterSystemScope(); }
    ~SystemScope() { leaveSystemScope(); }
    SystemScope(const SystemScope&) = delete;
    SystemScope& operator=(const SystemScope&) = delete;
};

// The names of a key's subkeys in the registry's order; none when it cannot be opened.
WINBASEAPI std::vector<std::u16string> subkeyNames(HKEY root, const std::u16string& path);

}  // namespace plat::reg
