// The driver step: one driver of a DriverInfo installed from its INF file. The kind-0 classes
// have printui install the INF model (/ia); the PCL class reads the INF file through SetupAPI,
// copies the files into the spooler's driver folder, installs the language monitor it names and
// adds the driver through the spooler.
#pragma once

#include <setupapi.h>

#include "DriverLists.h"
#include "ErrorMap.h"

class QUEUEWIZARD_API CPrinterDriver : public CErrorBase {
public:
    explicit CPrinterDriver(DriverInfo* info) : m_info(info) {}
    ~CPrinterDriver() override;
    virtual int OpenInf() { return 1; }
    virtual int ReadDriverFiles() { return 1; }
    virtual int CopyDriverFiles() { return 1; }
    // Deletes every file of the dependent-file list from the staging folder; 1.
    virtual int RemoveStagedFiles();
    virtual int FindModelSection() { return 0; }
    virtual int AddDriver() = 0;
    virtual int CopyInfToWindows() { return 0; }

    // The dependent files, zero-separated and ended by an empty name.
    const WString& DependentFiles() const { return m_dependent; }

    // The drivers the spooler holds for the environment's spooler environment name, each a
    // DriverInfo with its name, files, language monitor and default data type; null when there
    // are none or the spooler does not answer. The caller deletes the list.
    static CDriverList* ListInstalledDrivers(const EnvironmentForInstall* environment);

protected:
    // printui's entry with that command line: 1 when it answers 0.
    static int runPrintUi(const WString& commandLine);
    static void addSwitch(WString& line, const WCHAR* name, const WCHAR* value);

    DriverInfo* m_info;
    HINF m_inf = INVALID_HANDLE_VALUE;
    WString m_dependent;
    size_t m_dependentCapacity = 0;
    WString m_staging;
    EnvironmentForInstall* m_environment = nullptr;
};

class QUEUEWIZARD_API CPrinterDriver2003 : public CPrinterDriver {
public:
    using CPrinterDriver::CPrinterDriver;
    int AddDriver() override;
    // The command line AddDriver hands printui; empty without a "WIN2K" environment.
    virtual WString CommandLine() const;
};

class QUEUEWIZARD_API CPrinterDriver2003_64bit : public CPrinterDriver2003 {
public:
    using CPrinterDriver2003::CPrinterDriver2003;
    WString CommandLine() const override;
};

