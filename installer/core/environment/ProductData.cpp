// ProductData: the product cabinet, the mapping files and the per-model mappings of a queue.
#include "ProductData.h"

#include <cstdlib>
#include <map>

#include "CabFileMpt.h"
#include "DriverFamily.h"
#include "OperatingSystem.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "RelativePath.h"
#include "SimpleFile.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

const WCHAR* const kMapPrefix = WTEXT("PDMap-");
const WCHAR* const kVersionFolder = WTEXT("V5.0");
const WCHAR* const kWhiteSpace = WTEXT(" \t\r\n\f\v");
const WCHAR* const kAllModels = WTEXT("ALL_MODELS");

// The mapping key of each kind, and whether GetPath (file) or GetInfo (value) answers it.
struct Kind {
    const WCHAR* key;
    bool file, value;
};
const Kind kKinds[] = {
    {WTEXT("AUTO"), true, false},           {WTEXT("CONTROLLERFAMILY"), false, true},
    {WTEXT("HLK"), true, false},            {nullptr, false, true},
    {WTEXT("PDL"), true, false},            {WTEXT("PMM"), true, false},
    {WTEXT("FAMPATH"), true, true},         {WTEXT("TRAYWD"), true, false},
    {WTEXT("ZCAP"), true, false},           {WTEXT("FAMILYNAME"), false, true},
    {WTEXT("COMPANYNAME"), false, true},    {WTEXT("PLATFORMVERSION"), false, true},
    {WTEXT("COLORCAPABLE"), false, true},   {WTEXT("RATEDSPEED"), false, true},
    {WTEXT("MARG"), true, false},
};
const int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));

// The printer-language escapes: name, byte, numeric (the decimal number after the name).
struct PdlEscape {
    const WCHAR* name;
    unsigned char byte;
    bool numeric;
};
const PdlEscape kEscapes[] = {
    {WTEXT("&lt;"), 60, false},      {WTEXT("&gt;"), 62, false},      {WTEXT("&amp;#"), 0, true},
    {WTEXT("&amp;"), 38, false},     {WTEXT("&quot;"), 34, false},    {WTEXT("&nbsp;"), 32, false},
    {WTEXT("&Ccedil;"), 199, false}, {WTEXT("&ccdil;"), 231, false},  {WTEXT("&Ntilde;"), 209, false},
    {WTEXT("&ntilde;"), 241, false}, {WTEXT("&THORN;"), 222, false},  {WTEXT("&thorn;"), 254, false},
    {WTEXT("&Yacute;"), 221, false}, {WTEXT("&yacute;"), 253, false}, {WTEXT("&yuml;"), 255, false},
    {WTEXT("&szlig;"), 223, false},  {WTEXT("&AElig;"), 198, false},  {WTEXT("&Aacute;"), 193, false},
    {WTEXT("&Acirc;"), 194, false},  {WTEXT("&Agrave;"), 192, false}, {WTEXT("&Aring;"), 197, false},
    {WTEXT("&Atilde;"), 195, false}, {WTEXT("&Auml;"), 196, false},   {WTEXT("&aelig;"), 230, false},
    {WTEXT("&aacute;"), 225, false}, {WTEXT("&acirc;"), 226, false},  {WTEXT("&agrave;"), 224, false},
    {WTEXT("&aring;"), 229, false},  {WTEXT("&atilde;"), 227, false}, {WTEXT("&auml;"), 228, false},
    {WTEXT("&ETH;"), 208, false},    {WTEXT("&Eacute;"), 201, false}, {WTEXT("&Ecirc;"), 202, false},
    {WTEXT("&Egrave;"), 200, false}, {WTEXT("&Euml;"), 203, false},   {WTEXT("&eth;"), 240, false},
    {WTEXT("&eacute;"), 233, false}, {WTEXT("&ecirc;"), 234, false},  {WTEXT("&egrave;"), 232, false},
    {WTEXT("&euml;"), 235, false},   {WTEXT("&Iacute;"), 205, false}, {WTEXT("&Icirc;"), 206, false},
    {WTEXT("&Igrave;"), 204, false}, {WTEXT("&Iuml;"), 207, false},   {WTEXT("&iacute;"), 237, false},
    {WTEXT("&icirc;"), 238, false},  {WTEXT("&igrave;"), 236, false}, {WTEXT("&iuml;"), 239, false},
    {WTEXT("&Oacute;"), 211, false}, {WTEXT("&Ocirc;"), 212, false},  {WTEXT("&Ograve;"), 210, false},
    {WTEXT("&Oslash;"), 216, false}, {WTEXT("&Otilde;"), 213, false}, {WTEXT("&Ouml;"), 214, false},
    {WTEXT("&oacute;"), 243, false}, {WTEXT("&ocirc;"), 244, false},  {WTEXT("&ograve;"), 242, false},
    {WTEXT("&oslash;"), 248, false}, {WTEXT("&otilde;"), 245, false}, {WTEXT("&ouml;"), 246, false},
    {WTEXT("&Uacute;"), 218, false}, {WTEXT("&Ucirc;"), 219, false},  {WTEXT("&Ugrave;"), 217, false},
    {WTEXT("&Uuml;"), 220, false},   {WTEXT("&uacute;"), 250, false}, {WTEXT("&ucirc;"), 251, false},
    {WTEXT("&ugrave;"), 249, false}, {WTEXT("&uuml;"), 252, false},   {WTEXT("&reg;"), 174, false},
    {WTEXT("&plusmn;"), 177, false}, {WTEXT("&micro;"), 181, false},  {WTEXT("&para;"), 182, false},
    {WTEXT("&middot;"), 183, false}, {WTEXT("&cent;"), 162, false},   {WTEXT("&pound;"), 163, false},
    {WTEXT("&yen;"), 165, false},    {WTEXT("&frac14;"), 188, false}, {WTEXT("&frac12;"), 189, false},
    {WTEXT("&frac34;"), 190, false}, {WTEXT("&sup1;"), 185, false},   {WTEXT("&sup2;"), 178, false},
    {WTEXT("&sup3;"), 179, false},   {WTEXT("&iquest;"), 191, false}, {WTEXT("&deg;"), 176, false},
    {WTEXT("&brvbar;"), 166, false}, {WTEXT("&sect;"), 167, false},   {WTEXT("&laquo;"), 171, false},
    {WTEXT("&raquo;"), 187, false},  {WTEXT("&nul;"), 0, false},      {WTEXT("&lf;"), 10, false},
    {WTEXT("&cr;"), 13, false},      {WTEXT("&esc;"), 27, false},
};
static_assert(sizeof(kEscapes) / sizeof(kEscapes[0]) == 92, "the escape table has 92 entries");

bool same(const CXString& a, const WCHAR* b) { return a.Compare(b) == 0; }

CXString trimmed(CXString text) {
    text.TrimLeft(kWhiteSpace);
    text.TrimRight(kWhiteSpace);
    return text;
}

// Text in the system's ANSI code page.
CXString fromAnsi(const ByteBuffer& bytes) {
    if (bytes.empty()) return CXString();
    const int units = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()),
                                          nullptr, 0);
    if (units <= 0) return CXString();
    CXString text;
    WCHAR* out = text.GetBuffer(units);
    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), out, units);
    text.ReleaseBuffer(units);
    return text;
}

// The text between the first open tag at or after from and its close tag; false without them.
bool between(const CXString& text, const WCHAR* open, const WCHAR* close, int from, CXString& inner, int& after) {
    const int start = text.Find(open, from);
    if (start < 0) return false;
    const int begin = start + int(wcslen(open));
    const int end = text.Find(close, begin);
    if (end < 0) return false;
    inner = text.Mid(begin, end - begin);
    after = end + int(wcslen(close));
    return true;
}

// The words of a text separated by blanks.
std::vector<CXString> words(const CXString& text) {
    std::vector<CXString> out;
    int start = 0;
    while (start <= text.GetLength()) {
        int end = text.Find(WCHAR(' '), start);
        if (end < 0) end = text.GetLength();
        if (end > start) out.push_back(text.Mid(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

ProductData::ProductData() : m_lock(CXString(WTEXT("ProductDataResource"))) {}

ProductData::ProductData(HANDLE printer, CXString model, _ModelType type)
    : m_printer(printer), m_modelName(model), m_modelType(type), m_lock(CXString(WTEXT("ProductDataResource"))) {
    (void)Initialize(printer, model, type);
}

ProductData& ProductData::operator=(const ProductData& other) {
    if (this == &other) return *this;
    m_printer = other.m_printer;
    m_modelName = other.m_modelName;
    m_familyPath = other.m_familyPath;
    m_productFolderName = other.m_productFolderName;
    m_modelType = other.m_modelType;
    m_initialized = other.m_initialized;
    m_programFilesLocation = other.m_programFilesLocation;
    m_modelResolved = other.m_modelResolved;
    return *this;
}

ProductData::~ProductData() = default;

bool ProductData::Initialize(HANDLE printer, CXString model, _ModelType type) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ProductData::Initialize")), __LINE__);
    m_initialized = true;
    m_modelName.Empty();
    m_familyPath.Empty();
    m_modelResolved = false;
    m_printer = printer;
    m_modelType = type;
    Printer queue(printer);
    const CXString product = queue.GetPrinterProductUniqueIdFromIniFile();
    m_productFolderName = CXString(DriverFamily::kFilePrefix) + product + DriverFamily::kFileSuffix;
    try {
        switch (type) {
            case kFamilyPathGiven: m_familyPath = model; break;
            case kModelNameGiven: {
                m_modelName = model;
                CXString family;
                if (GetInfo(kFamilyPath, family)) {
                    m_familyPath = family;
                } else {
                    m_modelName = queue.GetPrinterModelIdFromIniFile();
                    m_familyPath = product;
                }
                break;
            }
            case kModelOfTheProduct:
                m_modelName = model;
                m_familyPath = product;
                m_modelResolved = true;
                break;
            case kModelOfTheDriver:
                m_modelName = queue.GetPrinterModelIdFromIniFile();
                m_familyPath = product;
                m_modelResolved = true;
                break;
            case kMappedModelRequired: {
                m_modelName = model;
                CXString family;
                if (!GetInfo(kFamilyPath, family)) return false;
                m_familyPath = family;
                break;
            }
            default: break;
        }
    } catch (const ExceptionPrinterFailure&) {
        return false;
    }
    return true;
}

bool ProductData::IsInitialized() const { return m_initialized; }
CXString ProductData::GetModelName() const { return m_modelName; }

CXString ProductData::productDataFolderWithoutVersion() {
    const CXString data = PrintDriver().GetZantoDriverDataFilePathFromHandle(m_printer);
    return ZantoUtilities::formatString(WTEXT("%s\\Product Data\\%s"), static_cast<const WCHAR*>(data),
                                        static_cast<const WCHAR*>(m_productFolderName));
}

CXString ProductData::productDataFolderWithVersion() {
    return productDataFolderWithoutVersion() + WTEXT("\\") + kVersionFolder;
}

CXString ProductData::GetPrinterModelProductDataFolder() {
    return productDataFolderWithVersion() + WTEXT("\\") + m_familyPath;
}

bool ProductData::UnpackProductCabFile(int context, bool) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ProductData::UnpackProductCabFile")), __LINE__);
    m_programFilesLocation = true;
    try {
        CXString cabinet = PrintDriver().GetDriverFiles(m_printer, PrintDriver::ProductCabinetFile, CXString());
        CXString folder = productDataFolderWithoutVersion();
        CCabFileMpt cab;
        int result = 0;
        (void)cab.ExtractCabFile(cabinet, folder, result, CAB_OVERWRITE_ALWAYS);
        CXString modelFolder = GetPrinterModelProductDataFolder();
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW(modelFolder + WTEXT("\\*.cab"), &found);
        if (find != INVALID_HANDLE_VALUE) {
            std::vector<CXString> inner;
            do {
                if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
                    inner.push_back(modelFolder + WTEXT("\\") + found.cFileName);
            } while (FindNextFileW(find, &found));
            FindClose(find);
            for (CXString& file : inner) {
                (void)cab.ExtractCabFile(file, modelFolder, result, CAB_OVERWRITE_ALWAYS);
                (void)DeleteFileW(file);
            }
        }
        if (context == 3 || context == 10500 || context == 10503) updateRegistryMappings(productDataFolderWithVersion());
    } catch (const ZantoException&) {
        // Without the driver's facts there is nothing to unpack.
    }
    return true;
}

bool ProductData::UnpackDtdCabFile(int, bool) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ProductData::UnpackDtdCabFile")), __LINE__);
    unpackDriverCabinet(PrintDriver::DtdCabinetFile, true);
    return true;
}

bool ProductData::UnpackJarCabFile(int, bool) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ProductData::UnpackJarCabFile")), __LINE__);
    unpackDriverCabinet(PrintDriver::JarCabinetFile, false);
    return true;
}

void ProductData::unpackDriverCabinet(int fileType, bool intoDtdFolder) {
    try {
        PrintDriver driver;
        CXString cabinet = driver.GetDriverFiles(m_printer, PrintDriver::FileType(fileType), CXString());
        if (!SimpleFile::DoesFileExist(cabinet)) return;
        CXString folder = intoDtdFolder ? driver.GetZantoDriverDataFilePathFromHandle(m_printer) + WTEXT("\\DTDs")
                                        : driver.GetDriverPathFromHandle(m_printer);
        int result = 0;
        (void)CCabFileMpt().ExtractCabFile(cabinet, folder, result, CAB_OVERWRITE_ALWAYS);
    } catch (const ZantoException&) {
        // A driver without its facts has no such cabinet.
    }
}

void ProductData::EnumerateInstalledDriverModels(std::vector<CXString>& models) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ProductData::EnumerateInstalledDriverModels")), __LINE__);
    std::vector<CXString> names;
    try {
        Printer(m_printer).EnumPrinterDataExW(m_printer, CXString(Printer::kDriverDataKey), names);
    } catch (const ZantoException&) {
        return;
    }
    const int prefix = int(wcslen(kMapPrefix));
    for (const CXString& name : names)
        if (name.GetLength() > prefix && same(name.Left(prefix), kMapPrefix)) models.push_back(name.Mid(prefix));
}

CXString ProductData::mappingFromRegistry(const WCHAR* key) {
    if (!m_modelResolved) {
        std::vector<CXString> installed;
        EnumerateInstalledDriverModels(installed);
        const std::vector<CXString> ours = words(m_modelName);
        for (const CXString& candidate : installed) {
            bool all = true;
            for (const CXString& word : words(candidate)) {
                bool present = false;
                for (const CXString& w : ours) present = present || same(w, word);
                all = all && present;
            }
            if (all) {
                m_modelName = candidate;
                m_modelResolved = true;
                break;
            }
        }
    }
    CXString settings;
    try {
        settings = Printer(m_printer).GetPrinterDataString(Printer::kDriverDataKey, CXString(kMapPrefix) + m_modelName);
    } catch (const ZantoException&) {
        return CXString();
    }
    const int at = settings.Find(key);
    if (at < 0) return CXString();
    const int equals = settings.Find(WCHAR('='), at);
    if (equals < 0) return CXString();
    const int end = settings.Find(WCHAR(';'), equals + 1);
    return end < 0 ? settings.Mid(equals + 1) : settings.Mid(equals + 1, end - equals - 1);
}

bool ProductData::mapFilePathFromRegistry(const WCHAR* key, CXString& path) {
    const CXString mapping = mappingFromRegistry(key);
    // A data file lives below the product-data folder: a mapping that would lead elsewhere names none.
    if (mapping.IsEmpty() || !StaysInsideFolder(mapping)) return false;
    try {
        path = productDataFolderWithVersion() + WTEXT("\\") + mapping;
    } catch (const ZantoException&) {
        return false;
    }
    return true;
}

bool ProductData::GetPath(InfoType type, CXString& path) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ProductData::GetPath")), __LINE__);
    if (int(type) < 0 || int(type) >= kKindCount || !kKinds[type].file) return false;
    m_lastKey = kKinds[type].key;
    return mapFilePathFromRegistry(kKinds[type].key, path);
}

bool ProductData::GetInfo(InfoType type, CXString& value) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ProductData::GetInfo")), __LINE__);
    if (type == kModel) {
        value = m_modelName;
        return true;
    }
    if (int(type) < 0 || int(type) >= kKindCount || !kKinds[type].value) return false;
    m_lastKey = kKinds[type].key;
    value = mappingFromRegistry(kKinds[type].key);
    // The family path names a folder below the product data.
    if (type == kFamilyPath && !value.IsEmpty() && !StaysInsideFolder(value)) value.Empty();
    return !value.IsEmpty();
}

bool ProductData::LoadFile(InfoType type, ByteBuffer& bytes) {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ProductData::LoadFile")), __LINE__);
    bool unpacked = false;
    for (;;) {
        CXString path;
        if (!GetPath(type, path)) return false;
        for (int look = 0; look < 2; ++look) {
            if (look == 1) {
                m_programFilesLocation = !m_programFilesLocation;
                if (!GetPath(type, path)) return false;
            }
            if (SimpleFile::DoesFileExist(path)) {
                try {
                    SimpleFile(path).ReadTheFile(bytes);
                    return true;
                } catch (const ZantoException&) {
                    return false;
                }
            }
        }
        if (unpacked) return false;
        unpacked = true;
        (void)UnpackProductCabFile(DriverLoadedContext().IsSpoolerContext() ? 10503 : 10502, false);
    }
}

DataModelIds::tagValueEnum ProductData::GetControllerFamily() {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ProductData::GetControllerFamily")), __LINE__);
    CXString value;
    LONG id = DataModelIds::kNoValue;
    if (GetInfo(kControllerFamily, value)) {
        if (same(value, WTEXT("M"))) id = kControllerM;
        else if (same(value, WTEXT("E"))) id = kControllerE;
        else if (same(value, WTEXT("D"))) id = kControllerD;
        else if (same(value, WTEXT("G"))) id = kControllerG;
    }
    return static_cast<DataModelIds::tagValueEnum>(id);
}

DataModelIds::tagValueEnum ProductData::GetCompanyName() {
    OwnedCriticalResource held(m_lock, CXString(WTEXT("ProductData::GetCompanyName")), __LINE__);
    CXString value;
    if (!GetInfo(kCompanyName, value)) return DataModelIds::kNoValue;
    return static_cast<DataModelIds::tagValueEnum>(same(value, WTEXT("TZ")) ? kCompanyOwn : kCompanyOther);
}

double ProductData::GetPlatformVersion() {
    CXString value;
    if (!GetInfo(kPlatformVersion, value)) return 0.0;
    char narrow[20] = {};
    for (int i = 0; i < value.GetLength() && i < 19; ++i) narrow[i] = value[i] < 0x80 ? char(value[i]) : '?';
    return std::atof(narrow);
}

int ProductData::GetRatedSpeed() {
    CXString value;
    return GetInfo(kRatedSpeed, value) ? _wtoi(value) : 0;
}

void ProductData::UpdateRegistryWithProductDataValues() {
    CXString value;
    if (!GetInfo(kColorCapable, value)) return;
    try {
        (void)Printer(m_printer).SetPrinterDataString(m_printer, WTEXT("xColor"), value);
    } catch (const ZantoException&) {
    }
}

void ProductData::updateRegistryMappings(const CXString& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(folder + WTEXT("\\*.*"), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<CXString> folders, files;
    do {
        const CXString name(found.cFileName);
        // The walk stays in the product data: "." and "..", and links to elsewhere, are passed over.
        if (same(name, WTEXT(".")) || same(name, WTEXT("..")) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folders.push_back(folder + WTEXT("\\") + name);
        else if (name.Find(WTEXT(".map")) >= 0)
            files.push_back(folder + WTEXT("\\") + name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    for (const CXString& file : files) parseMapFile(file);
    for (const CXString& sub : folders) updateRegistryMappings(sub);
}

void ProductData::parseMapFile(const CXString& path) {
    ByteBuffer bytes;
    try {
        SimpleFile(path).ReadTheFile(bytes);
    } catch (const ZantoException&) {
        return;
    }
    const CXString text = fromAnsi(bytes);
    std::map<WString, CXString> settingsOf;
    std::vector<CXString> models;
    CXString settings;
    bool inSettings = false;
    auto closeGroup = [&]() {
        const bool forAll = !models.empty() && same(models.back(), kAllModels);
        for (const CXString& model : models) {
            if (same(model, kAllModels)) {
                for (auto& entry : settingsOf) entry.second += settings;
                continue;
            }
            const WString name(static_cast<const WCHAR*>(model), size_t(model.GetLength()));
            auto it = settingsOf.find(name);
            if (it == settingsOf.end())
                settingsOf[name] = forAll ? CXString() : settings;
            else if (!forAll)
                it->second += settings;
        }
        models.clear();
        settings.Empty();
        inSettings = false;
    };
    int start = 0;
    while (start < text.GetLength()) {
        int end = text.Find(WCHAR('\n'), start);
        if (end < 0) end = text.GetLength();
        CXString line = text.Mid(start, end - start);
        start = end + 1;
        line.TrimRight(kWhiteSpace);
        if (line.IsEmpty() || same(line.Left(8), WTEXT("comment;"))) continue;
        const int colon = line.Find(WCHAR(':'));
        const CXString key = trimmed(colon < 0 ? line : line.Left(colon));
        const CXString value = colon < 0 ? CXString() : trimmed(line.Mid(colon + 1));
        if (key.IsEmpty() || value.IsEmpty()) break;
        if (same(key, WTEXT("Model"))) {
            if (inSettings) closeGroup();
            models.push_back(value);
        } else {
            inSettings = true;
            settings += key + WTEXT("=") + value + WTEXT(";");
        }
    }
    closeGroup();
    Printer queue(m_printer);
    for (const auto& entry : settingsOf) {
        const CXString name = CXString(kMapPrefix) + CXString(entry.first.c_str(), int(entry.first.size()));
        const CXString& value = entry.second;
        try {
            (void)queue.SetPrinterDataW(m_printer, name, REG_SZ, static_cast<const WCHAR*>(value),
                                        DWORD((value.GetLength() + 1) * sizeof(WCHAR)));
        } catch (const ZantoException&) {
        }
    }
}

ProductData::PdlType ProductData::pdlType(const CXString& name) {
    CXString upper = name;
    upper.MakeUpper();
    if (same(upper, WTEXT("PCL")) || same(upper, WTEXT("PJL"))) return kPcl;
    if (same(upper, WTEXT("PCL5"))) return kPcl5;
    if (same(upper, WTEXT("PCL6"))) return kPcl6;
    if (same(upper, WTEXT("PS"))) return kPs;
    return kOtherPdl;
}

void ProductData::fillInstructions(const CXString& text) {
    int at = 0;
    CXString feature;
    while (between(text, WTEXT("<FeatureSet>"), WTEXT("</FeatureSet>"), at, feature, at)) {
        CXString featureName;
        int inFeature = 0;
        if (!between(feature, WTEXT("<Description>"), WTEXT("</Description>"), 0, featureName, inFeature)) continue;
        CXString item;
        while (between(feature, WTEXT("<FeatureItem>"), WTEXT("</FeatureItem>"), inFeature, item, inFeature)) {
            CXString settingName;
            int inItem = 0;
            if (!between(item, WTEXT("<Description>"), WTEXT("</Description>"), 0, settingName, inItem)) continue;
            CXString language, instruction;
            int afterLanguage = 0, afterInstruction = 0;
            while (between(item, WTEXT("<PDL>"), WTEXT("</PDL>"), inItem, language, afterLanguage) &&
                   between(item, WTEXT("<Instruction>"), WTEXT("</Instruction>"), afterLanguage, instruction,
                           afterInstruction)) {
                instruction.Remove(WCHAR('"'));
                instruction = trimmed(instruction);
                const PdlType type = pdlType(trimmed(language));
                if (type != kPcl5 && type != kPcl6) instruction += WTEXT("\r\n");
                m_instructions.push_back({featureName, settingName, type, instruction});
                const int setEnd = item.Find(WTEXT("</PDLSet>"), afterInstruction);
                if (setEnd < 0) break;
                inItem = setEnd + 9;
            }
        }
    }
}

bool ProductData::GetPDLCommand(CXString feature, CXString setting, PdlType type, ByteBuffer& out) {
    if (m_instructions.empty()) {
        ByteBuffer file;
        if (LoadFile(kPdl, file)) fillInstructions(fromAnsi(file));
    }
    return FindPDLInstruction(feature, setting, type, out);
}

bool ProductData::FindPDLInstruction(CXString feature, CXString setting, PdlType type, ByteBuffer& out) {
    bool found = false;
    for (const Instruction& record : m_instructions) {
        if (!same(record.feature, feature) || !same(record.setting, setting) || record.type != type) continue;
        out.clear();
        (void)convertAmpCommands(record.text, out);
        found = true;
    }
    return found;
}

bool ProductData::convertAmpCommands(const CXString& text, ByteBuffer& out) {
    if (text.IsEmpty()) return false;
    const WCHAR* p = text;
    const int length = text.GetLength();
    int i = 0;
    while (i < length) {
        if (p[i] != '&') {
            out.push_back(static_cast<unsigned char>(p[i] & 0xFF));
            ++i;
            continue;
        }
        const PdlEscape* taken = nullptr;
        for (const PdlEscape& e : kEscapes) {
            const int n = int(wcslen(e.name));
            if (i + n <= length && wcsncmp(p + i, e.name, size_t(n)) == 0) {
                taken = &e;
                i += n;
                break;
            }
        }
        if (taken == nullptr) {
            out.push_back('&');
            ++i;
        } else if (!taken->numeric) {
            out.push_back(taken->byte);
        } else {
            unsigned long long number = 0;
            while (i < length && p[i] >= '0' && p[i] <= '9') number = number * 10 + unsigned(p[i++] - '0');
            do {
                out.push_back(static_cast<unsigned char>(number & 0xFF));
                number >>= 8;
            } while (number != 0);
        }
    }
    return true;
}
