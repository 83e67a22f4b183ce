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

#ifndef RPC_E_DISCONNECTED
#define RPC_E_DISCONNECTED ((HRESULT)0x80010108L)
#endif
#ifndef RPC_E_INVALID_DATA
#define RPC_E_INVALID_DATA ((HRESULT)0x8001000FL)
#endif
#define RPC_E_CALL_COMPLETE ((HRESULT)0x8001011AL)
#define RPC_E_NO_CONTEXT ((HRESULT)0x8001011EL)
#define CO_E_SERVER_EXEC_FAILURE ((HRESULT)0x80080005L)
#define CO_E_ELEVATION_DISABLED ((HRESULT)0x80080017L)
#define MK_E_SYNTAX ((HRESULT)0x800401E4L)

// Where a bind looks for the object and who owns what it shows (a moniker's prompt).
typedef struct tagBIND_OPTS {
    DWORD cbStruct;
    DWORD grfFlags;
    DWORD grfMode;
    DWORD dwTickCountDeadline;
} BIND_OPTS;
typedef struct tagBIND_OPTS2 {
    DWORD cbStruct;
    DWORD grfFlags;
    DWORD grfMode;
    DWORD dwTickCountDeadline;
    DWORD dwTrackFlags;
    DWORD dwClassContext;
    LCID locale;
    void* pServerInfo;
} BIND_OPTS2;
typedef struct tagBIND_OPTS3 {
    DWORD cbStruct;
    DWORD grfFlags;
    DWORD grfMode;
    DWORD dwTickCountDeadline;
    DWORD dwTrackFlags;
    DWORD dwClassContext;
    LCID locale;
    void* pServerInfo;
    HWND hwnd;
} BIND_OPTS3;
static_assert(sizeof(void*) != 4 || sizeof(BIND_OPTS3) == 36, "BIND_OPTS3 keeps Windows' 32-bit layout");
static_assert(sizeof(void*) != 8 || sizeof(BIND_OPTS3) == 48, "BIND_OPTS3 keeps Windows' 64-bit layout");

#define RPC_C_AUTHN_WINNT 10
#define RPC_C_AUTHZ_NONE 0
#define RPC_C_AUTHN_LEVEL_PKT_PRIVACY 6
#define RPC_C_IMP_LEVEL_IMPERSONATE 3

// The call a server is answering: who the caller is, and acting as the caller.
struct IServerSecurity : IUnknown {
    // pPrivs: the caller's account ("COMPUTER\user", the layer's to keep).
    virtual HRESULT STDMETHODCALLTYPE QueryBlanket(DWORD* pAuthnSvc, DWORD* pAuthzSvc, OLECHAR** pServerPrincName,
                                                   DWORD* pAuthnLevel, DWORD* pImpLevel, void** pPrivs,
                                                   DWORD* pCapabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE ImpersonateClient() = 0;
    virtual HRESULT STDMETHODCALLTYPE RevertToSelf() = 0;
    virtual BOOL STDMETHODCALLTYPE IsImpersonating() = 0;
};
DEFINE_GUID(IID_IServerSecurity, 0x0000013E, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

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
// A class registered with an AppID whose DllSurrogate is empty runs in the machine's surrogate
// (C:\Windows\System32\dllhost.exe /Processid:{AppID}), started for the first object and
// reached through proxies; CLSCTX_LOCAL_SERVER (or a context without an in-process path) takes it.
// The machine an object is made on (only this one here: pServerInfo null or naming no machine).
typedef struct _COSERVERINFO {
    DWORD dwReserved1;
    LPWSTR pwszName;
    void* pAuthInfo;
    DWORD dwReserved2;
} COSERVERINFO;
typedef struct tagMULTI_QI {
    const IID* pIID;
    IUnknown* pItf;
    HRESULT hr;
} MULTI_QI;
#define CO_S_NOTALLINTERFACES ((HRESULT)0x00080012L)
// One object and several of its interfaces at once: each MULTI_QI's hr and pItf say how its
// interface went; S_OK all, CO_S_NOTALLINTERFACES some, E_NOINTERFACE none (the object goes).
WINBASEAPI HRESULT WINAPI CoCreateInstanceEx(REFCLSID Clsid, IUnknown* punkOuter, DWORD dwClsCtx,
                                             COSERVERINFO* pServerInfo, DWORD dwCount, MULTI_QI* pResults);
// The surrogate's own serving: the AppID's classes loaded from their InprocServer32 modules and
// served until the last client goes. CO_E_SERVER_EXEC_FAILURE when it cannot serve at all.
WINBASEAPI HRESULT WINAPI CoRegisterSurrogateEx(REFGUID rguidProcessID, void* reserved);
// "Elevation:Administrator!new:{clsid}": the class's object in a surrogate with the
// administrator's rights, after the person's consent (BIND_OPTS3's hwnd owns the prompt). The
// class needs Elevation\Enabled 1 and a LocalizedString, else CO_E_ELEVATION_DISABLED; a refused
// prompt gives HRESULT_FROM_WIN32(ERROR_CANCELLED) and starts nothing.
WINBASEAPI HRESULT WINAPI CoGetObject(LPCWSTR pszName, BIND_OPTS* pBindOptions, REFIID riid, void** ppv);
// The call being served (IServerSecurity), RPC_E_CALL_COMPLETE outside one.
WINBASEAPI HRESULT WINAPI CoGetCallContext(REFIID riid, void** ppInterface);
WINBASEAPI HRESULT WINAPI CoImpersonateClient(void);
WINBASEAPI HRESULT WINAPI CoRevertToSelf(void);
// The calling process of the call being served (null binding: the current call).
WINBASEAPI LONG WINAPI I_RpcBindingInqLocalClientPID(void* Binding, ULONG* Pid);
WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
WINBASEAPI void WINAPI CoTaskMemFree(LPVOID pv);
}
