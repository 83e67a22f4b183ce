// The change notifications applications send the shell, kept for the tests in order.
#include <windows.h>
#include <shlobj.h>

#include <mutex>
#include <string>

#include "plat_shell.h"

namespace {

std::mutex g_lock;
std::vector<plat::shell::ChangeNotice> g_notices;

std::u16string itemText(UINT type, LPCVOID item) {
    if (!item) return {};
    if (type == SHCNF_PATHW) return std::u16string(static_cast<LPCWSTR>(item));
    if (type == SHCNF_PATHA) {
        const auto* text = static_cast<LPCSTR>(item);
        const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        if (n <= 0) return {};
        std::u16string out(size_t(n), u'\0');
        MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
        out.resize(size_t(n - 1));
        return out;
    }
    if (type == SHCNF_IDLIST) {
        WCHAR path[MAX_PATH];
        return SHGetPathFromIDListW(static_cast<LPCITEMIDLIST>(item), path) ? std::u16string(path) : std::u16string();
    }
    return {};
}

}  // namespace

namespace plat::shell {

std::vector<ChangeNotice> changeNotices() {
    std::lock_guard g(g_lock);
    return g_notices;
}

void clearChangeNotices() {
    std::lock_guard g(g_lock);
    g_notices.clear();
}

}  // namespace plat::shell

extern "C" WINBASEAPI void WINAPI SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2) {
    const UINT type = uFlags & 0xFF;
    plat::shell::ChangeNotice notice{wEventId, uFlags, itemText(type, dwItem1), itemText(type, dwItem2)};
    std::lock_guard g(g_lock);
    g_notices.push_back(std::move(notice));
}
