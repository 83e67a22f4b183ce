// The program's side of the elevated easy-setting object: made through the elevation moniker
// on first need, then the four calls with the program's texts. The caller owns the pointer.
#pragma once

#include <windows.h>

#include "contactbookutil.h"

HRESULT CreateElevatedEasySetting(IEasySetting** setting, HWND owner);
bool CreateUserElevated(IEasySetting** setting, HWND owner, LPCWSTR user, LPCWSTR password, LPCWSTR comment);
bool DeleteUserElevated(IEasySetting** setting, HWND owner, LPCWSTR user);
// The object's code, 1 when it cannot be made.
SHORT SetKyoyuElevated(IEasySetting** setting, HWND owner, LPCWSTR path, LPCWSTR shareName, LPCWSTR user,
                       LPCWSTR password, LPCWSTR remark);
SHORT ClearKyoyuElevated(IEasySetting** setting, HWND owner, LPCWSTR server, LPCWSTR shareName, LPCWSTR user);
