// COM on a thread (apartments), creating in-process objects by class, and memory streams.
//
// A class is served by an in-process module of the platform, which is loaded by name (as
// LoadLibraryW loads it) and asked through its DllGetClassObject (the table of classes and
// modules is in com.cpp), or by the module its registration names under
// HKEY_CLASSES_ROOT\CLSID\{class}\InprocServer32, which is freed at the end of an apartment
// once its DllCanUnloadNow says S_OK.
#pragma once

#include "objidl.h"
#include "oleauto.h"
#include "propidl.h"

typedef enum tagCOINIT {
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_MULTITHREADED = 0x0,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
} COINIT;

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define CO_E_DLLNOTFOUND ((HRESULT)0x800401F8L)
#define CO_E_ERRORINDLL ((HRESULT)0x800401F9L)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)
#define CO_E_OBJNOTREG ((HRESULT)0x800401FBL)

typedef enum tagREGCLS {
    REGCLS_SINGLEUSE = 0,
    REGCLS_MULTIPLEUSE = 1,
    REGCLS_MULTI_SEPARATE = 2,
    REGCLS_SUSPENDED = 4,
} REGCLS;

typedef HRESULT(STDMETHODCALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);

extern "C" {
// S_OK on a thread's first call, S_FALSE on further calls of the same model (each is matched
// by one CoUninitialize), RPC_E_CHANGED_MODE for the other model.
WINBASEAPI HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
WINBASEAPI HRESULT WINAPI CoInitialize(LPVOID pvReserved);
WINBASEAPI void WINAPI CoUninitialize(void);
// CO_E_NOTINITIALIZED on a thread without COM, REGDB_E_CLASSNOTREG for an unknown class; an
// outer object goes to the class's factory, which makes an aggregated object or refuses it
// (CLASS_E_NOAGGREGATION). A class object the process registered comes first, then the
// in-process servers.
WINBASEAPI HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                           LPVOID* ppv);
// The class object of the class for the context, as CoCreateInstance finds it.
WINBASEAPI HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                                           LPVOID* ppv);
// Makes the class object the one this process's callers get for the class (a multiple-use
// local server's also for in-process callers; a single-use one once); a suspended one not until
// CoResumeClassObjects. The cookie revokes it (CO_E_OBJNOTREG for one not given).
WINBASEAPI HRESULT WINAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags,
                                                LPDWORD lpdwRegister);
WINBASEAPI HRESULT WINAPI CoRevokeClassObject(DWORD dwRegister);
WINBASEAPI HRESULT WINAPI CoResumeClassObjects(void);
// A growable stream over a global memory block (a new one when hGlobal is null); the block is
// freed with the stream's last reference when fDeleteOnRelease.
WINBASEAPI HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
WINBASEAPI HRESULT WINAPI GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal);
// The class a program id names: HKEY_CLASSES_ROOT\<program id>\CLSID's default value, a class
// in braces; CO_E_CLASSSTRING when the id is not registered or its class is no class text.
WINBASEAPI HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// A new GUID from the same random source as UuidCreate.
WINBASEAPI HRESULT WINAPI CoCreateGuid(GUID* pguid);
WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
WINBASEAPI void WINAPI CoTaskMemFree(LPVOID pv);
}
