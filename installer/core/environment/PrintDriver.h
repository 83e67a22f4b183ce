// PrintDriver: the facts of the driver behind an installed print queue (its records, folder and
// files, the system driver core it is built on, its page-description language, colour mode,
// in-box state, print processor, installation state and language), gathered into one
// capabilities word so that each question reaches the spooler once per object. Operations
// taking a name open the queue in a temporary Printer for the call.
#pragma once

#include <winspool.h>

#include <vector>

#include "CXString.h"

class SETUPCORE_API PrintDriver {
public:
    // The files of the driver family GetDriverFiles finds.
    enum FileType {
        DataFile = 0,
        LanguageResourceFile = 1,
        UserInterfaceFile = 2,
        RenderingFile = 3,
        UserInterfaceFileAlias = 4,
        ColourModuleFile = 5,
        DriverVersionFile = 6,
        ModeAccessFile = 7,
        DataStoreFile = 8,
        DeviceQueryFile = 9,
        DeviceConfigurationFile = 10,
        DeviceOptionsFile = 11,
        OwnerStampFile = 12,
        StatusMonitorFile = 13,
        AddressBookFile = 14,
        DeviceProbeFile = 15,
        PortResolverFile = 16,
        ToneCorrectionFile = 17,
        DeviceTunnelFile = 18,
        PrintProcessorFile = 19,
        ResourceModuleFile = 20,
        JobAccountFile = 21,
        DriverDescriptionFile = 22,
        TraceConfigurationFile = 23,
        IniFile = 24,
        ConfigurationFile = 25,
        BinaryDataFile = 26,
        ProductModuleFile = 27,
        ProductCabinetFile = 28,
        DtdCabinetFile = 29,
        JarCabinetFile = 30,
        HelpFile = 31,
        ProtocolClassPath = 32,
    };
    // The system driver cores GetBaseDriverTypeFromInstance looks for beside a module.
    enum BaseDriverEnum { Unidrv4 = 0, Unidrv = 1, PScript4 = 2, PScript5 = 3 };

    // Capability bits.
    static constexpr unsigned long long kBaseDriverMask = 0x1F;
    static constexpr unsigned long long kUnidrv4 = 0x01, kUnidrv = 0x02, kPScript4 = 0x04, kPScript5 = 0x08;
    static constexpr unsigned long long kNewerUnidrv = 0x20, kBuild5252Core = 0x40;
    static constexpr unsigned long long kPdlMask = 0x0F80;
    static constexpr unsigned long long kPclXl = 0x080, kHpgl2 = 0x100, kRaster = 0x200, kPostScript = 0x400;
    static constexpr unsigned long long kColourMask = 0x3000, kColour = 0x1000, kMonochrome = 0x2000;
    static constexpr unsigned long long kInboxMask = 0xC000, kNotInbox = 0x4000, kInbox = 0x8000;
    static constexpr unsigned long long kProcessorMask = 0x30000, kNoProcessor = 0x10000, kProcessor = 0x20000;
    static constexpr unsigned long long kLanguageKnown = 1ULL << 47;
    // GetInstallationStateFromHandle's answers.
    static constexpr unsigned short kInstallCompleted = 1, kInstallUndetermined = 2, kInstallNotCompleted = 4;

    PrintDriver();
    virtual ~PrintDriver();

    // The record of that level, kept in the object; ExceptionPrintDriverFailure when the
    // spooler has none.
    BYTE* GetDriverInfo(HANDLE printer, DWORD level);
    BYTE* GetDriverInfo(const WCHAR* name, DWORD level);
    BYTE* GetDriverInfoPtr();
    DWORD GetDriverInfoSize() const;
    DWORD GetDriverInfoLevel() const;

    // Empty when it cannot be read.
    CXString GetDriverName(HANDLE printer);
    CXString GetDriverName(const WCHAR* name);
    CXString GetDriverPathFromHandle(HANDLE printer);
    CXString GetDriverPathFromName(const WCHAR* name);
    CXString GetZantoDriverDataFilePathFromHandle(HANDLE printer);
    CXString GetZantoDriverDataFilePathFromName(const WCHAR* name);
    std::vector<CXString> GetDriverDependentFiles(HANDLE printer);
    std::vector<CXString> GetDriverDependentFiles(const WCHAR* name);
    CXString GetDriverFiles(HANDLE printer, FileType type, CXString id);
    CXString GetDriverFiles(const WCHAR* name, FileType type, CXString id);

    unsigned long long GetBaseDriverTypeFromPath(CXString& path);
    unsigned long long GetBaseDriverTypeFromHandle(HANDLE printer);
    unsigned long long GetBaseDriverTypeFromName(const WCHAR* name);
    unsigned long long GetBaseDriverTypeFromInstance(HMODULE module, BaseDriverEnum core);
    unsigned long long GetPDLTypeFromHandle(HANDLE printer);
    unsigned long long GetPDLTypeFromName(const WCHAR* name);
    unsigned long long GetColorModeFromHandle(HANDLE printer);
    unsigned long long GetColorModeFromName(const WCHAR* name);
    unsigned long long GetInboxModeFromHandle(HANDLE printer);
    unsigned long long GetInboxModeFromName(const WCHAR* name);
    unsigned long long GetPrintProcessorInstalledFromHandle(HANDLE printer);
    unsigned long long GetPrintProcessorInstalledFromName(const WCHAR* name);
    unsigned short GetInstallationStateFromHandle(HANDLE printer);
    // The language and code page on the first call, the language alone after it.
    DWORD GetDriverLanguage(HANDLE printer);
    DWORD GetDriverLanguage(const WCHAR* name);
    CXString GetDriverLanguageString(HANDLE printer);
    CXString GetDriverLanguageString(const WCHAR* name);
    CXString GetDisplayableDriverVersion(HANDLE printer);
    CXString GetDisplayableDriverVersion(const WCHAR* name);
    CXString GetDisplayableDriverVersion();
    unsigned long long GetCapabilities(HANDLE printer);
    unsigned long long GetCapabilities(const WCHAR* name);

    // Printer data of the driver: "PrinterDriverData" unless a key is given.
    DWORD GetDeviceFeatureValueDWORDEx(HANDLE printer, const WCHAR* key, const WCHAR* value);
    DWORD GetDeviceFeatureValueDWORDEx(const WCHAR* name, const WCHAR* key, const WCHAR* value);
    DWORD GetDeviceFeatureValueDWORD(HANDLE printer, const WCHAR* value);
    DWORD GetDeviceFeatureValueDWORD(const WCHAR* name, const WCHAR* value);
    // True when the DWORD answer is 0 (a missing value among them).
    bool GetDeviceFeatureValueBOOLEx(HANDLE printer, const WCHAR* key, const WCHAR* value);
    bool GetDeviceFeatureValueBOOLEx(const WCHAR* name, const WCHAR* key, const WCHAR* value);
    bool GetDeviceFeatureValueBOOL(HANDLE printer, const WCHAR* value);
    bool GetDeviceFeatureValueBOOL(const WCHAR* name, const WCHAR* value);
    CXString GetDeviceFeatureValueStringEx(HANDLE printer, const WCHAR* key, const WCHAR* value);
    CXString GetDeviceFeatureValueStringEx(const WCHAR* key, const WCHAR* printerName, const WCHAR* value);
    CXString GetDeviceFeatureValueString(HANDLE printer, const WCHAR* value);
    // Empty too when the queue cannot be opened.
    CXString GetDeviceFeatureValueString(const WCHAR* printerName, const WCHAR* value);
    std::vector<CXString> GetDeviceFeatureValueStringsEx(HANDLE printer, const WCHAR* key, const WCHAR* value);
    std::vector<CXString> GetDeviceFeatureValueStringsEx(const WCHAR* name, const WCHAR* key, const WCHAR* value);
    std::vector<CXString> GetDeviceFeatureValueStrings(HANDLE printer, const WCHAR* value);
    std::vector<CXString> GetDeviceFeatureValueStrings(const WCHAR* name, const WCHAR* value);

    // Not provided: always ExceptionPrintDriverFailure.
    void BackupDriverStore(HANDLE printer);
    void BackupDriverStore(const WCHAR* name);
    void RestoreDriverStore(HANDLE printer);
    void RestoreDriverStore(const WCHAR* name);

protected:
    CXString GetProductUniqueIdUsedInTheDriverFilenames(HANDLE printer);

private:
    unsigned long long FeatureMode(HANDLE printer, const WCHAR* value, unsigned long long mask, unsigned long long yes,
                                   unsigned long long no);

    unsigned long long m_capabilities;
    DWORD m_infoLevel;
    std::vector<BYTE> m_info;
};
