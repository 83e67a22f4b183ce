// The class library's base as the suite's server modules use it: the registrar, which runs a
// module's registry script (a REGISTRY resource) with the module's replacements put in.
#pragma once

#include <objbase.h>
#include <oleauto.h>

// One replacement of a script: %szKey% becomes szData. A map ends with an entry of nulls.
struct _ATL_REGMAP_ENTRY {
    LPCOLESTR szKey;
    LPCOLESTR szData;
};
struct IRegistrar;

extern "C" {
// Runs the module's REGISTRY resource lpszRes forwards (bRegister) or backwards. The script is
// read whole first: a fault in it writes nothing, names its line in the debugger output and
// gives DISP_E_EXCEPTION. %MODULE% is the module's own path unless the map gives it.
WINBASEAPI HRESULT WINAPI AtlUpdateRegistryFromResourceD(HINSTANCE hInst, LPCOLESTR lpszRes, BOOL bRegister,
                                                         _ATL_REGMAP_ENTRY* pMapEntries, IRegistrar* pReg);
}
