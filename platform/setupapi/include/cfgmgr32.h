// The configuration manager's device nodes as Windows' cfgmgr32 exports them: the root of the
// device tree, a node's instance identifier, and the re-enumeration after which a present device
// without a driver takes a matching INF of the INF store, as Plug and Play does.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef DWORD CONFIGRET;
typedef DWORD DEVINST;
typedef DEVINST* PDEVINST;
typedef WCHAR* DEVINSTID_W;
typedef HANDLE HMACHINE;

#define CR_SUCCESS 0x00000000
#define CR_OUT_OF_MEMORY 0x00000002
#define CR_INVALID_POINTER 0x00000003
#define CR_INVALID_FLAG 0x00000004
#define CR_INVALID_DEVNODE 0x00000005
#define CR_NO_SUCH_DEVNODE 0x0000000D
#define CR_FAILURE 0x00000013
#define CR_BUFFER_SMALL 0x0000001A
#define CR_ACCESS_DENIED 0x00000033

#define CM_LOCATE_DEVNODE_NORMAL 0x00000000
#define CM_LOCATE_DEVNODE_PHANTOM 0x00000001
#define CM_REENUMERATE_NORMAL 0x00000000

#define MAX_DEVICE_ID_LEN 200

// The node of an instance identifier; a null or empty one is the root of the tree.
WINBASEAPI CONFIGRET WINAPI CM_Locate_DevNode_ExW(PDEVINST pdnDevInst, DEVINSTID_W pDeviceID, ULONG ulFlags, HMACHINE hMachine);
// Re-enumerates the tree below the node: every present device without a driver takes the best
// matching driver of the INF store.
WINBASEAPI CONFIGRET WINAPI CM_Reenumerate_DevNode_Ex(DEVINST dnDevInst, ULONG ulFlags, HMACHINE hMachine);
// The node's instance identifier, null included; CR_BUFFER_SMALL when it does not fit.
WINBASEAPI CONFIGRET WINAPI CM_Get_Device_ID_ExW(DEVINST dnDevInst, PWSTR Buffer, ULONG BufferLen, ULONG ulFlags, HMACHINE hMachine);

#ifdef __cplusplus
}
#endif
