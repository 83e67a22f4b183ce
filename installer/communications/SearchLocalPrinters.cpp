#include "SearchLocalPrinters.h"

#include "ADClassFactory.h"
#include "OperatingSystem.h"

namespace {

// Appends copies of the records; their number.
int Append(CPrinterList* printers, CPrinterCollection* found) {
    if (!found) return 0;
    const int count = int(found->GetSize());
    for (size_t r = 0; r < found->GetSize(); ++r) printers->AddItem(found->GetItem(r));
    return count;
}

}  // namespace

CSearchLocalPrinters::CSearchLocalPrinters() = default;
CSearchLocalPrinters::~CSearchLocalPrinters() = default;

int CSearchLocalPrinters::Initialize(CListOfPrintersToInstall* models) {
    if (!m_models && models) m_models = std::make_unique<CListOfPrintersToInstall>(*models);
    return 1;
}

int CSearchLocalPrinters::QueryParallel(CPrinterList* printers) {
    if (!printers) return 0;
    if (!m_parallel) m_parallel.reset(CADClassFactory().GetParallelObject());
    if (!m_parallel) return 0;
    m_parallel->EnumerateParallelPorts();
    if (m_parallel->QueryDeviceIds() == 0) return 0;
    CPrinterCollection* made = nullptr;
    m_parallel->GetParallelPrinters(&made);
    std::unique_ptr<CPrinterCollection> found(made);
    if (!found) return 0;
    if (m_models) {
        for (size_t r = found->GetSize(); r-- > 0;) {
            const Printer* record = found->GetItem(r);
            if (!m_models->FindItem(record->Model) && !m_models->FindItem(record->Name)) found->RemoveItem(r);
        }
    }
    return Append(printers, found.get());
}

int CSearchLocalPrinters::QueryUSB(CPrinterList* printers) {
    if (!m_models || !printers) return 0;
    CADClassFactory factory;
    if (!m_usb) m_usb.reset(factory.GetUSBObject());
    if (!m_usb) return 0;
    OperatingSystem os;
    if ((os.GetCapabilities() & OperatingSystem::kWin2000) && factory.IsUSB20() == 1) return VerifyPrintersOnUSB20(printers);
    m_usb->FindHostControllers();
    m_usb->OpenHubs();
    return m_usb->WalkPorts() ? VerifyPrintersOnUSB(printers) : 0;
}

int CSearchLocalPrinters::VerifyPrintersOnUSB(CPrinterList* printers) { return AppendModels(printers, false); }

int CSearchLocalPrinters::VerifyPrintersOnUSB20(CPrinterList* printers) { return AppendModels(printers, true); }

int CSearchLocalPrinters::AppendModels(CPrinterList* printers, bool recorded) {
    int appended = 0;
    for (int m = 0; m < m_models->GetSize(); ++m) {
        USBMatch match;
        match.Model = m_models->GetItem(m);
        if (!match.Model) continue;
        if (recorded) m_usb->FindMatchingDevicesInRegistry(&match);
        else m_usb->FindMatchingDevices(&match);
        m_usb->BuildPrinterRecords(&match);
        m_usb->CompleteRecords();
        std::unique_ptr<CPrinterCollection> found(m_usb->GetPrinters());
        appended += Append(printers, found.get());
    }
    return appended;
}
