// OupmFunction: the M714e's answers to the plug-ins' numbered questions. One model record, its
// device-option record (read through the device-configuration library the caller names) and
// its field limits and tray pictures.
#include <windows.h>

#include <cstring>
#include <string>

#include "devconfig.h"
#include "device_model.h"
#include "ps_model.h"

namespace {

struct KeywordEntry {
    const char* text;
    WORD value;
};
struct StringPair {
    DWORD number;
    const char* first;
    const char* second;
};
struct OptionEntry {
    DWORD number;
    const char* text;
    DWORD value;
};

struct OupmModelInfo {
    const char* name;
    WORD printerType;
    WORD jclType;
    WORD archivonType;
    WORD securePrintType;
    DWORD capability;
    const KeywordEntry* keywords;
    const KeywordEntry* keywords2;
    const StringPair* pairs;
    const OptionEntry* options;
    const FieldLimitRow* uiLimits;
    const FieldLimitRow* jclLimits;
};

constexpr FieldLimitRow row(SHORT id, DWORD flags, WORD minimum, WORD maximum) {
    return FieldLimitRow{id, 0, flags, {}, minimum, maximum, {}};
}

const FieldLimitRow kUiLimits[] = {row(11104, 0xC0013, 1, 8), row(11106, 0x80001, 1, 12), row(11110, 0x13, 0, 12),
                                   row(10206, 0xC0013, 1, 32), row(10208, 0x3, 4, 12), row(0, 0, 0, 0)};
const FieldLimitRow kJclLimits[] = {row(8, 0x13, 0, 12), row(7, 0x20000, 0, 32), row(1, 0xC0000, 1, 32),
                                    row(2, 0, 1, 32), row(0, 0, 0, 0)};
const OptionEntry kOptions[] = {{1, "CVHardDisk", 0}, {0, nullptr, 0}};

const OupmModelInfo kModels[] = {
    {"M714e", 9020, 3, 0, 4, 0x02293E7C, nullptr, nullptr, nullptr, kOptions, kUiLimits, kJclLimits},
    {nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

const DWORD kSupportedIds[] = {0, 1, 102, 103, 105, 400, 450, 1003, 605, 1002, 1001, 1004, 1005, 1006, 1007, DWORD(-1)};

typedef LONG (*DeviceOptionsFn)(void* device, OupmDeviceAnswer* answer);
LONG getDeviceOptions(void* device, OupmDeviceAnswer* answer);

struct OupmAdcInfo {
    WORD printerType;
    WORD optionCount;
    const char* libraryName;
    const char* objectId;
    const char* thirdText;
    DeviceOptionsFn reader;
};

const std::string& deviceObjectId() {
    // The device answers its model's identifier, which the selection takes as the prefix of
    // the device's own: another one selects nothing.
    static const std::string id = m714e::model::kSupportedModelOid;
    return id;
}

const OupmAdcInfo* adcInfo(WORD printerType) {
    static const OupmAdcInfo info{9020, 4, "devoptions.dll", deviceObjectId().c_str(), "", getDeviceOptions};
    return printerType == info.printerType ? &info : nullptr;
}

const OupmModelInfo& modelOf(WORD printerType) {
    const OupmModelInfo* m = kModels;
    while (m->name && m->printerType != printerType) ++m;
    return *m;
}

const char kTrayKeywords[] = "TZPaperTrayConfiguration\0";
struct TrayPicture {
    const char* options;  // the options of the tray keywords, double-NUL-terminated
    DWORD bitmap;
};
const TrayPicture kTrayPictures[] = {{"None\0", 11002}, {"1TrayModule\0", 11003}};

// The device-configuration library the first 1003 named; later questions must name it again.
char g_libraryPath[MAX_PATH] = {};

// One typed read through the device-configuration library, loaded for the call and freed again:
// 0 on success, 1 when the library or its export cannot be had.
template <class T>
LONG readAttribute(const char* exportName, void* device, const char* attribute, T* out) {
    // The library's own export types: a handle of its devices, the attribute, its index, the out.
    typedef LONG (*ReadFn)(TZZADC_HANDLE, const char*, WORD, T*);
    HMODULE library = LoadLibraryExA(g_libraryPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) return 1;
    auto read = reinterpret_cast<ReadFn>(reinterpret_cast<void*>(GetProcAddress(library, exportName)));
    const LONG rc = read ? read(static_cast<TZZADC_HANDLE>(device), attribute, 0, out) : 1;
    FreeLibrary(library);
    return rc;
}

void addPair(OupmDeviceAnswer* answer, const char* keyword, const char* option) {
    answer->pairs[answer->count].keyword = keyword;
    answer->pairs[answer->count].option = option;
    ++answer->count;
}

LONG getDeviceOptions(void* device, OupmDeviceAnswer* answer) {
    answer->count = 0;
    char address[256] = {};
    if (readAttribute("TZZADC_GetValueString", device, "_TZZADC_NetworkAddress", address) != 0) return FALSE;
    std::strncpy(answer->networkAddress, address, sizeof answer->networkAddress - 1);
    answer->networkAddress[sizeof answer->networkAddress - 1] = 0;
    SHORT flag = 0;
    addPair(answer, "CVDuplexOption",
            readAttribute("TZZADC_GetValueBoolean", device, "DuplexModule", &flag) == 0 && flag ? "True" : "False");
    LONG trays = 0;
    addPair(answer, "CVPaperTrayConfiguration",
            readAttribute("TZZADC_GetValueInteger", device, "NumberOfInputTray", &trays) == 0 && trays == 3 ? "1TrayModule"
                                                                                                          : "None");
    flag = 0;
    addPair(answer, "CVHardDisk",
            readAttribute("TZZADC_GetValueBoolean", device, "RamDisk", &flag) == 0 && flag ? "True" : "False");
    LONG memory = 0;
    if (readAttribute("TZZADC_GetValueInteger", device, "MemorySizeInMByte", &memory) == 0) {
        // Above the largest size the device's memory is offered as the smallest.
        const char* size = memory <= 256 ? "256Meg" : memory <= 512 ? "512Meg" : memory <= 768 ? "768Meg"
                           : memory <= 1280 ? "1280Meg" : "256Meg";
        addPair(answer, "InstalledMemory", size);
    }
    return answer->count > 0;
}

void queryDeviceOptions(const OupmDeviceQuery* query, OupmDeviceAnswer* answer, WORD printerType) {
    if (!query || !answer) return;
    answer->count = 0;
    if (query->size != sizeof(OupmDeviceQuery) || !query->libraryPath) return;
    if (!g_libraryPath[0]) {
        std::strncpy(g_libraryPath, query->libraryPath, MAX_PATH - 1);
    } else if (std::strncmp(g_libraryPath, query->libraryPath, MAX_PATH - 1) != 0) {
        return;
    }
    const OupmAdcInfo* info = adcInfo(printerType);
    if (!info || !answer->pairs) return;
    (void)info->reader(query->device, answer);
    char community[256] = {};
    if (readAttribute("TZZADC_GetValueString", query->device, "_TZZADC_CommunityName", community) == 0) {
        std::strncpy(answer->communityName, community, sizeof answer->communityName - 1);
        answer->communityName[sizeof answer->communityName - 1] = 0;
    } else {
        answer->communityName[0] = 0;
    }
}

// The first text of a double-NUL-terminated list that follows `key` in a key, value list.
const char* optionOf(const char* pairs, const char* key) {
    for (const char* p = pairs; *p;) {
        const char* value = p + std::strlen(p) + 1;
        if (std::strcmp(p, key) == 0) return value;
        if (!*value) break;
        p = value + std::strlen(value) + 1;
    }
    return nullptr;
}

DWORD trayBitmap(const char* pairs) {
    if (!pairs) return 0;
    char options[512] = {};
    size_t used = 0;
    for (const char* k = kTrayKeywords; *k; k += std::strlen(k) + 1) {
        const char* option = optionOf(pairs, k);
        if (!option) return 0;
        const size_t n = std::strlen(option) + 1;
        if (used + n + 1 > sizeof options) return 0;
        std::memcpy(options + used, option, n);
        used += n;
    }
    for (const TrayPicture& picture : kTrayPictures) {
        size_t length = 0;
        while (picture.options[length]) length += std::strlen(picture.options + length) + 1;
        if (length == used && std::memcmp(picture.options, options, used) == 0) return picture.bitmap;
    }
    return 0;
}

WORD keywordValue(const KeywordEntry* list, const char* text) {
    for (; list && list->text; ++list)
        if (std::strcmp(list->text, text) == 0) return list->value;
    return 0;
}

void putWord(ULONG_PTR q, WORD v) {
    if (q) std::memcpy(reinterpret_cast<void*>(q), &v, 2);
}
void putDword(ULONG_PTR q, DWORD v) {
    if (q) std::memcpy(reinterpret_cast<void*>(q), &v, 4);
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI OupmFunction(DWORD id, DWORD printerTypeArg, ULONG_PTR p, ULONG_PTR q) {
    const WORD printerType = WORD(printerTypeArg);
    if (id == OUPF_FUNCID_GETTRAYCONFIGKEYWORDS) {
        if (p && q && *reinterpret_cast<const DWORD*>(p) >= sizeof kTrayKeywords)
            std::memcpy(reinterpret_cast<void*>(q), kTrayKeywords, sizeof kTrayKeywords);
        return 0;
    }
    if (id == OUPF_FUNCID_GETTRAYCONFIGBITMAP) {
        putDword(q, trayBitmap(reinterpret_cast<const char*>(p)));
        return 0;
    }
    const OupmModelInfo& model = modelOf(printerType);
    switch (id) {
    case OUPF_FUNCID_ISSUPPORTED: {
        DWORD supported = 0;
        if (DWORD(p) == TZPS_PSEXTRAS_GETPRINTERTYPE) supported = 1;
        else if (model.name)
            for (const DWORD* s = kSupportedIds; *s != DWORD(-1); ++s)
                if (*s == DWORD(p)) supported = 1;
        putDword(q, supported);
        break;
    }
    case TZPS_PSEXTRAS_GETPRINTERTYPE: {
        WORD type = 0;
        if (p)
            for (const OupmModelInfo* m = kModels; m->name; ++m)
                if (std::strcmp(m->name, reinterpret_cast<const char*>(p)) == 0) type = m->printerType;
        putWord(q, type);
        break;
    }
    case OUPF_FUNCID_GETSTRINGPAIR1:
    case OUPF_FUNCID_GETSTRINGPAIR2: {
        const DWORD number = id == OUPF_FUNCID_GETSTRINGPAIR1 ? 1 : 2;
        const char* text = "";
        for (const StringPair* s = model.pairs; s && s->number; ++s)
            if (s->number == number) text = s->first;
        if (q) std::strcpy(reinterpret_cast<char*>(q), text);
        break;
    }
    case OUPF_FUNCID_COMPARESTRINGPAIR1:
    case OUPF_FUNCID_COMPARESTRINGPAIR2: {
        const DWORD number = id == OUPF_FUNCID_COMPARESTRINGPAIR1 ? 1 : 2;
        DWORD answer = 0;
        for (const StringPair* s = model.pairs; s && s->number; ++s)
            if (s->number == number && p) {
                const bool equal = std::strcmp(s->second, reinterpret_cast<const char*>(p)) == 0;
                answer = number == 1 ? !equal : equal;
            }
        putDword(q, answer);
        break;
    }
    case OUPF_FUNCID_GETKEYWORDID:
    case OUPF_FUNCID_GETKEYWORDID2: {
        const char* const* texts = reinterpret_cast<const char* const*>(p);
        const char* keyword = id == OUPF_FUNCID_GETKEYWORDID ? reinterpret_cast<const char*>(p) : (texts ? texts[0] : nullptr);
        WORD value = 0;
        if (keyword && std::strcmp(keyword, "*UseFormTrayTable") != 0)
            value = model.keywords ? keywordValue(model.keywords, keyword) : 11;
        if (id == OUPF_FUNCID_GETKEYWORDID2 && value == 8 && texts && texts[1]) value = keywordValue(model.keywords2, texts[1]);
        putWord(q, value);
        break;
    }
    case OUPF_FUNCID_GETSUPPORTTYPE_JCL:
        putWord(q, model.jclType);
        break;
    case OUPF_FUNCID_GETSUPPORTTYPE_ARCHIVON:
        putWord(q, model.archivonType);
        break;
    case OUPF_FUNCID_GETSUPPORTTYPE_SECUREPRINT:
        putWord(q, model.securePrintType);
        break;
    case OUPF_FUNCID_GETOPTIONSTRING: {
        const char* text = "";
        for (const OptionEntry* o = model.options; o && o->number; ++o)
            if (o->number == 1) text = o->text;
        if (q) std::strcpy(reinterpret_cast<char*>(q), text);
        break;
    }
    case OUPF_FUNCID_GETOPTIONFLAG: {
        DWORD value = 0;
        for (const OptionEntry* o = model.options; o && o->number; ++o)
            if (o->number == 1) value = o->value;
        putDword(q, value);
        break;
    }
    case OPMP_FUNCID_GETDEVICEOPTIONNUM: {
        const OupmAdcInfo* info = adcInfo(printerType);
        putDword(q, info ? info->optionCount : 0);
        break;
    }
    case OUPF_FUNCID_GETCAPABILITY:
        putDword(q, model.capability);
        break;
    case OUPF_FUNCID_GETADCPARAMETERS: {
        auto* record = reinterpret_cast<OupmAdcParameters*>(q);
        const OupmAdcInfo* info = adcInfo(printerType);
        if (record && record->size == sizeof(OupmAdcParameters) && info) {
            record->libraryName = info->libraryName;
            record->objectId = info->objectId;
            record->thirdText = info->thirdText;
        }
        break;
    }
    case OUPF_FUNCID_QUERYDEVICEOPTIONS:
        queryDeviceOptions(reinterpret_cast<const OupmDeviceQuery*>(p), reinterpret_cast<OupmDeviceAnswer*>(q), printerType);
        break;
    case OUPF_FUNCID_GETUIFIELDLIMITS:
        if (q) *reinterpret_cast<const FieldLimitRow**>(q) = model.uiLimits;
        break;
    case OUPF_FUNCID_GETJCLFIELDLIMITS:
        if (q) *reinterpret_cast<const FieldLimitRow**>(q) = model.jclLimits;
        break;
    default:
        break;
    }
    return 0;
}
