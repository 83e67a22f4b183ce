// The security of named objects: a file or folder's owner and access list, read and written by
// its Windows path. A folder's list is kept under the host root beside the file's host mode;
// an object without a list of its own has the inheritable entries of its nearest folder that
// has one, else the machine's default for the files of its one user (the system, the
// administrators and the user with every right, and the users with reading where the host mode
// lets others read). Other kinds of object answer ERROR_INVALID_PARAMETER.
#pragma once

#include <windows.h>

typedef enum _SE_OBJECT_TYPE {
    SE_UNKNOWN_OBJECT_TYPE = 0,
    SE_FILE_OBJECT,
    SE_SERVICE,
    SE_PRINTER,
    SE_REGISTRY_KEY,
    SE_LMSHARE,
    SE_KERNEL_OBJECT,
    SE_WINDOW_OBJECT,
    SE_DS_OBJECT,
    SE_DS_OBJECT_ALL,
    SE_PROVIDER_DEFINED_OBJECT,
    SE_WMIGUID_OBJECT,
    SE_REGISTRY_WOW64_32KEY
} SE_OBJECT_TYPE;

#ifdef __cplusplus
extern "C" {
#endif

// The parts SecurityInfo names (owner, group, DACL) in one self-relative descriptor that
// LocalFree releases, and pointers into it; ppSecurityDescriptor must be given. An error code
// (ERROR_FILE_NOT_FOUND for a path that names nothing), not the last error.
WINBASEAPI DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR pObjectName, SE_OBJECT_TYPE ObjectType,
                                              SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner, PSID* ppsidGroup,
                                              PACL* ppDacl, PACL* ppSacl, PSECURITY_DESCRIPTOR* ppSecurityDescriptor);
// Writes the object's DACL (DACL_SECURITY_INFORMATION) as given, entries in order; with
// PROTECTED_DACL_SECURITY_INFORMATION it no longer takes its folder's inheritable entries, with
// UNPROTECTED_DACL_SECURITY_INFORMATION it takes them again, else it keeps what it was. A null
// DACL grants everyone everything. Owner, group and SACL cannot be changed here
// (ERROR_INVALID_PARAMETER).
WINBASEAPI DWORD WINAPI SetNamedSecurityInfoW(LPWSTR pObjectName, SE_OBJECT_TYPE ObjectType,
                                              SECURITY_INFORMATION SecurityInfo, PSID psidOwner, PSID psidGroup,
                                              PACL pDacl, PACL pSacl);

#ifdef __cplusplus
}
#endif
