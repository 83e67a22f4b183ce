// The thread-token holders over the system's token calls and the spooler's impersonation calls.
#include "ImpersonationTokens.h"

#include <winspool.h>
#include <winsplp.h>

#include "OperatingSystem.h"

namespace {

const DWORD kTokenAccess = TOKEN_DUPLICATE | TOKEN_IMPERSONATE | TOKEN_QUERY;

}  // namespace

ThreadTokenManager::ThreadTokenManager() : m_token(INVALID_HANDLE_VALUE) {
    HANDLE opened = nullptr;
    // Asked with the process's own rights, so that the thread's token need not grant them.
    if (!OpenThreadToken(GetCurrentThread(), kTokenAccess, TRUE, &opened)) return;
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), opened, GetCurrentProcess(), &copy, kTokenAccess, FALSE, 0)) {
        (void)CloseHandle(opened);
        m_token = copy;
    } else {
        m_token = opened;
    }
}

ThreadTokenManager::~ThreadTokenManager() {
    if (m_token != INVALID_HANDLE_VALUE) (void)CloseHandle(m_token);
}

bool ThreadTokenManager::SetThreadToken() {
    return m_token != INVALID_HANDLE_VALUE && ::SetThreadToken(nullptr, m_token) != FALSE;
}

void ThreadTokenManager::Dump() const {}

RevertToPrinterSelfWrapper::RevertToPrinterSelfWrapper() : m_token(nullptr) {}

RevertToPrinterSelfWrapper::~RevertToPrinterSelfWrapper() { (void)RestoreImpersonationToken(); }

bool RevertToPrinterSelfWrapper::RemoveImpersonationToken() {
    if (m_token != nullptr) return false;
    m_token = RevertToPrinterSelf();
    return m_token != nullptr;
}

bool RevertToPrinterSelfWrapper::RemoveImpersonationTokenOnlyIfInSpooler() {
    return DriverLoadedContext().IsSpoolerContext() && RemoveImpersonationToken();
}

bool RevertToPrinterSelfWrapper::RestoreImpersonationToken() {
    if (m_token == nullptr || !ImpersonatePrinterClient(m_token)) return false;
    m_token = nullptr;
    return true;
}

void RevertToPrinterSelfWrapper::Dump() const {}
