// The installation proxy, its installation classes, step objects and factories.
#include "PrinterInstallation.h"

#include <winspool.h>

#include <cstdlib>
#include <new>

#include "EnumPrintersEx.h"
#include "MISCText.h"
#include "Monitors.h"
#include "PclDriver.h"
#include "PrintQueues.h"
#include "PrinterDrivers.h"
#include "PrinterPorts.h"
#include "WizardFacts.h"

namespace {

bool factoriesServe() { return QueueWizardFacts::OsKind() > 1; }

}  // namespace

CPrinterPort* CAPClassFactory::CreatePort() { return factoriesServe() ? new CPrinterPort_2000() : nullptr; }

CPrinterDriver* CAPClassFactory::CreateDriver(DriverInfo* info) {
    if (!factoriesServe()) return nullptr;
    if (QueueWizardFacts::Is64BitWindows()) return new CPrinterDriver2003_64bit(info);
    return new CPrinterDriver2003(info);
}

CZantoPrinter* CAPClassFactory::CreatePrinter() { return factoriesServe() ? new CZantoPrinter_2000() : nullptr; }

CPrinterPort* CAPClassFactory_PCL::CreatePort() { return factoriesServe() ? new CPrinterPort_2000_PCL() : nullptr; }

CPrinterDriver* CAPClassFactory_PCL::CreateDriver(DriverInfo* info) {
    return factoriesServe() ? new CPrinterDriver_2000_PCL(info) : nullptr;
}

CZantoPrinter* CAPClassFactory_PCL::CreatePrinter() { return factoriesServe() ? new CZantoPrinter_2000_PCL() : nullptr; }

CMonitor* CAPClassFactory_PCL::CreateMonitor() { return factoriesServe() ? new CMonitor_2000_PCL() : nullptr; }

void CPrinterInstallationEx::MassageDriverInfo(DriverInfo* info) {
    if (!info) return;
    for (int i = 0; i < info->Environments.GetSize(); ++i) {
        EnvironmentForInstall* e = info->Environments.GetItem(i);
        const size_t n = MiscText::Length(e->DriverFolder);
        if (n > 0 && e->DriverFolder[n - 1] == '\\') e->DriverFolder[n - 1] = 0;
    }
}

int CPrinterInstallationEx::QWZAddMonitor(const WCHAR*, const WCHAR*, const WCHAR*) { return 1; }

int CPrinterInstallationEx::addDriverWith(DriverInfo* info, CPrinterDriver* driver) {
    if (!driver) return 0;
    int result = driver->OpenInf();
    if (result) result = driver->CopyDriverFiles();
    if (result) result = driver->ReadDriverFiles();
    if (result) {
        result = driver->AddDriver();
        (void)driver->RemoveStagedFiles();
    }
    (void)info;
    delete driver;
    return result;
}

int CPrinterInstallationEx::QWZAddDriver(DriverInfo* info) {
    MassageDriverInfo(info);
    return addDriverWith(info, CAPClassFactory().CreateDriver(info));
}

int CPrinterInstallationEx::QWZAddPrinterPort(Printer* printer, DriverInfo* info) {
    CPrinterPort* port = CAPClassFactory().CreatePort();
    if (!port) return 0;
    CopyField(printer->DriverName, info->DriverName);
    const int result = port->CreatePort(printer);
    delete port;
    return result;
}

int CPrinterInstallationEx::addPrinterWith(Printer* printer, DriverInfo* info, CPrinterPort* port, CZantoPrinter* queue) {
    if (!port) {
        delete queue;
        return 0;
    }
    CopyField(printer->DriverName, info->DriverName);
    int result = port->CreatePort(printer);
    if (queue && result) result = queue->CreateQueue(printer, info);
    delete queue;
    delete port;
    return result;
}

int CPrinterInstallationEx::QWZAddPrinter(Printer* printer, DriverInfo* info) {
    MassageDriverInfo(info);
    CAPClassFactory factory;
    CPrinterPort* port = factory.CreatePort();
    return addPrinterWith(printer, info, port, port ? factory.CreatePrinter() : nullptr);
}

int CPrinterInstallationEx_PCL::QWZAddMonitor(const WCHAR* folder, const WCHAR*, const WCHAR*) {
    CMonitor* monitor = CAPClassFactory_PCL().CreateMonitor();
    if (!monitor) return 1;
    monitor->SetIdentity(nullptr, nullptr, nullptr);
    const int result = monitor->IsInstalled() ? monitor->Update(folder) : monitor->Install(folder);
    delete monitor;
    return result;
}

int CPrinterInstallationEx_PCL::QWZAddDriver(DriverInfo* info) {
    MassageDriverInfo(info);
    return addDriverWith(info, CAPClassFactory_PCL().CreateDriver(info));
}

int CPrinterInstallationEx_PCL::QWZAddPrinter(Printer* printer, DriverInfo* info) {
    MassageDriverInfo(info);
    CAPClassFactory_PCL factory;
    CPrinterPort* port = factory.CreatePort();
    return addPrinterWith(printer, info, port, port ? factory.CreatePrinter() : nullptr);
}

CPrinterInstallation::~CPrinterInstallation() { delete m_steps; }

int CPrinterInstallation::Initialize(CPrinterList* printers) {
    m_steps = new (std::nothrow) CPrinterInstallationEx();
    if (!m_steps) return 0;
    m_printers = printers;
    m_kind = 0;
    return 1;
}

int CPrinterInstallation_PCL::Initialize(CPrinterList* printers) {
    m_steps = new (std::nothrow) CPrinterInstallationEx_PCL();
    if (!m_steps) return 0;
    m_printers = printers;
    m_kind = 1;
    return 1;
}

int CPrinterInstallation::QWZAddMonitor(const WCHAR* folder) {
    return m_steps ? m_steps->QWZAddMonitor(folder, nullptr, nullptr) : 0;
}

int CPrinterInstallation::QWZAddDriver(CDriverList* drivers) {
    if (!m_steps || !m_printers || !drivers) return 0;
    int count = 0;
    for (size_t i = 0; i < m_printers->GetSize(); ++i) {
        Printer* printer = m_printers->GetItem(i);
        if (!printer || !printer->Reserved4) continue;
        DriverInfo* record = drivers->GetItem(printer);
        if (!record) continue;
        // The step works on a copy: what it reads from the INF file stays with the copy.
        DriverInfo copy(*record);
        if (m_steps->QWZAddDriver(&copy)) {
            ++count;
            record->Installed = 1;
        }
    }
    return count;
}

int CPrinterInstallation::QWZAddPrinterPort(CDriverList* drivers) {
    if (!m_steps || !m_printers) return 0;
    for (size_t i = 0; i < m_printers->GetSize(); ++i) {
        Printer* printer = m_printers->GetItem(i);
        if (!printer || !printer->Reserved4 || !drivers) continue;
        if (DriverInfo* record = drivers->GetItem(printer)) (void)m_steps->QWZAddPrinterPort(printer, record);
    }
    return int(m_printers->GetSize());
}

CEnumPrintersEx* CPrinterInstallation::GetEnumerationObject() { return new CEnumPrintersEx(); }

void CPrinterInstallation::ModifyPrinterNameIfNeeded(CEnumListOfPrinters* queues, Printer* printer) {
    if (!queues || !printer || !queues->GetItem(static_cast<const WCHAR*>(printer->Name))) return;
    const WString base(printer->Name);
    for (int n = 2;; ++n) {
        WCHAR candidate[CommunicationsLibrary::kTextUnits];
        (void)_snwprintf(candidate, CommunicationsLibrary::kTextUnits, WTEXT("%s-%d"), base.c_str(), n);
        candidate[CommunicationsLibrary::kTextUnits - 1] = 0;
        if (!queues->GetItem(static_cast<const WCHAR*>(candidate))) {
            CopyField(printer->Name, candidate);
            return;
        }
        // A name cut to the field's width cannot change any more: keep the last one tried.
        if (n > 100000) return;
    }
}

void CPrinterInstallation::ModifyPrinterName(CEnumListOfPrinters* queues, Printer* printer) {
    if (!queues || !printer) return;
    for (;;) {
        WString name(printer->Name);
        if (name.size() <= 4 || name.size() >= 61) return;
        const size_t tail = name.size() - 3;
        const size_t dash = name.find('-', tail);
        if (dash != WString::npos) {
            const int number = _wtoi(name.c_str() + dash + 1) + 1;
            WCHAR digits[16];
            _itow(number, digits, 10);
            name = name.substr(0, dash + 1) + digits;
        } else {
            name += WTEXT("-2");
        }
        // A number that no longer fits leaves the name as it was.
        if (name.size() >= CommunicationsLibrary::kTextUnits) return;
        CopyField(printer->Name, name.c_str());
        if (!queues->GetItem(static_cast<const WCHAR*>(printer->Name))) return;
    }
}

int CPrinterInstallation::QWZAddPrinter(CDriverList* drivers) {
    if (!m_steps || !m_printers || !drivers) return 0;
    CEnumPrintersEx* enumeration = GetEnumerationObject();
    CEnumListOfPrinters* queues = new CEnumListOfPrinters();
    enumeration->FindLocalPrinters(queues, PRINTER_ENUM_LOCAL, nullptr, KEY_NAME);
    int count = 0;
    for (size_t i = 0; i < m_printers->GetSize(); ++i) {
        Printer* printer = m_printers->GetItem(i);
        if (!printer || !printer->Reserved4) continue;
        DriverInfo* record = drivers->GetItem(printer);
        if (!record) continue;
        ModifyPrinterNameIfNeeded(queues, printer);
        if (m_steps->QWZAddPrinter(printer, record)) ++count;
    }
    delete queues;
    delete enumeration;
    return count;
}

CPrinterInstallationProxy::~CPrinterInstallationProxy() { delete m_installation; }

void* CPrinterInstallationProxy::operator new(size_t size) {
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

void CPrinterInstallationProxy::operator delete(void* memory) { std::free(memory); }

int CPrinterInstallationProxy::Initialize(CPrinterList* printers, int kind) {
    if (m_installation) return 1;
    if (kind == 0) m_installation = new (std::nothrow) CPrinterInstallation();
    else if (kind == 1) m_installation = new (std::nothrow) CPrinterInstallation_PCL();
    if (!m_installation) return 0;
    return m_installation->Initialize(printers);
}

int CPrinterInstallationProxy::QWZAddMonitor(const WCHAR* folder) {
    return m_installation ? m_installation->QWZAddMonitor(folder) : 0;
}

int CPrinterInstallationProxy::QWZAddDriver(CDriverList* drivers) {
    return m_installation ? m_installation->QWZAddDriver(drivers) : 0;
}

int CPrinterInstallationProxy::QWZAddPrinterPort(CDriverList* drivers) {
    return m_installation ? m_installation->QWZAddPrinterPort(drivers) : 0;
}

int CPrinterInstallationProxy::QWZAddPrinter(CDriverList* drivers) {
    return m_installation ? m_installation->QWZAddPrinter(drivers) : 0;
}
