// Scoped holders of the calling thread's security token: ThreadTokenManager keeps the thread's
// impersonation token to put it back later (on any thread), and RevertToPrinterSelfWrapper
// lets code inside the print spooler act as the spooler for a scope, its client's
// impersonation restored at the end. Both belong to the thread that uses them.
#pragma once

#include "SetupCoreApi.h"

class SETUPCORE_API ThreadTokenManager {
public:
    // Saves the thread's impersonation token; nothing when it does not impersonate.
    ThreadTokenManager();
    virtual ~ThreadTokenManager();
    ThreadTokenManager(const ThreadTokenManager&) = delete;
    ThreadTokenManager& operator=(const ThreadTokenManager&) = delete;
    // Puts the saved token on the calling thread; false without one or when the system refuses.
    bool SetThreadToken();
    virtual void Dump() const;

private:
    HANDLE m_token;
};

class SETUPCORE_API RevertToPrinterSelfWrapper {
public:
    RevertToPrinterSelfWrapper();
    // Restores what it removed.
    virtual ~RevertToPrinterSelfWrapper();
    RevertToPrinterSelfWrapper(const RevertToPrinterSelfWrapper&) = delete;
    RevertToPrinterSelfWrapper& operator=(const RevertToPrinterSelfWrapper&) = delete;
    // Ends the client's impersonation and keeps its token; false when a token is already held or
    // the thread had none.
    bool RemoveImpersonationToken();
    // Only inside the print spooler's process; false elsewhere.
    bool RemoveImpersonationTokenOnlyIfInSpooler();
    // Puts the held token back; false, keeping it, when there is none or the spooler refuses.
    bool RestoreImpersonationToken();
    virtual void Dump() const;

private:
    HANDLE m_token;
};
