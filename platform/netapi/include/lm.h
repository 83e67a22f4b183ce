// The LAN Manager network management interface (netapi32): the workstation's logged-on user,
// the machine's local accounts and shares, and the buffers the calls hand out. Accounts and
// shares are the simulated machine's own, kept under the host root: adding, removing and
// listing them with their paths takes an administrator (ERROR_ACCESS_DENIED otherwise), as on
// Windows; a password is kept only as a salted digest. A server name must be null or this
// computer ("NAME" or "\\NAME"; ERROR_BAD_NETPATH otherwise).
#pragma once

#include <windows.h>

typedef DWORD NET_API_STATUS;
#define NET_API_FUNCTION WINAPI
#define NERR_Success 0
#define ERROR_INVALID_LEVEL 124L
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#ifndef ERROR_BAD_NETPATH
#define ERROR_BAD_NETPATH 53L
#endif
#ifndef ERROR_INVALID_NAME
#define ERROR_INVALID_NAME 123L
#endif
#define NERR_BASE 2100
#define NERR_UnknownDevDir (NERR_BASE + 16)
#define NERR_DuplicateShare (NERR_BASE + 18)
#define NERR_BadUsername (NERR_BASE + 102)
#define NERR_UserNotFound (NERR_BASE + 121)
#define NERR_UserExists (NERR_BASE + 124)
#define NERR_NetNameNotFound (NERR_BASE + 210)
#define MAX_PREFERRED_LENGTH ((DWORD)-1)

#define USER_PRIV_GUEST 0
#define USER_PRIV_USER 1
#define USER_PRIV_ADMIN 2
#define UF_SCRIPT 0x0001
#define UF_ACCOUNTDISABLE 0x0002
#define UF_PASSWD_NOTREQD 0x0020
#define UF_PASSWD_CANT_CHANGE 0x0040
#define UF_NORMAL_ACCOUNT 0x0200
#define UF_DONT_EXPIRE_PASSWD 0x10000

typedef struct _USER_INFO_0 {
    LPWSTR usri0_name;
} USER_INFO_0, *PUSER_INFO_0, *LPUSER_INFO_0;
typedef struct _USER_INFO_1 {
    LPWSTR usri1_name;
    LPWSTR usri1_password;  // in NetUserAdd only; never handed back
    DWORD usri1_password_age;
    DWORD usri1_priv;
    LPWSTR usri1_home_dir;
    LPWSTR usri1_comment;
    DWORD usri1_flags;
    LPWSTR usri1_script_path;
} USER_INFO_1, *PUSER_INFO_1, *LPUSER_INFO_1;

#define STYPE_DISKTREE 0
#define STYPE_PRINTQ 1
#define STYPE_DEVICE 2
#define STYPE_IPC 3
#define STYPE_SPECIAL 0x80000000
#define SHI_USES_UNLIMITED ((DWORD)-1)

typedef struct _SHARE_INFO_2 {
    LPWSTR shi2_netname;
    DWORD shi2_type;
    LPWSTR shi2_remark;
    DWORD shi2_permissions;
    DWORD shi2_max_uses;
    DWORD shi2_current_uses;
    LPWSTR shi2_path;
    LPWSTR shi2_passwd;
} SHARE_INFO_2, *PSHARE_INFO_2, *LPSHARE_INFO_2;
typedef struct _SHARE_INFO_502 {
    LPWSTR shi502_netname;
    DWORD shi502_type;
    LPWSTR shi502_remark;
    DWORD shi502_permissions;
    DWORD shi502_max_uses;
    DWORD shi502_current_uses;
    LPWSTR shi502_path;
    LPWSTR shi502_passwd;
    DWORD shi502_reserved;
    PSECURITY_DESCRIPTOR shi502_security_descriptor;
} SHARE_INFO_502, *PSHARE_INFO_502, *LPSHARE_INFO_502;

typedef struct _WKSTA_USER_INFO_0 {
    LPWSTR wkui0_username;
} WKSTA_USER_INFO_0, *PWKSTA_USER_INFO_0, *LPWKSTA_USER_INFO_0;
typedef struct _WKSTA_USER_INFO_1 {
    LPWSTR wkui1_username;
    LPWSTR wkui1_logon_domain;
    LPWSTR wkui1_oth_domains;
    LPWSTR wkui1_logon_server;
} WKSTA_USER_INFO_1, *PWKSTA_USER_INFO_1, *LPWKSTA_USER_INFO_1;

extern "C" {
// The user logged on at this workstation (the host setting M714E_USER), level 0 (the name) or 1
// (with the computer as logon domain and server, no other domains), in one buffer that
// NetApiBufferFree releases. servername must be null: this machine answers for itself only
// (ERROR_INVALID_PARAMETER otherwise); ERROR_INVALID_LEVEL for another level.
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetWkstaUserGetInfo(LPWSTR servername, DWORD level,
                                                                          LPBYTE* bufptr);
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetApiBufferFree(LPVOID Buffer);

// A local account at level 1: a name IsValid for an account (at most 20 characters, none of
// "/\[]:|<>+=;,?*@", NERR_BadUsername otherwise), privilege USER_PRIV_USER or
// USER_PRIV_GUEST (ERROR_INVALID_PARAMETER for another, parm_err 5), the comment, flags, home
// folder and script path kept. NERR_UserExists for a name taken, the logged-on user's too.
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetUserAdd(LPCWSTR servername, DWORD level, LPBYTE buf,
                                                     LPDWORD parm_err);
// NERR_UserNotFound for a name that is no added account (the logged-on user cannot be removed:
// ERROR_ACCESS_DENIED).
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetUserDel(LPCWSTR servername, LPCWSTR username);
// Levels 0 and 1, for an added account or the logged-on user (privilege USER_PRIV_ADMIN when
// the host setting makes them an administrator); any user may ask.
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetUserGetInfo(LPCWSTR servername, LPCWSTR username, DWORD level,
                                                         LPBYTE* bufptr);

// The shares at level 2 (the built-in "IPC$" among them), in order of their names; with a
// preferred length other than MAX_PREFERRED_LENGTH the entries that fit it (at least one) and
// ERROR_MORE_DATA while more follow, *resume_handle telling where the next call goes on.
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetShareEnum(LPWSTR servername, DWORD level, LPBYTE* bufptr,
                                                       DWORD prefmaxlen, LPDWORD entriesread,
                                                       LPDWORD totalentries, LPDWORD resume_handle);
// A disk share at level 502 of an existing folder (NERR_UnknownDevDir otherwise) with its
// security descriptor (null: everyone may read); NERR_DuplicateShare for a name taken in any
// letter case, ERROR_INVALID_NAME for a name with one of "\/:*?\"<>|" or above 80 characters.
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetShareAdd(LPWSTR servername, DWORD level, LPBYTE buf,
                                                      LPDWORD parm_err);
// NERR_NetNameNotFound for a name that is no added share.
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetShareDel(LPWSTR servername, LPWSTR netname, DWORD reserved);
// Levels 2 and 502 (with the share's descriptor, self-relative, inside the buffer).
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetShareGetInfo(LPWSTR servername, LPWSTR netname, DWORD level,
                                                          LPBYTE* bufptr);
}
