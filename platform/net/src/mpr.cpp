// The network connections of the multiple-provider router.
#include <windows.h>
#include <winnetwk.h>
#include <winspool.h>
#include <winuser.h>

#include <mutex>
#include <string>
#include <vector>

#include "net/share_connections.h"

namespace {

std::mutex g_lock;

// "\\<this computer>\<share>" with a share name; false for another server or a malformed path.
bool ownShare(std::u16string_view path) {
    if (!path.starts_with(u"\\\\")) return false;
    path.remove_prefix(2);
    const size_t slash = path.find(u'\\');
    if (slash == std::u16string_view::npos || slash == 0 || slash + 1 >= path.size()) return false;
    WCHAR own[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(own, &size) &&
           plat::net::foldedSharePath(path.substr(0, slash)) == plat::net::foldedSharePath(std::u16string_view(own, size));
}

// Whether the spooler shares a printer under the path's share name.
bool registeredShare(std::u16string_view path) {
    const std::u16string share = plat::net::foldedSharePath(path.substr(path.find(u'\\', 2) + 1));
    DWORD needed = 0, count = 0;
    (void)EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    if (!needed) return false;
    std::vector<BYTE> data(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, data.data(), needed, &needed, &count)) return false;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(data.data());
    for (DWORD i = 0; i < count; ++i)
        if ((printers[i].Attributes & PRINTER_ATTRIBUTE_SHARED) && printers[i].pShareName &&
            plat::net::foldedSharePath(printers[i].pShareName) == share)
            return true;
    return false;
}

}  // namespace

WINBASEAPI DWORD WINAPI WNetAddConnection3W(HWND hwndOwner, LPNETRESOURCEW lpNetResource, LPCWSTR, LPCWSTR, DWORD dwFlags) {
    if (!lpNetResource || !lpNetResource->lpRemoteName || (lpNetResource->lpLocalName && *lpNetResource->lpLocalName))
        return ERROR_INVALID_PARAMETER;
    const std::u16string remote(lpNetResource->lpRemoteName);
    if (!ownShare(remote) || !registeredShare(remote)) return ERROR_BAD_NET_NAME;
    const std::lock_guard hold(g_lock);
    if (!plat::net::shareRefusesAccess(remote)) return NO_ERROR;
    if ((dwFlags & (CONNECT_INTERACTIVE | CONNECT_PROMPT)) != (CONNECT_INTERACTIVE | CONNECT_PROMPT)) return ERROR_ACCESS_DENIED;
    // The server asks for the user's consent to connect under the account of this session.
    const std::u16string question = u"Connect to " + remote + u" as the user of this session?";
    if (MessageBoxW(hwndOwner, question.c_str(), u"Connect to Network Share", MB_YESNO | MB_ICONQUESTION) != IDYES) return ERROR_CANCELLED;
    plat::net::recordShareConnection(remote);
    return NO_ERROR;
}
