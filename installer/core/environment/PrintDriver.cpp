// PrintDriver over the spooler's driver records and the driver's printer data, through Printer.
#include "PrintDriver.h"


#include "DriverFamily.h"
#include "OperatingSystem.h"
#include "Printer.h"
#include "User.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

const DWORD kNoLevel = 0xFFFFFFFF;
const WCHAR* const kDirectoryServiceKey = WTEXT("DsDriver");

// The sibling files of the driver family, by FileType 1 to 23 (types 2 and 4 one file); the
// device-query search of type 9 looks for the files of types 10 and 11 and one more.
const WCHAR* const kFamilyFiles[24] = {
    nullptr,
    WTEXT("pelmorir.dll"),      // 1: the language resource module
    WTEXT("drvui.dll"),         // 2
    WTEXT("drvrender.dll"),     // 3
    WTEXT("drvui.dll"),         // 4: the user-interface module once more
    WTEXT("m714eclr.dll"),      // 5
    WTEXT("drvcommon.dll"),     // 6: its version is the driver's
    WTEXT("modeaccess.dll"),    // 7
    WTEXT("ddmstore.dll"),      // 8
    nullptr,                    // 9: searched among the dependent files
    WTEXT("devconfig.dll"),     // 10
    WTEXT("devoptions.dll"),    // 11
    WTEXT("ownerstamp.dll"),    // 12
    WTEXT("bidiwatch.exe"),     // 13
    WTEXT("bookport.dll"),      // 14
    WTEXT("devprobe.dll"),      // 15
    WTEXT("portresolver.dll"),  // 16
    WTEXT("tonefix.dll"),       // 17
    WTEXT("devtunnel.dll"),     // 18
    WTEXT("ztoproc.dll"),       // 19
    WTEXT("ztores.dll"),        // 20
    WTEXT("ztojobacct.dll"),    // 21
    WTEXT("m714e.ddd"),         // 22
    WTEXT("ztotrace.ini"),      // 23
};
const WCHAR* const kDeviceQueryFiles[3] = {WTEXT("devconfig.dll"), WTEXT("devoptions.dll"), WTEXT("devconfig32.dll")};
const WCHAR* const kFamilyPrefix = DriverFamily::kFilePrefix;
const WCHAR* const kFamilySuffix = DriverFamily::kFileSuffix;
const WCHAR* const kProtocolClassPath =
    WTEXT(".;ztoproto.jar;ztosnmp.jar;ztoxml.jar;ztolog.jar;ztoui.jar com.zanto.protocol.ProtocolUtility");
const WCHAR* const kFixedDriverVersion = WTEXT("5.33.0.0N 2007.05.21");
const WCHAR* const kCoreFiles[4] = {WTEXT("unidrv4.dll"), WTEXT("unidrv.dll"), WTEXT("pscript4.dll"),
                                    WTEXT("pscript5.dll")};

// Version 0.3 with build.revision at least the one given.
bool atLeast(unsigned long long version, unsigned build, unsigned revision) {
    if ((version >> 32) != 3) return false;
    const unsigned long long low = version & 0xFFFFFFFFULL;
    return low >= ((unsigned long long)build << 16 | revision);
}

CXString lower(CXString text) {
    text.MakeLower();
    return text;
}

CXString afterLastBackslash(const CXString& path) { return ZantoUtilities::getFileNameFromFullPath(path); }

// The queue opened by name for one call; ExceptionPrinterFailure when it cannot be opened.
template <typename Result, typename Operation>
Result onQueue(const WCHAR* name, Operation operation) {
    Printer queue;
    queue.CreateHandle(name);
    return operation(queue.GetPrinterHandle(false));
}

std::vector<CXString> multiString(const BYTE* bytes, DWORD size) {
    std::vector<CXString> out;
    const WCHAR* text = reinterpret_cast<const WCHAR*>(bytes);
    const DWORD units = size / sizeof(WCHAR);
    DWORD start = 0;
    for (DWORD i = 0; i < units; ++i) {
        if (text[i] != 0) continue;
        if (i > start) out.push_back(CXString(text + start, int(i - start)));
        start = i + 1;
    }
    if (start < units) out.push_back(CXString(text + start, int(units - start)));
    return out;
}

CXString boundedString(const BYTE* bytes, DWORD size) {
    const WCHAR* text = reinterpret_cast<const WCHAR*>(bytes);
    int n = 0;
    while (DWORD(n) < size / sizeof(WCHAR) && text[n] != 0) ++n;
    return CXString(text, n);
}

}  // namespace

PrintDriver::PrintDriver() : m_capabilities(0), m_infoLevel(kNoLevel) {}
PrintDriver::~PrintDriver() = default;

BYTE* PrintDriver::GetDriverInfo(HANDLE printer, DWORD level) {
    if (printer == nullptr || printer == INVALID_HANDLE_VALUE)
        ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetDriverInfo", CXString());
    m_infoLevel = kNoLevel;
    m_info.clear();
    DWORD needed = 0;
    if (!GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed) && needed == 0)
        ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetDriverInfo", CXString());
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, level, buffer.data(), needed, &needed))
        ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetDriverInfo", CXString());
    m_info.swap(buffer);
    m_infoLevel = level;
    return m_info.data();
}

BYTE* PrintDriver::GetDriverInfo(const WCHAR* name, DWORD level) {
    return onQueue<BYTE*>(name, [&](HANDLE h) { return GetDriverInfo(h, level); });
}

BYTE* PrintDriver::GetDriverInfoPtr() { return m_info.empty() ? nullptr : m_info.data(); }
DWORD PrintDriver::GetDriverInfoSize() const { return DWORD(m_info.size()); }
DWORD PrintDriver::GetDriverInfoLevel() const { return m_infoLevel; }

CXString PrintDriver::GetDriverName(HANDLE printer) {
    try {
        return CXString(reinterpret_cast<DRIVER_INFO_1W*>(GetDriverInfo(printer, 1))->pName);
    } catch (const ExceptionPrintDriverFailure&) {
        return CXString();
    }
}

CXString PrintDriver::GetDriverName(const WCHAR* name) {
    return onQueue<CXString>(name, [&](HANDLE h) { return GetDriverName(h); });
}

CXString PrintDriver::GetDriverPathFromHandle(HANDLE printer) {
    const CXString path(reinterpret_cast<DRIVER_INFO_3W*>(GetDriverInfo(printer, 3))->pDriverPath);
    const int slash = path.ReverseFind(WCHAR('\\'));
    if (slash < 0) ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetDriverPathFromHandle", CXString());
    return path.Left(slash);
}

CXString PrintDriver::GetDriverPathFromName(const WCHAR* name) {
    return onQueue<CXString>(name, [&](HANDLE h) { return GetDriverPathFromHandle(h); });
}

CXString PrintDriver::GetZantoDriverDataFilePathFromHandle(HANDLE printer) {
    return GetDriverPathFromHandle(printer) + WTEXT("\\Zanto");
}

CXString PrintDriver::GetZantoDriverDataFilePathFromName(const WCHAR* name) {
    return GetDriverPathFromName(name) + WTEXT("\\Zanto");
}

std::vector<CXString> PrintDriver::GetDriverDependentFiles(HANDLE printer) {
    const auto* info = reinterpret_cast<DRIVER_INFO_3W*>(GetDriverInfo(printer, 3));
    std::vector<CXString> files;
    for (const WCHAR* p = info->pDependentFiles; p != nullptr && *p != 0; p += CXString(p).GetLength() + 1)
        files.push_back(lower(afterLastBackslash(CXString(p))));
    return files;
}

std::vector<CXString> PrintDriver::GetDriverDependentFiles(const WCHAR* name) {
    return onQueue<std::vector<CXString>>(name, [&](HANDLE h) { return GetDriverDependentFiles(h); });
}

CXString PrintDriver::GetProductUniqueIdUsedInTheDriverFilenames(HANDLE printer) {
    const CXString file = afterLastBackslash(CXString(reinterpret_cast<DRIVER_INFO_3W*>(GetDriverInfo(printer, 3))->pDataFile));
    return file.GetLength() > 8 ? file.Mid(1, file.GetLength() - 8) : CXString();
}

CXString PrintDriver::GetDriverFiles(HANDLE printer, FileType type, CXString id) {
    try {
        const CXString folder = GetDriverPathFromHandle(printer);
        const int t = int(type);
        auto inFolder = [&](const WCHAR* file) {
            return ZantoUtilities::formatString(WTEXT("%s\\%s"), static_cast<const WCHAR*>(folder), file);
        };
        // The first dependent file whose name holds one of the texts.
        auto firstDependent = [&](std::initializer_list<const WCHAR*> texts) {
            for (const CXString& file : GetDriverDependentFiles(printer))
                for (const WCHAR* text : texts)
                    if (file.Find(text) >= 0) return file;
            return CXString();
        };
        if (t == DataFile) return CXString(reinterpret_cast<DRIVER_INFO_3W*>(GetDriverInfo(printer, 3))->pDataFile);
        if ((t >= 1 && t <= 8) || (t >= 10 && t <= 23)) return inFolder(kFamilyFiles[t]);
        if (t == DeviceQueryFile) return firstDependent({kDeviceQueryFiles[0], kDeviceQueryFiles[1], kDeviceQueryFiles[2]});
        if (t == IniFile) return firstDependent({WTEXT(".ini")});
        if (t == ConfigurationFile) return firstDependent({WTEXT(".cfg")});
        if (t == HelpFile) return firstDependent({WTEXT(".chm")});
        if (t == BinaryDataFile) {
            CXString data = lower(CXString(reinterpret_cast<DRIVER_INFO_3W*>(GetDriverInfo(printer, 3))->pDataFile));
            data.Replace(WTEXT(".gpd"), WTEXT(".bud"));
            data.Replace(WTEXT(".ppd"), WTEXT(".bpd"));
            data.Replace(WTEXT(".p3p"), WTEXT(".bpd"));
            return data;
        }
        const CXString product = id.IsEmpty() ? GetProductUniqueIdUsedInTheDriverFilenames(printer) : id;
        const WCHAR* d = folder;
        if (t == ProductModuleFile)
            return ZantoUtilities::formatString(WTEXT("%s\\%s_%s.dll"), d, kFamilyPrefix, static_cast<const WCHAR*>(product));
        if (t >= ProductCabinetFile && t <= JarCabinetFile) {
            const WCHAR* part = t == ProductCabinetFile ? static_cast<const WCHAR*>(product)
                                : t == DtdCabinetFile   ? WTEXT("DTD")
                                                        : WTEXT("JAR");
            return ZantoUtilities::formatString(WTEXT("%s\\%s%s%s.cab"), d, kFamilyPrefix, part, kFamilySuffix);
        }
        if (t == ProtocolClassPath) return CXString(kProtocolClassPath);
        return CXString();
    } catch (const ExceptionPrinterFailure&) {
        ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetDriverFiles", CXString());
    }
}

CXString PrintDriver::GetDriverFiles(const WCHAR* name, FileType type, CXString id) {
    return onQueue<CXString>(name, [&](HANDLE h) { return GetDriverFiles(h, type, id); });
}

unsigned long long PrintDriver::GetBaseDriverTypeFromPath(CXString& path) {
    const CXString file = lower(path);
    unsigned long long type = 0;
    try {
        OperatingSystem os;
        unsigned long long version = 0;
        if (file.Find(WTEXT("unidrv.dll")) >= 0) {
            type = kUnidrv;
            if (os.GetFileVersion(path, version)) {
                if (atLeast(version, 1296, 4)) type |= kNewerUnidrv;
                if (atLeast(version, 5252, 0)) type |= kBuild5252Core;
            }
        } else if (file.Find(WTEXT("pscript5.dll")) >= 0) {
            type = kPScript5 | kPostScript;
            if (os.GetFileVersion(path, version) && atLeast(version, 5252, 0)) type |= kBuild5252Core;
        } else if (file.Find(WTEXT("unidrv4.dll")) >= 0) {
            type = kUnidrv4;
        } else if (file.Find(WTEXT("pscript4.dll")) >= 0) {
            type = kPScript4 | kPostScript;
        }
    } catch (const ExceptionOperatingSystemFailure&) {
        ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetBaseDriverTypeFromPath", CXString());
    }
    m_capabilities |= type;
    return type;
}

unsigned long long PrintDriver::GetBaseDriverTypeFromHandle(HANDLE printer) {
    if (m_capabilities & kBaseDriverMask) return m_capabilities & kBaseDriverMask;
    CXString path(reinterpret_cast<DRIVER_INFO_2W*>(GetDriverInfo(printer, 2))->pDriverPath);
    return GetBaseDriverTypeFromPath(path);
}

unsigned long long PrintDriver::GetBaseDriverTypeFromName(const WCHAR* name) {
    if (name == nullptr || *name == 0)
        ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetBaseDriverTypeFromName", CXString());
    try {
        return onQueue<unsigned long long>(name, [&](HANDLE h) { return GetBaseDriverTypeFromHandle(h); });
    } catch (const ExceptionPrinterFailure&) {
        ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetBaseDriverTypeFromName", CXString());
    }
}

unsigned long long PrintDriver::GetBaseDriverTypeFromInstance(HMODULE module, BaseDriverEnum core) {
    if (m_capabilities & kBaseDriverMask) return m_capabilities & kBaseDriverMask;
    try {
        if (int(core) < 0 || int(core) > 3) return 0;
        CXString path = ZantoUtilities::getModulePath(module) + kCoreFiles[core];
        return GetBaseDriverTypeFromPath(path);
    } catch (...) {
        return 0;
    }
}

unsigned long long PrintDriver::GetPDLTypeFromHandle(HANDLE printer) {
    if (m_capabilities & kPdlMask) return m_capabilities & kPdlMask;
    try {
        CXString text = GetDeviceFeatureValueString(printer, WTEXT("xPDL"));
        if (text.IsEmpty()) {
            const std::vector<CXString> languages =
                GetDeviceFeatureValueStringsEx(printer, kDirectoryServiceKey, WTEXT("printLanguage"));
            if (!languages.empty()) text = languages.front();
        }
        text.MakeLower();
        const struct {
            const WCHAR* name;
            unsigned long long bit;
        } kinds[] = {{WTEXT("postscript"), kPostScript}, {WTEXT("hpgl2"), kHpgl2}, {WTEXT("pclxl"), kPclXl},
                     {WTEXT("xraster"), kRaster}};
        for (const auto& kind : kinds) {
            if (text.Find(kind.name) < 0) continue;
            m_capabilities |= kind.bit;
            return kind.bit;
        }
    } catch (const ExceptionPrinterFailure&) {
    } catch (const ExceptionPrintDriverFailure&) {
    }
    return 0;
}

unsigned long long PrintDriver::GetPDLTypeFromName(const WCHAR* name) {
    try {
        return onQueue<unsigned long long>(name, [&](HANDLE h) { return GetPDLTypeFromHandle(h); });
    } catch (const ExceptionPrinterFailure&) {
        return 0;
    }
}

unsigned long long PrintDriver::GetColorModeFromHandle(HANDLE printer) {
    if (m_capabilities & kColourMask) return m_capabilities & kColourMask;
    try {
        const CXString text = lower(GetDeviceFeatureValueString(printer, WTEXT("xColor")));
        // A text naming neither is not kept: the next call asks again.
        const unsigned long long mode = text.Find(WTEXT("color")) >= 0        ? kColour
                                        : text.Find(WTEXT("monochrome")) >= 0 ? kMonochrome
                                                                               : 0;
        m_capabilities |= mode;
        return mode;
    } catch (const ExceptionPrintDriverFailure&) {
        return kMonochrome;
    }
}

unsigned long long PrintDriver::GetColorModeFromName(const WCHAR* name) {
    return onQueue<unsigned long long>(name, [&](HANDLE h) { return GetColorModeFromHandle(h); });
}

unsigned long long PrintDriver::FeatureMode(HANDLE printer, const WCHAR* value, unsigned long long mask,
                                            unsigned long long yes, unsigned long long no) {
    if (m_capabilities & mask) return m_capabilities & mask;
    unsigned long long mode = no;
    try {
        if (lower(GetDeviceFeatureValueString(printer, value)).Find(WTEXT("yes")) >= 0) mode = yes;
    } catch (const ZantoException&) {
        return no;
    }
    m_capabilities |= mode;
    return mode;
}

unsigned long long PrintDriver::GetInboxModeFromHandle(HANDLE printer) {
    return FeatureMode(printer, WTEXT("xInbox"), kInboxMask, kInbox, kNotInbox);
}

unsigned long long PrintDriver::GetInboxModeFromName(const WCHAR* name) {
    return onQueue<unsigned long long>(name, [&](HANDLE h) { return GetInboxModeFromHandle(h); });
}

unsigned long long PrintDriver::GetPrintProcessorInstalledFromHandle(HANDLE printer) {
    return FeatureMode(printer, WTEXT("xZantoPrintProc"), kProcessorMask, kProcessor, kNoProcessor);
}

unsigned long long PrintDriver::GetPrintProcessorInstalledFromName(const WCHAR* name) {
    return onQueue<unsigned long long>(name, [&](HANDLE h) { return GetPrintProcessorInstalledFromHandle(h); });
}

unsigned short PrintDriver::GetInstallationStateFromHandle(HANDLE printer) {
    try {
        Printer queue;
        CXString name;
        (void)queue.GetPrinterName(printer, name);
        const CXString key = ZantoUtilities::ConvertPrinterNameToRegistryKey(name);
        CXString text;
        if (queue.IsRemotePrinterConnection(printer))
            text = User().GetDataStringFromHklmRegistry(key, WTEXT("xInstallCompleted"), WTEXT("No"), true);
        else
            text = GetDeviceFeatureValueString(printer, WTEXT("xInstallCompleted"));
        if (text.IsEmpty()) return kInstallUndetermined;
        text.MakeLower();
        if (text.Find(WTEXT("yes")) >= 0) return kInstallCompleted;
        if (text.Find(WTEXT("no")) >= 0) return kInstallNotCompleted;
        return kInstallUndetermined;
    } catch (const ExceptionPrintDriverFailure&) {
        return kInstallUndetermined;
    }
}

DWORD PrintDriver::GetDriverLanguage(HANDLE printer) {
    if (m_capabilities & kLanguageKnown) return DWORD((m_capabilities >> 48) & 0xFFFF);
    try {
        const CXString file = GetDriverFiles(printer, LanguageResourceFile, CXString());
        const DWORD entry = OperatingSystem().GetFileLanguage(file);
        m_capabilities = (m_capabilities & ~(0xFFFFULL << 48)) | (unsigned long long)(entry & 0xFFFF) << 48 |
                         kLanguageKnown;
        return entry;
    } catch (const ExceptionOperatingSystemFailure&) {
        ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetDriverLanguage", CXString());
    }
}

DWORD PrintDriver::GetDriverLanguage(const WCHAR* name) {
    return onQueue<DWORD>(name, [&](HANDLE h) { return GetDriverLanguage(h); });
}

CXString PrintDriver::GetDriverLanguageString(HANDLE printer) {
    const LCID language = LCID(GetDriverLanguage(printer) & 0xFFFF);
    WCHAR name[128] = {0};
    if (GetLocaleInfoW(language, LOCALE_SENGLANGUAGE, name, 128) == 0) return CXString(WTEXT("Unknown"));
    return CXString(name);
}

CXString PrintDriver::GetDriverLanguageString(const WCHAR* name) {
    return onQueue<CXString>(name, [&](HANDLE h) { return GetDriverLanguageString(h); });
}

CXString PrintDriver::GetDisplayableDriverVersion(HANDLE printer) {
    if (!Printer::IsValidHandle(printer))
        ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetDisplayableDriverVersion", CXString());
    return OperatingSystem().GetDisplayableFileVersion(GetDriverFiles(printer, DriverVersionFile, CXString()));
}

CXString PrintDriver::GetDisplayableDriverVersion(const WCHAR* name) {
    return onQueue<CXString>(name, [&](HANDLE h) { return GetDisplayableDriverVersion(h); });
}

CXString PrintDriver::GetDisplayableDriverVersion() { return CXString(kFixedDriverVersion); }

unsigned long long PrintDriver::GetCapabilities(HANDLE printer) {
    if (m_capabilities == 0) {
        try {
            (void)GetBaseDriverTypeFromHandle(printer);
            (void)GetPDLTypeFromHandle(printer);
            (void)GetColorModeFromHandle(printer);
            (void)GetInboxModeFromHandle(printer);
            (void)GetDriverLanguage(printer);
        } catch (const ExceptionPrintDriverFailure&) {
            ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetCapabilities", CXString());
        }
    }
    return m_capabilities;
}

unsigned long long PrintDriver::GetCapabilities(const WCHAR* name) {
    return onQueue<unsigned long long>(name, [&](HANDLE h) { return GetCapabilities(h); });
}

DWORD PrintDriver::GetDeviceFeatureValueDWORDEx(HANDLE printer, const WCHAR* key, const WCHAR* value) {
    Printer queue;
    const BYTE* data = queue.GetPrinterDataExW(printer, key, value);
    if (data == nullptr || queue.GetPrinterDataType() != REG_DWORD || queue.GetPrinterDataSize() < sizeof(DWORD)) return 0;
    DWORD out = 0;
    memcpy(&out, data, sizeof out);
    return out;
}

DWORD PrintDriver::GetDeviceFeatureValueDWORDEx(const WCHAR* name, const WCHAR* key, const WCHAR* value) {
    return onQueue<DWORD>(name, [&](HANDLE h) { return GetDeviceFeatureValueDWORDEx(h, key, value); });
}

DWORD PrintDriver::GetDeviceFeatureValueDWORD(HANDLE printer, const WCHAR* value) {
    return GetDeviceFeatureValueDWORDEx(printer, Printer::kDriverDataKey, value);
}

DWORD PrintDriver::GetDeviceFeatureValueDWORD(const WCHAR* name, const WCHAR* value) {
    return GetDeviceFeatureValueDWORDEx(name, Printer::kDriverDataKey, value);
}

bool PrintDriver::GetDeviceFeatureValueBOOLEx(HANDLE printer, const WCHAR* key, const WCHAR* value) {
    return GetDeviceFeatureValueDWORDEx(printer, key, value) == 0;
}

bool PrintDriver::GetDeviceFeatureValueBOOLEx(const WCHAR* name, const WCHAR* key, const WCHAR* value) {
    return GetDeviceFeatureValueDWORDEx(name, key, value) == 0;
}

bool PrintDriver::GetDeviceFeatureValueBOOL(HANDLE printer, const WCHAR* value) {
    return GetDeviceFeatureValueDWORD(printer, value) == 0;
}

bool PrintDriver::GetDeviceFeatureValueBOOL(const WCHAR* name, const WCHAR* value) {
    return GetDeviceFeatureValueDWORD(name, value) == 0;
}

CXString PrintDriver::GetDeviceFeatureValueStringEx(HANDLE printer, const WCHAR* key, const WCHAR* value) {
    Printer queue;
    const BYTE* data = queue.GetPrinterDataExW(printer, key, value);
    if (data == nullptr || queue.GetPrinterDataType() != REG_SZ) return CXString();
    return boundedString(data, queue.GetPrinterDataSize());
}

CXString PrintDriver::GetDeviceFeatureValueStringEx(const WCHAR* key, const WCHAR* printerName, const WCHAR* value) {
    try {
        return onQueue<CXString>(printerName, [&](HANDLE h) { return GetDeviceFeatureValueStringEx(h, key, value); });
    } catch (const ExceptionPrinterFailure&) {
        ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::GetDeviceFeatureValueStringEx", CXString());
    }
}

CXString PrintDriver::GetDeviceFeatureValueString(HANDLE printer, const WCHAR* value) {
    return GetDeviceFeatureValueStringEx(printer, Printer::kDriverDataKey, value);
}

CXString PrintDriver::GetDeviceFeatureValueString(const WCHAR* printerName, const WCHAR* value) {
    try {
        return onQueue<CXString>(printerName, [&](HANDLE h) { return GetDeviceFeatureValueString(h, value); });
    } catch (const ExceptionPrinterFailure&) {
        return CXString();
    }
}

std::vector<CXString> PrintDriver::GetDeviceFeatureValueStringsEx(HANDLE printer, const WCHAR* key, const WCHAR* value) {
    Printer queue;
    const BYTE* data = queue.GetPrinterDataExW(printer, key, value);
    if (data == nullptr || queue.GetPrinterDataType() != REG_MULTI_SZ) return {};
    return multiString(data, queue.GetPrinterDataSize());
}

std::vector<CXString> PrintDriver::GetDeviceFeatureValueStringsEx(const WCHAR* name, const WCHAR* key,
                                                                  const WCHAR* value) {
    return onQueue<std::vector<CXString>>(name, [&](HANDLE h) { return GetDeviceFeatureValueStringsEx(h, key, value); });
}

std::vector<CXString> PrintDriver::GetDeviceFeatureValueStrings(HANDLE printer, const WCHAR* value) {
    return GetDeviceFeatureValueStringsEx(printer, Printer::kDriverDataKey, value);
}

std::vector<CXString> PrintDriver::GetDeviceFeatureValueStrings(const WCHAR* name, const WCHAR* value) {
    return GetDeviceFeatureValueStringsEx(name, Printer::kDriverDataKey, value);
}

void PrintDriver::BackupDriverStore(HANDLE) {
    ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::BackupDriverStore", CXString());
}
void PrintDriver::BackupDriverStore(const WCHAR*) {
    ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::BackupDriverStore", CXString());
}
void PrintDriver::RestoreDriverStore(HANDLE) {
    ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::RestoreDriverStore", CXString());
}
void PrintDriver::RestoreDriverStore(const WCHAR*) {
    ZANTO_THROW(ExceptionPrintDriverFailure, "PrintDriver::RestoreDriverStore", CXString());
}
