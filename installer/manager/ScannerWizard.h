// The scanner path of the install program: which scan drivers the operating system allows and
// which are chosen, the device found or handed over (a network device only when it says it has
// a scanner), the scanner install engine run and the finish screen shown.
#pragma once

#include <windows.h>

#include "CommRecords.h"
#include "ZantoXmlParser.h"
#include "wtext.h"

struct InstallerContext;

enum ScannerWizardText : UINT {
    kScanTextNotOnServer = 40429,
    kScanTextCancelled = 40847,
    kScanTextNoScanner = 40848,
    kScanTextGoOn = 1260,
    kScanTextLeave = 172,
};

// The word of the operating system in scanner configuration keys ("XP", "VISTA64", ...).
WString ScannerOsWord();
// Whether a selection fits the Model document's scan drivers (below 2 to the power of their count).
bool ScanDriverSelectionValid(DWORD selection, const XmlDomNode* model);
// The support flags and ScanDriverToUse as the configuration and the operating system settle them.
void SettleScanDriverSelection(const InstallerContext& record);
// The selection for network scanning on Windows 2000: the WIA bit goes (4 and 6 -> 2, 5 and 7 -> 3),
// and 2 becomes 3 when the product type is 0.
int Windows2000NetworkSelection(int selection, int productType);
// Whether the device at the address answers the scanner-presence object with a value.
bool ScannerAnswersAt(const WCHAR* address);
// The same asked at the record's port address.
bool ScannerIsPresent(const CommunicationsLibrary::Printer& device);
void RunScannerWizard(InstallerContext& record);
