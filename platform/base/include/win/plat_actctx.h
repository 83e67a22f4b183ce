// What an activation context recorded from its manifest, for the platform's own tests and
// tools. Platform-internal: system code knows contexts only through win/actctx.h.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace plat {

// One assembly identity as a manifest writes it; absent attributes are empty.
struct AssemblyIdentity {
    std::u16string name;
    std::u16string version;
    std::u16string type;
    std::u16string processorArchitecture;
    std::u16string publicKeyToken;
    std::u16string language;
};

struct ActCtxRecord {
    bool hasIdentity = false;  // a manifest may declare none of its own
    AssemblyIdentity identity;
    std::vector<AssemblyIdentity> dependencies;  // in the manifest's order
};

// The record of a context handle, or false for a handle that is no context.
WINBASEAPI bool actCtxRecord(HANDLE context, ActCtxRecord& out);

// A structured exception raised by the platform (DeactivateActCtx's misuse), thrown as a C++
// exception because this layer has no structured exceptions of its own.
struct WINBASEAPI RaisedStatus {
    DWORD code;
};

}  // namespace plat
