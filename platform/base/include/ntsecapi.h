// The local security policy: the domain this computer is a member of (the host root's
// "machine/domain" file; a workgroup, with no domain SID, when there is none).
#pragma once

#include <windows.h>

typedef PVOID LSA_HANDLE, *PLSA_HANDLE;

typedef struct _LSA_UNICODE_STRING {
    USHORT Length;         // bytes, without a terminator
    USHORT MaximumLength;  // bytes
    PWSTR Buffer;
} LSA_UNICODE_STRING, *PLSA_UNICODE_STRING;

typedef struct _LSA_OBJECT_ATTRIBUTES {
    ULONG Length;
    HANDLE RootDirectory;
    PLSA_UNICODE_STRING ObjectName;
    ULONG Attributes;
    PVOID SecurityDescriptor;
    PVOID SecurityQualityOfService;
} LSA_OBJECT_ATTRIBUTES, *PLSA_OBJECT_ATTRIBUTES;

typedef enum _POLICY_INFORMATION_CLASS {
    PolicyAuditLogInformation = 1,
    PolicyAuditEventsInformation,
    PolicyPrimaryDomainInformation,
    PolicyPdAccountInformation,
    PolicyAccountDomainInformation
} POLICY_INFORMATION_CLASS;

typedef struct _POLICY_PRIMARY_DOMAIN_INFO {
    LSA_UNICODE_STRING Name;
    PSID Sid;  // null for a computer of a workgroup
} POLICY_PRIMARY_DOMAIN_INFO, *PPOLICY_PRIMARY_DOMAIN_INFO;

#define POLICY_VIEW_LOCAL_INFORMATION 0x00000001L
#define POLICY_LOOKUP_NAMES 0x00000800L

#ifndef STATUS_SUCCESS
#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#endif
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000DL)
#define STATUS_INVALID_HANDLE ((NTSTATUS)0xC0000008L)
#define STATUS_NO_MEMORY ((NTSTATUS)0xC0000017L)
#define STATUS_NOT_IMPLEMENTED ((NTSTATUS)0xC0000002L)

#ifdef __cplusplus
extern "C" {
#endif

// SystemName null or empty: this computer, the only one answered.
WINBASEAPI NTSTATUS WINAPI LsaOpenPolicy(PLSA_UNICODE_STRING SystemName, PLSA_OBJECT_ATTRIBUTES ObjectAttributes,
                                         ACCESS_MASK DesiredAccess, PLSA_HANDLE PolicyHandle);
// PolicyPrimaryDomainInformation only (the domain's name and SID, or the workgroup's name and
// no SID), in one block LsaFreeMemory releases.
WINBASEAPI NTSTATUS WINAPI LsaQueryInformationPolicy(LSA_HANDLE PolicyHandle,
                                                     POLICY_INFORMATION_CLASS InformationClass, PVOID* Buffer);
WINBASEAPI NTSTATUS WINAPI LsaFreeMemory(PVOID Buffer);
WINBASEAPI NTSTATUS WINAPI LsaClose(LSA_HANDLE ObjectHandle);
WINBASEAPI ULONG WINAPI LsaNtStatusToWinError(NTSTATUS Status);

#ifdef __cplusplus
}
#endif
