// The scanner install engine: for each scan driver chosen, its file group fetched, the driver
// files of the matching scanner entry copied (a language file put in place first) and
// registered, the driver's shortcuts made, the device recorded in the registry and, when the
// entry names an INF, the device node installed; a USB device gets the fixed USB INF into the
// INF store and the device tree re-enumerated. Failures are a text on the finish record.
#pragma once

#include <windows.h>

#include <memory>

#include "CommRecords.h"
#include "FileGroups.h"
#include "FinishRecord.h"
#include "PlaceholderValues.h"
#include "PrinterLists.h"
#include "ZantoXmlParser.h"

struct InstallerContext;

enum ScannerEngineText : UINT {
    kScanTextGroupMissing = 40525,
    kScanTextNoDrivers = 40528,
    kScanTextWorkingTitle = 40794,
    kScanTextWorkingMessage = 40795,
    kScanTextClosingTitle = 40453,
    kScanTextClosingMessage = 40454,
};

// The run modes: a network device, a USB device.
enum ScannerInstallMode : int { kScanInstallNetwork = 0, kScanInstallUsb = 2 };

// How long the scan utility's background task is given to let go of its activity mutexes.
inline constexpr DWORD kBackgroundTaskLimitMs = 30000;

struct ScannerInstallEngine {
    ScannerInstallEngine(CPrinterList* foundPrinters, const XmlDomNode* adminRoot, const XmlDomNode* modelRoot,
                         const XmlDomNode* filesRoot, PlaceholderValues* options, InstallerContext* record);
    ScannerInstallEngine(const ScannerInstallEngine&) = delete;
    ScannerInstallEngine& operator=(const ScannerInstallEngine&) = delete;

    WCHAR SourceFolder[260];
    DWORD ScanDriverMask = 0;
    WCHAR MessageFormat[512];
    WCHAR MessageText[512];
    WCHAR SystemErrorText[260];
    FileGroupRecord FileGroup;
    std::unique_ptr<FileGroupFetchRecord> FetchRecord;
    CPrinterList* FoundPrinters;
    const XmlDomNode* AdminRoot;
    const XmlDomNode* ModelRoot;
    const XmlDomNode* FilesRoot;
    PlaceholderValues* Options;
    // The device pair (SelectedPrinter, SelectedScanner), the finish pair (FinishScreen,
    // ScanFinishScreen) and the programs lists are this record's.
    InstallerContext* Record;
};

// Copies ScanDriverToUse into the mask and installs for the mode (others install nothing).
void RunScannerInstall(ScannerInstallEngine* engine, int mode);
void InstallNetworkScanner(ScannerInstallEngine* engine);
void InstallUsbScanner(ScannerInstallEngine* engine);
int FindEngineFileGroup(ScannerInstallEngine* engine, const WCHAR* name);
// Closes the scan utility's background task and waits, at most kBackgroundTaskLimitMs of the
// platform clock for each, until it lets go of "Activity1" and then "Activity0". False when it
// was given up on.
bool StopBackgroundTask();
