// The PCL driver step: the INF file (and the INF file its install section includes) opened
// through SetupAPI, the install section's files copied into the spooler's driver folder through
// a callback that collects their names, the driver's files and monitors read from its data
// section, its language monitor added, and the driver added through the spooler.
#pragma once

#include "PrinterDrivers.h"

class QUEUEWIZARD_API CPrinterDriver_PCL : public CPrinterDriver {
public:
    using CPrinterDriver::CPrinterDriver;
};

class QUEUEWIZARD_API CPrinterDriver_2000 : public CPrinterDriver_PCL {
public:
    using CPrinterDriver_PCL::CPrinterDriver_PCL;
    ~CPrinterDriver_2000() override;

protected:
    HINF m_included = INVALID_HANDLE_VALUE;
};

class QUEUEWIZARD_API CPrinterDriver_2000_PCL : public CPrinterDriver_2000 {
public:
    using CPrinterDriver_2000::CPrinterDriver_2000;
    int OpenInf() override;
    int ReadDriverFiles() override;
    int CopyDriverFiles() override;
    int FindModelSection() override;
    int AddDriver() override;
    int CopyInfToWindows() override;
    // 1 when the language monitor was added (or was there); 0 for an empty text, a text without
    // a library, or an installed driver of this name that names a monitor already.
    int InstallLanguageMonitor(const WCHAR* text);

    const WString& InstallSection() const { return m_installSection; }
    const WString& ModelsSection() const { return m_modelsSection; }

private:
    bool readManufacturer(WString& models, std::vector<WString>& decorations);
    bool installSectionFrom(const WString& models);
    int copySection(HINF inf, const WCHAR* section, const WCHAR* sourceRoot, UINT copyFlags, size_t room, int grow);
    void readDataSection(HINF inf, const WString& data, bool cutAtComma);
    void readRetry(HINF inf);

    WString m_installSection;
    WString m_modelsSection;
};
