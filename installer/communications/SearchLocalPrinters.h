// CSearchLocalPrinters: the supported printers attached to this PC, on USB and on the parallel
// ports LPT1 to LPT3, appended to the caller's list as printer records.
#pragma once

#include <memory>

#include "ParallelPrinters.h"
#include "USBPrinters.h"

class NETCOMM_API CSearchLocalPrinters {
public:
    CSearchLocalPrinters();
    ~CSearchLocalPrinters();
    CSearchLocalPrinters(const CSearchLocalPrinters&) = delete;
    CSearchLocalPrinters& operator=(const CSearchLocalPrinters&) = delete;

    // Keeps a copy of the supported models, unless it holds one already; 1 in every case.
    int Initialize(CListOfPrintersToInstall* models);
    // The supported printers on the parallel ports appended; their number (0 when no port
    // could be read). Without a model list every printer found is supported.
    int QueryParallel(CPrinterList* printers);
    // The supported printers on USB appended; their number (0 without a model list).
    int QueryUSB(CPrinterList* printers);

private:
    // One search per supported model, in list order: by the walk, or by what Windows recorded.
    int VerifyPrintersOnUSB(CPrinterList* printers);
    int VerifyPrintersOnUSB20(CPrinterList* printers);
    int AppendModels(CPrinterList* printers, bool recorded);

    std::unique_ptr<CListOfPrintersToInstall> m_models;
    std::unique_ptr<CParallel> m_parallel;
    std::unique_ptr<CUSB> m_usb;
};
