// The scan-folder sharing helpers: unique hidden share names and scan user names with their
// passwords, checks of names, paths and hosts, the shares of this computer, whether the scan
// user's own account can reach them, and the in-process account and share operations that
// systems before the elevated server use.
#pragma once

#include <afxwin.h>

#include <functional>

CString MakeUniqueScanShareName();
void MakeUniqueScanUserName(CString& user, CString& password);
// As MakeUniqueScanUserName, asking `exists` whether an account of a name is there.
void MakeUniqueScanUserNameWith(const std::function<bool(const CString&)>& exists, CString& user, CString& password);
bool IsExistingAccount(LPCWSTR name);
bool IsValidNameText(LPCWSTR text);
bool IsValidNameString(const CString& text);

bool IsUncPath(LPCWSTR path);
void SplitUncPath(LPCWSTR path, CString& host, CString& share, CString& rest);
CString GetComputerNameString();
// This host's first IPv4 address as dotted text; empty when its own name does not resolve.
CString GetLocalHostAddress();
bool IsThisComputer(LPCWSTR host);

CString GetShareNameOfFolder(LPCWSTR folder);
CString GetLocalPathOfShare(LPCWSTR host, LPCWSTR shareName);

int CanUseScanUserAccount();
bool IsDomainMember();

// Each answers 0, or -1 after showing its message.
int ShareFolderLocal(LPCWSTR folder, LPCWSTR shareName, LPCWSTR account, LPCWSTR password);
int UnshareFolderLocal(LPCWSTR computer, LPCWSTR shareName, LPCWSTR account, BOOL showDone);
int CreateScanUserLocal(LPCWSTR user, LPCWSTR password);
int DeleteScanUserLocal(LPCWSTR user, BOOL showDone);
