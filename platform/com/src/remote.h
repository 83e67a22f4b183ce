// Objects of classes served in the machine's surrogate, for the activation calls.
#pragma once

#include <objbase.h>

namespace m714e::com {

// An object of the class made in its AppID's surrogate and a proxy of it for the interface:
// REGDB_E_CLASSNOTREG for a class without an AppID whose DllSurrogate is set or without an
// InprocServer32, E_NOINTERFACE for an interface that does not cross, CO_E_SERVER_EXEC_FAILURE
// when no surrogate could be started. An elevated one runs with the administrator's rights and
// is this process's own.
HRESULT createInSurrogate(REFCLSID clsid, REFIID riid, void** ppv, bool elevated);
// Whether the class runs in the machine's surrogate (its AppID's): S_OK, or what createInSurrogate
// answers for it.
HRESULT surrogateClass(REFCLSID clsid, GUID& appid);
// Whether this process holds a live connection to the AppID's surrogate (its elevated one).
bool holdsSurrogate(REFGUID appid, bool elevated);

}  // namespace m714e::com
