// The install program's state: the run record the entry owns (the four configuration documents,
// the placeholder table) and the settings of the process every screen reads, with the load of
// the configuration, the language texts and the administrator question at start-up.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "CommRecords.h"
#include "MISCRoutines.h"
#include "MicrosoftXmlParser.h"
#include "PlaceholderValues.h"
#include "PrinterLists.h"
#include "UIRoutines.h"
#include "wtext.h"

// The four documents, read by plain name from the program folder.
extern const WCHAR* const kCoreDocument;
extern const WCHAR* const kAdminDocument;
extern const WCHAR* const kModelDocument;
extern const WCHAR* const kFilesDocument;

// The run record: made before the configuration is loaded, destroyed on every exit path.
struct InstallerContext {
    InstallerContext() = default;
    ~InstallerContext();
    InstallerContext(const InstallerContext&) = delete;
    InstallerContext& operator=(const InstallerContext&) = delete;

    DWORD SingleInstance = 1;
    std::unique_ptr<PlaceholderValues> Options;
    std::unique_ptr<MicrosoftXmlParser> CoreParser, AdminParser, ModelParser, FilesParser;
    std::unique_ptr<XmlDomNode> CoreRoot, AdminRoot, ModelRoot, FilesRoot;
    // What the searches found; the device being installed is one of its records.
    CPrinterList FoundPrinters;
    // The device being installed and the finish screen that records the outcome (not owned).
    CommunicationsLibrary::Printer* SelectedPrinter = nullptr;
    // The device the scanner road installs; its record takes the installed device's name.
    CommunicationsLibrary::Printer* SelectedScanner = nullptr;
    class CFinish* FinishScreen = nullptr;
    // The scanner road's own finish record, and the programs (with their argument texts, a
    // parallel list) its engine asks to start once the scanner installation has succeeded.
    class CFinish* ScanFinishScreen = nullptr;
    class CFinish* ScanFinishOwner = nullptr;  // the one the scanner wizard made; the record deletes it
    std::vector<WString> ProgramsToRun, ProgramArguments;
};

// The settings of the process; the start values are those before anything sets them.
struct InstallerSettings {
    HINSTANCE Instance = nullptr;
    WString CommandLine;
    WString ProgramFolder;  // ends in a backslash; also the current folder
    WString SourceFolder;
    WString RootFolder;  // the folder that holds "Windows Utilities"
    int InstallType = 0;
    int PostScriptAvailable = 1;
    int PclAvailable = 1;
    int PrintDriverToUse = 0;
    int ScanDriverToUse = 0;
    int ForcePrinterDetection = 0, ForceScannerDetection = 0;
    int SetPrinterAsDefault = 0;
    int SharePrinter = 0;
    int ForceIPAddress = 0, ShowForceIPOption = 1;
    int PrintPortViewSwitchable = 1, PrintPortViewShowsValue = 0;
    int ScanPortViewSwitchable = 1, ScanPortViewShowsValue = 0;
    int ForceWebDownload = 0;
    int InstallAidhaven = 0;
    int OptionsShown = 0;  // the options screen has been initialised once
    WString FetchAgentRootPath;
    WString LanguageCode;
    WString LanguageFolder;
    int ProductType = 0;
    int OsKind = kOsKindOther;
    int OsFlag = 0;
    int IsServerOs = 0;
    _MISCRoutines* Misc = nullptr;
    _UIRoutines* Ui = nullptr;
    HBITMAP BannerLarge = nullptr, BannerSmall = nullptr;
    HICON Icon168 = nullptr, Icon166 = nullptr, Icon170 = nullptr, Icon167 = nullptr, Icon171 = nullptr,
          Icon172 = nullptr;
    int ScannerPhase = 0;
    int PrinterInstallResult = 0, ScannerInstallResult = 0;
    int PrinterCancelled = 0, ScannerCancelled = 0;
    int WalkUpInstallType = 0;
    int ZsuSupported = 1, TwainSupported = 0, WiaSupported = 0;
    int ScanUtilityChosen = 0;
    HANDLE InstanceMutex = nullptr;
};

InstallerSettings& Installer();
// Every setting back to its start value (what ReleaseProcessResources frees is freed first).
void ResetInstallerSettings();

// Reads the documents, the machine's facts and the language texts and asks a user without
// administrator rights whether to go on; false when the program is to end (every failure has
// been reported, or the user said No).
bool LoadInstallerConfiguration(InstallerContext& record, HINSTANCE instance);
// The language folder of a three-letter language code ("English" for any other).
WString LanguageFolderForCode(const WCHAR* code);
// "<program folder>\LanguageFiles\<language folder>\uitext01.dll".
WString TextLibraryPathBesideProgram(const InstallerContext& record);
bool TryLoadTextLibrary(const WString& path);
// What the process's settings own: the helper objects and the banners.
void ReleaseProcessResources();
