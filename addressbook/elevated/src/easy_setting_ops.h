// The easy-setting object's work on this computer: the scan service user, the share of the
// scan folder and the account's entry on the folder's access list, each step answering the
// code the caller shows its message by. Nothing is rolled back.
#pragma once

#include <windows.h>

#include "wtext.h"

namespace cbkutil {

// The access a scan user gets on the share and on the folder: read, write, execute, delete.
constexpr DWORD kChangeAccess = 0x001301BF;

// Codes of SetKyoyu and ClearKyoyu.
enum ShareCode : SHORT {
    kDone = 0,
    kSharesUnreadable = 2,
    kAccountUnknown = 3,
    kShareNotMade = 4,
    kFolderAccessNotSet = 5,
    kShareNotDeleted = 6,
    kFolderAccessNotRemoved = 7,
};

bool CreateScanUser(const WString& user, const WString& password, const WString& comment);
// Only an account this server made (see IsScanUserAccount) is deleted.
bool DeleteScanUser(const WString& user);
SHORT ShareFolder(const WString& path, const WString& shareName, const WString& user,
                  const WString& remark);
SHORT UnshareFolder(const WString& server, const WString& shareName, const WString& user);

// Whether the account is a plain user whose comment is the scan account's: only such an account
// is deleted or has its folder entry removed.
bool IsScanUserAccount(const WString& user);
// The folder the scan folders must lie in: HKLM "Software\Corvane\Contact Ledger"
// ScanFolderRoot, else the requesting user's profile folder.
WString ScanFolderRoot();
// The folder's path as it exists, its case as stored and without "." or ".." parts, when it is
// an existing folder strictly inside the scan-folder root, reached through no link, and
// neither a drive root nor inside the Windows or program folders; empty otherwise.
WString AllowedShareFolder(const WString& path);

// Whether a share of that path may be removed: an allowed folder, or a folder gone since whose
// path lies inside the scan-folder root.
bool RemovableShareFolder(const WString& path);

bool IsLocalServer(const WString& name);
WString GetLocalComputerName();
WString GetHostAddress();
// The local path of the share of that name, empty when there is none.
WString GetSharePath(const WString& shareName);

}  // namespace cbkutil
