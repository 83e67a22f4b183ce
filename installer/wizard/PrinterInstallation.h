// queuewizard's entry: the installation proxy a caller drives (initialise with its printer list
// and a driver kind, then the monitor, the drivers and the queues), the installation classes
// behind it (kind 0, and kind 1 with the maker's port monitor), their step objects that work on
// one printer at a time, and the factories that make the per-step objects for this Windows.
#pragma once

#include "DriverLists.h"
#include "EnumPrintersEx.h"
#include "PrinterLists.h"

class CPrinterPort;
class CPrinterDriver;
class CZantoPrinter;
class CMonitor;

class QUEUEWIZARD_API CPrinterInstallationEx {
public:
    virtual ~CPrinterInstallationEx() = default;
    virtual int QWZAddPrinterPort(Printer* printer, DriverInfo* info);
    virtual int QWZAddMonitor(const WCHAR* folder, const WCHAR* unused1, const WCHAR* unused2);
    virtual int QWZAddPrinter(Printer* printer, DriverInfo* info);
    virtual int QWZAddDriver(DriverInfo* info);
    // Removes one trailing backslash from the driver folder of every environment.
    static void MassageDriverInfo(DriverInfo* info);
    int Initialize() { return 1; }

protected:
    int addDriverWith(DriverInfo* info, CPrinterDriver* driver);
    int addPrinterWith(Printer* printer, DriverInfo* info, CPrinterPort* port, CZantoPrinter* queue);
};

class QUEUEWIZARD_API CPrinterInstallationEx_PCL : public CPrinterInstallationEx {
public:
    int QWZAddMonitor(const WCHAR* folder, const WCHAR* unused1, const WCHAR* unused2) override;
    int QWZAddPrinter(Printer* printer, DriverInfo* info) override;
    int QWZAddDriver(DriverInfo* info) override;
};

class QUEUEWIZARD_API CPrinterInstallation {
public:
    CPrinterInstallation() = default;
    CPrinterInstallation(const CPrinterInstallation&) = delete;
    CPrinterInstallation& operator=(const CPrinterInstallation&) = delete;
    virtual ~CPrinterInstallation();
    virtual int Initialize(CPrinterList* printers);
    virtual int QWZAddPrinter(CDriverList* drivers);
    virtual int QWZAddDriver(CDriverList* drivers);
    virtual int QWZAddPrinterPort(CDriverList* drivers);
    virtual int QWZAddMonitor(const WCHAR* folder);

    // "<name>-2", "-3"... until no queue of the list has the name; nothing when none has it now.
    static void ModifyPrinterNameIfNeeded(CEnumListOfPrinters* queues, Printer* printer);
    static void ModifyPrinterName(CEnumListOfPrinters* queues, Printer* printer);
    static CEnumPrintersEx* GetEnumerationObject();
    int Kind() const { return m_kind; }

protected:
    CPrinterInstallationEx* m_steps = nullptr;
    CPrinterList* m_printers = nullptr;
    int m_kind = -1;
};

class QUEUEWIZARD_API CPrinterInstallation_PCL : public CPrinterInstallation {
public:
    int Initialize(CPrinterList* printers) override;
};

class QUEUEWIZARD_API CPrinterInstallationProxy {
public:
    CPrinterInstallationProxy() = default;
    CPrinterInstallationProxy(const CPrinterInstallationProxy&) = delete;
    CPrinterInstallationProxy& operator=(const CPrinterInstallationProxy&) = delete;
    ~CPrinterInstallationProxy();

    // Kind 0 or 1 makes the installation object (a second call keeps the first: 1); any other
    // kind makes nothing and answers 0.
    int Initialize(CPrinterList* printers, int kind);
    int QWZAddMonitor(const WCHAR* folder);
    int QWZAddDriver(CDriverList* drivers);
    int QWZAddPrinterPort(CDriverList* drivers);
    int QWZAddPrinter(CDriverList* drivers);

    static void* operator new(size_t size);
    static void operator delete(void* memory);

private:
    CPrinterInstallation* m_installation = nullptr;
};

// The step objects for this Windows; null on OS kinds 0 and 1. The caller deletes them.
class QUEUEWIZARD_API CAPClassFactory {
public:
    virtual ~CAPClassFactory() = default;
    virtual CPrinterPort* CreatePort();
    virtual CPrinterDriver* CreateDriver(DriverInfo* info);
    virtual CZantoPrinter* CreatePrinter();
};

class QUEUEWIZARD_API CAPClassFactory_PCL : public CAPClassFactory {
public:
    CPrinterPort* CreatePort() override;
    CPrinterDriver* CreateDriver(DriverInfo* info) override;
    CZantoPrinter* CreatePrinter() override;
    virtual CMonitor* CreateMonitor();
};
