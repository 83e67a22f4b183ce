// The printer install engine: for every page description language chosen, the driver and
// port-monitor file groups fetched, the driver list built from the Model document and the
// installation proxy driven (initialise with kind 0, monitor, driver, queue); each queue then
// goes on the finish screen, gets its bidirectional setting and its shortcuts. A printer share
// is connected to instead, or installed locally on a local port named like it. Failures are a
// language text on the finish screen, never a message box.
#pragma once

#include <windows.h>

#include <memory>

#include "CommRecords.h"
#include "FileGroups.h"
#include "FinishRecord.h"
#include "PlaceholderValues.h"
#include "PortChecker.h"
#include "PrinterLists.h"
#include "ZantoXmlParser.h"

// The failure texts of the engine.
enum PrinterEngineText : UINT {
    kTextGroupMissing = 40525,
    kTextMonitorFailed = 40527,
    kTextNoPdls = 40528,
    kTextDriverFailed = 40529,
    kTextQueueFailed = 40530,
    kTextSharePortFailed = 40585,
    kTextNotVerified = 41001,
    kTextInstallTitle = 40451,
    kTextInstallMessage = 40452,
    kTextClosingTitle = 40453,
    kTextClosingMessage = 40454,
};

// The install modes of PerformPrinterInstall.
enum PrinterInstallMode : int { kInstallFull = 0, kInstallDriverOnly = 3 };

struct PrinterInstallEngine {
    PrinterInstallEngine(CPrinterList* foundPrinters, const XmlDomNode* adminRoot, const XmlDomNode* modelRoot,
                         const XmlDomNode* filesRoot, const XmlDomNode* coreRoot, PlaceholderValues* options,
                         CommunicationsLibrary::Printer** selectedPrinterSlot, CFinish** finishScreenSlot);
    PrinterInstallEngine(const PrinterInstallEngine&) = delete;
    PrinterInstallEngine& operator=(const PrinterInstallEngine&) = delete;

    WCHAR Driver64Folder[260];
    WCHAR Driver32Folder[260];
    WCHAR MonitorFolder[260];
    WCHAR LastQueueName[260];
    DWORD PdlMask = 0;
    WCHAR MessageFormat[512];
    WCHAR MessageText[512];
    SXError LastError{};
    FileGroupRecord FileGroup;
    std::unique_ptr<PortChecker> Ports;
    std::unique_ptr<FileGroupFetchRecord> FetchRecord;
    CPrinterList* FoundPrinters;
    const XmlDomNode* AdminRoot;
    const XmlDomNode* ModelRoot;
    const XmlDomNode* FilesRoot;
    const XmlDomNode* CoreRoot;
    PlaceholderValues* Options;
    CommunicationsLibrary::Printer** SelectedPrinterSlot;
    CFinish** FinishScreenSlot;
};

void PerformPrinterInstall(PrinterInstallEngine* engine, int mode);
void InstallPrinterDriver(PrinterInstallEngine* engine);
void InstallPrinterDriverOnly(PrinterInstallEngine* engine);
// Sets the record's location order ("WB/" when web download is forced) and looks the group up.
int FindEngineFileGroup(PrinterInstallEngine* engine, const WCHAR* name);
// The PDL a shared queue's driver name gives.
WString PdlOfSharedDriver(const WCHAR* driverName);
// The shortcuts of the "CreateShortcut" entries under the element.
void CreateShortcutList(PrinterInstallEngine* engine, const XmlDomNode* parent);
