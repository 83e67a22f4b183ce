// HTML Help and WinHelp with no viewer on this machine: each call is recorded, for the tests and
// the host programs to read what help a program asked for.
#include <windows.h>

#include <mutex>
#include <vector>

#include "htmlhelp.h"
#include "plat_shell.h"
#include "winhelp.h"

namespace {

std::mutex g_lock;
std::vector<plat::shell::HelpCall> g_calls;
DWORD g_nextCookie = 1;

void record(plat::shell::HelpViewer viewer, HWND window, LPCWSTR file, UINT command, ULONG_PTR data) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back({viewer, window, file ? std::u16string(file) : std::u16string(), command, data});
}

}  // namespace

namespace plat::shell {
std::vector<HelpCall> helpCalls() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_calls;
}
HWND htmlHelp(HWND window, LPCWSTR file, UINT command, DWORD_PTR data) {
    record(plat::shell::HelpViewer::Html, window, file, command, data);
    if (command == HH_INITIALIZE && data) {
        std::lock_guard<std::mutex> hold(g_lock);
        *reinterpret_cast<DWORD*>(data) = g_nextCookie++;
    }
    return nullptr;
}
void clearHelpCalls() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
}
}  // namespace plat::shell

extern "C" {

WINBASEAPI HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
    return plat::shell::htmlHelp(hwndCaller, pszFile, uCommand, dwData);
}

WINBASEAPI BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
    record(plat::shell::HelpViewer::Win, hWndMain, lpszHelp, uCommand, dwData);
    return TRUE;
}

}  // extern "C"
