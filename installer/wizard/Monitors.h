// Spooler monitors the installation adds: the maker's TCP/IP port monitor, installed from the
// folder of the driver files (its libraries into the system folder, its INI files into the
// system and Windows folders) or updated from it, with the spooler stopped and started around
// replacing a library in use; and a driver's language monitor, which only needs adding.
#pragma once

#include <windows.h>
#include <winsvc.h>

#include "ErrorMap.h"
#include "QueueWizardApi.h"

class QUEUEWIZARD_API CMonitor : public CErrorBase {
public:
    CMonitor();
    ~CMonitor() override;
    virtual int SetIdentity(const WCHAR* name, const WCHAR* library, const WCHAR* environment) = 0;
    virtual int Install(const WCHAR* folder) = 0;
    virtual int IsInstalled() = 0;
    virtual int Update(const WCHAR*) { return 1; }

    const WCHAR* Name() const { return m_name; }
    // Stops the service and waits 4 seconds; whether its status could then be read.
    int StopNamedService(const WCHAR* name);
    // Starts the service and waits while it is starting; 1 when it runs (or already ran).
    int StartNamedService(const WCHAR* name);

protected:
    // Adds the monitor to the spooler (level 2); its result.
    int addMonitor();
    // Copies the folder's files matching the pattern into the destination, replacing; 1 when
    // at least one matched.
    static int CopyFolderFiles(const WCHAR* destination, const WCHAR* source, const WCHAR* pattern);
    bool openService(const WCHAR* name);
    void closeService();

    WCHAR m_name[64];
    WCHAR m_library[64];
    WCHAR m_environment[128];
    WCHAR m_firstPattern[16];
    WCHAR m_secondPattern[16];
    SC_HANDLE m_manager = nullptr;
    SC_HANDLE m_service = nullptr;
};

class QUEUEWIZARD_API CMonitor_9x : public CMonitor {
public:
    // 1 when the spooler lists a monitor of this name (ignoring case).
    int IsInstalled() override;
};

class QUEUEWIZARD_API CMonitor_2000_PCL : public CMonitor_9x {
public:
    int SetIdentity(const WCHAR*, const WCHAR*, const WCHAR*) override;
    int Install(const WCHAR* folder) override;
    int Update(const WCHAR* folder) override;
};

class QUEUEWIZARD_API CLanguageMonitor : public CMonitor_9x {
public:
    int SetIdentity(const WCHAR* name, const WCHAR* library, const WCHAR* environment) override;
    int Install(const WCHAR* folder) override;
};
