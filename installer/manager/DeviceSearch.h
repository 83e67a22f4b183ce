// The search of one wizard pass: the supported models read from the Model document, the
// network search of the local subnets with its duplicate rule, and the identification of one
// typed address. Every search appends to the run record's found-printer list.
#pragma once

#include <windows.h>

#include <memory>

#include "PrinterLists.h"
#include "SearchLocalPrinters.h"
#include "SearchNetworkPrinters.h"
#include "ZantoXmlParser.h"

// A subnet a manual search found devices on, as the registry keeps it (Name "NOT_USED" for a
// subkey that could not be read).
struct SavedSubnet {
    WCHAR Name[260];
    WCHAR Gateway[260];
    WCHAR Mask[260];
};

struct DeviceSearch {
    DeviceSearch(CPrinterList* foundPrinters, const XmlDomNode* adminRoot, const XmlDomNode* modelRoot);
    ~DeviceSearch();
    DeviceSearch(const DeviceSearch&) = delete;
    DeviceSearch& operator=(const DeviceSearch&) = delete;

    std::unique_ptr<CSearchNetworkPrinters> NetworkSearch;
    std::unique_ptr<CSearchLocalPrinters> LocalSearch;
    std::unique_ptr<CListOfPrintersToInstall> SupportedModels;
    HANDLE StopEvent = nullptr;
    // What one subnet search found, before it is merged; only while a search runs.
    std::unique_ptr<CPrinterList> TemporaryResults;
    CPrinterList* FoundPrinters;
    const XmlDomNode* AdminRoot;
    const XmlDomNode* ModelRoot;
};

void PrepareDeviceSearch(DeviceSearch* search);
// The devices on USB and parallel ports, each search as the Admin document allows: the count of
// the last search that ran (0 when none ran).
int RunLocalPortSearch(DeviceSearch* search);
// The records added to the found list, after the duplicate rule.
int RunNetworkSearch(DeviceSearch* search);
// The devices of the subnet the gateway and mask give: the records new to the found list.
int SearchOneSubnet(DeviceSearch* search, const WCHAR* gateway, const WCHAR* mask);
// Each saved subnet, then the subnets of the printer ports of this computer: the new records.
int SearchSubnetsAndPortScan(DeviceSearch* search, const SavedSubnet* subnets, int count);
// The records of TemporaryResults whose network address the found list does not hold yet are
// appended to it: their number.
int MergeNewPrinters(DeviceSearch* search);
// A first record of kind "IP" found again later in the list is dropped; the count less one then
// (never below 0).
int ApplyDuplicateRule(CPrinterList* found, int count);
// Whether a model of the Model document lists the driver (by name, in any case): its ordinal and
// the driver choice (1).
bool MatchDriverToModel(DeviceSearch* search, const WCHAR* driver, BYTE* model, BYTE* choice);
// The model ordinal of a printer share, its record filled ("CSV", the share's path), or -1; a
// share whose driver has no name lets the user choose the model.
int IdentifySharedPrinter(DeviceSearch* search, HWND owner, const WCHAR* share, CommunicationsLibrary::Printer* record);
// The index of the new record in the found list, or -1. A share is identified by its driver;
// an address nothing answers at lets the user choose its model unless detection is forced.
int IdentifyPrinterAtAddress(DeviceSearch* search, HWND owner, const WCHAR* address);
