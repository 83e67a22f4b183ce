// The job's colour context from its opening to its close: the device mode's colour settings
// read into step flags, the tables, profiles and colour module those steps need, the message
// for a profile that cannot be used, and the release of all of it.
#include "clarix_color.h"

#include <cstring>

#include "drvmem.h"
#include "drvservices.h"
#include "drvtrace.h"
#include "rd_files.h"
#include "rd_settings.h"
#include "user_prompt.h"
#include "wtext.h"

namespace {

constexpr WORD kChannelText = 1, kChannelOther = 2, kChannelImage = 4;
constexpr int kAnsiPathMax = 258;  // bytes of an ANSI profile path with its terminator

// A setting's 16-bit value; false when it cannot be read.
bool readWord(WORD id, DrvDevmode* devmode, INT16* out) {
    WORD type = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (Setting_GetEffectiveEx(id, devmode, nullptr, &type, &size, &value)) return false;
    *out = INT16(WORD(value));
    return true;
}

// A text setting: the address of its text in the device mode, or null when it cannot be read.
const WCHAR* readText(WORD id, DrvDevmode* devmode) {
    WORD type = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (Setting_GetEffectiveEx(id, devmode, nullptr, &type, &size, &value)) return nullptr;
    return reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
}

bool named(const WCHAR* name) { return name && name[0]; }

// Reads the triple into `out`; true when it was read and one of its values is not 0.
bool readTriple(const WORD (&ids)[3], DrvDevmode* devmode, INT16 (&out)[3]) {
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (!readWord(ids[i], devmode, &out[i])) return false;
        any |= out[i] != 0;
    }
    return any;
}

ColorMatrix* buildTable(const INT16 (&triple)[3]) {
    auto* table = static_cast<ColorMatrix*>(Mem_Alloc(sizeof(ColorMatrix)));
    if (table && ColorAdjust_Build(table, triple[0], triple[1], triple[2])) {
        Mem_Free(table);
        table = nullptr;
    }
    return table;
}

GrayAdjustPair* buildPair(const INT16 (&triple)[3]) {
    auto* pair = static_cast<GrayAdjustPair*>(Mem_Alloc(sizeof(GrayAdjustPair)));
    if (pair && ColorAdjust_BuildGray(pair, triple[0], triple[2])) {
        Mem_Free(pair);
        pair = nullptr;
    }
    return pair;
}

int loadProfile(const WCHAR* name, HANDLE printer, IccXform** out) {
    char* path = ColorProfile_ResolvePath(name, printer);
    if (!path) return kIccCannotOpen;
    const int rc = Profile_Load(out, path);
    Mem_Free(path);
    return rc;
}

bool isBareName(const WCHAR* name) {
    if (!named(name)) return false;
    for (const WCHAR* c = name; *c; ++c)
        if (*c == WTEXT('\\') || *c == WTEXT('/') || *c == WTEXT(':')) return false;
    return !(name[0] == WTEXT('.') && (!name[1] || (name[1] == WTEXT('.') && !name[2])));
}

// The folder's file when it exists there, as an ANSI path; null otherwise.
char* inFolder(const WString& folder, const WCHAR* name) {
    if (folder.empty()) return nullptr;
    const WString full = folder + name;
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, full.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // A path the ANSI form cannot hold whole is not cut: it would name another file.
    if (bytes <= 0 || bytes > kAnsiPathMax) return nullptr;
    auto* path = static_cast<char*>(Mem_Alloc(SIZE_T(bytes)));
    if (path && WideCharToMultiByte(CP_ACP, 0, full.c_str(), -1, path, bytes, nullptr, nullptr) <= 0) {
        Mem_Free(path);
        path = nullptr;
    }
    return path;
}

void unbind(ClarixModule& m) {
    if (m.library) FreeLibrary(m.library);
    m = ClarixModule{};
}

template <typename F>
bool bindEntry(HMODULE library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return slot != nullptr;
}

// Binds the module of the description and starts it with its data file. A missing module or
// entry, or a module that refuses its data, leaves the correction off.
void loadModule(ClarixModule& m, HANDLE printer) {
    WCHAR* modulePath = Driver_GetModulePath(printer, kModuleClarix);
    if (!modulePath) return;
    m.library = LoadLibraryW(modulePath);
    Mem_Free(modulePath);
    if (!m.library) return;
    bool all = bindEntry(m.library, "Clarix_LoadClarix32", m.load);
    all &= bindEntry(m.library, "Clarix_FreeClarix32", m.free);
    all &= bindEntry(m.library, "Clarix_CreateParam_Begin32", m.begin);
    all &= bindEntry(m.library, "Clarix_CreateParam32", m.param);
    all &= bindEntry(m.library, "Clarix_CreateParam_End32", m.end);
    all &= bindEntry(m.library, "Clarix_DeleteParam32", m.remove);
    all &= bindEntry(m.library, "Clarix_ColorConvert32", m.convert);
    WCHAR* dataPath = all ? Driver_GetModulePath(printer, kModuleClarixData) : nullptr;
    if (dataPath) m.handle = m.load(dataPath);
    Mem_Free(dataPath);
    if (!m.handle) unbind(m);
}

}  // namespace

int ColorSettings_Read(ClarixColor* context, ColorSettings* settings, DrvDevmode* devmode) {
    if (!context || !settings || !devmode) return -1;
    *settings = ColorSettings{};
    context->steps = 0;
    INT16 output = 0, perChannel = 0, channels = 0, matching = 0, pairA = 0, pairB = 0, mode = 0;
    if (!readWord(kSetColourSelect, devmode, &output) || !readWord(kSetColourPerChannel, devmode, &perChannel) ||
        !readWord(kSetColourChannels, devmode, &channels) || !readWord(kSetColourMatching, devmode, &matching) ||
        !readWord(kSetPairAOn, devmode, &pairA) || !readWord(kSetPairBOn, devmode, &pairB) ||
        !readWord(kSetClarixMode, devmode, &mode))
        return 0;
    const bool colourOutput = output != 1;
    WORD steps = 0;
    if (perChannel == 1) {
        if ((channels & kChannelText) && readTriple(kSetColourTripleA, devmode, settings->tripleA)) {
            steps |= kStepTableA;
            if (colourOutput && pairA == 1) steps |= kStepPairA;
        }
        if ((channels & kChannelOther) && readTriple(kSetColourTripleB, devmode, settings->tripleB)) {
            steps |= kStepTableB;
            if (colourOutput && pairB == 1) steps |= kStepPairB;
        }
        if ((channels & kChannelImage) && readTriple(kSetColourTripleC, devmode, settings->tripleC))
            steps |= kStepTableC;
    } else if ((channels & (kChannelText | kChannelOther | kChannelImage)) &&
               readTriple(kSetColourTripleD, devmode, settings->tripleD)) {
        steps |= kStepTableD;
        if (colourOutput && (pairA == 1 || pairB == 1)) steps |= kStepPairD;
    }
    if (matching == 1) {
        INT16 temperature = 0, gamma = 0;
        if (readWord(kSetToneTemperature, devmode, &temperature) && readWord(kSetToneGamma, devmode, &gamma) &&
            ToneTable_Parameters(WORD(temperature), WORD(gamma), settings->tone))
            steps |= kStepTone;
    } else if (matching == 2) {
        INT16 on = 0;
        settings->profile1 = readText(kSetProfile1Name, devmode);
        if (readWord(kSetProfile1On, devmode, &on) && on == 1 && named(settings->profile1)) steps |= kStepProfile1;
        INT16 same = 0;
        if (readWord(kSetProfile2On, devmode, &on) && on == 1 && readWord(kSetProfile2IsFirst, devmode, &same)) {
            settings->profile2 = readText(kSetProfile2Name, devmode);
            settings->sameProfile = same == 1 ? 1 : 0;
            if ((same == 1 && named(settings->profile1)) || (same == 0 && named(settings->profile2)))
                steps |= kStepProfile2;
        }
    }
    if (mode != 0) {
        steps |= kStepModule;
        context->mode = BYTE(mode);
    }
    context->steps = steps;
    return 0;
}

int ClarixColor_Load(WORD steps, ClarixColor* context, const ColorSettings* settings, HANDLE printer) {
    if (!context || !settings) return -1;
    ClarixColor& c = *context;
    if ((steps & kStepTableA) && !c.tableA) c.tableA = buildTable(settings->tripleA);
    if ((steps & kStepPairA) && !c.pairA) c.pairA = buildPair(settings->tripleA);
    if ((steps & kStepTableB) && !c.tableB) c.tableB = buildTable(settings->tripleB);
    if ((steps & kStepPairB) && !c.pairB) c.pairB = buildPair(settings->tripleB);
    if ((steps & kStepTableC) && !c.tableImage) c.tableImage = buildTable(settings->tripleC);
    if (steps & kStepTableD) {
        // One table for every kind; a kind that has its own keeps it.
        if (ColorMatrix* d = (!c.tableA || !c.tableB || !c.tableImage) ? buildTable(settings->tripleD) : nullptr) {
            if (!c.tableA) c.tableA = d;
            if (!c.tableB) c.tableB = d;
            if (!c.tableImage) c.tableImage = d;
        }
    }
    if (steps & kStepPairD) {
        if (GrayAdjustPair* d = (!c.pairA || !c.pairB) ? buildPair(settings->tripleD) : nullptr) {
            if (!c.pairA) c.pairA = d;
            if (!c.pairB) c.pairB = d;
        }
    }
    if ((steps & kStepTone) && !c.slot1 && ToneTable_Build(&c.slot1, settings->tone[0], settings->tone[1]))
        c.slot1 = nullptr;
    int rc = 0;
    bool profile1 = false;
    if ((steps & kStepProfile1) && !c.slot1) {
        if (loadProfile(settings->profile1, printer, &c.slot1) == 0)
            profile1 = true;
        else
            rc = kColourProfile1Failed;
    }
    if ((steps & kStepProfile2) && !c.slot2 && rc == 0) {
        if (settings->sameProfile && profile1) {
            c.slot2 = c.slot1;
        } else if (loadProfile(settings->sameProfile ? settings->profile1 : settings->profile2, printer, &c.slot2)) {
            rc = kColourProfile2Failed;
        }
    }
    if ((steps & kStepModule) && !c.module.library) loadModule(c.module, printer);
    return rc;
}

int ClarixColor_Setup(ClarixColor** context, DrvDevmode* devmode, HMODULE resourceModule, HANDLE printer) {
    if (!context || !devmode) return -1;
    // A document started again before its end keeps no context of the earlier one.
    (void)ClarixColor_Release(context);  // 0 for any pointer
    auto* c = static_cast<ClarixColor*>(GlobalAlloc(GPTR, sizeof(ClarixColor)));
    if (!c) return kColourNoMemory;
    ColorSettings settings{};
    int rc = ColorSettings_Read(c, &settings, devmode);
    if (rc == 0) rc = ClarixColor_Load(c->steps, c, &settings, printer);
    if (rc == kColourProfile1Failed || rc == kColourProfile2Failed) {
        const WCHAR* name =
            rc == kColourProfile1Failed || settings.sameProfile ? settings.profile1 : settings.profile2;
        Trace_Printf(WTEXT("ClarixColor_Setup: profile %s cannot be used"), name ? name : WTEXT(""));
        PromptQuestion question{PromptKind::ProfileUnusable, resourceModule, WTEXT(' '), 0, name};
        if (Prompt_Ask(question) == IDOK) rc = 0;
    }
    *context = c;
    if (rc) (void)ClarixColor_Release(context);  // its answer is always 0 for a context
    return rc;
}

int ClarixColor_Release(ClarixColor** context) {
    if (!context) return -1;
    ClarixColor* c = *context;
    if (!c) return 0;
    // Shared objects are freed once: each is freed where it first appears.
    void* seen[8] = {};
    int count = 0;
    auto once = [&](void* p, auto&& free) {
        if (!p) return;
        for (int i = 0; i < count; ++i)
            if (seen[i] == p) return;
        seen[count++] = p;
        free(p);
    };
    auto freeBlock = [](void* p) { Mem_Free(p); };
    auto freeProfile = [](void* p) { Profile_Free(static_cast<IccXform*>(p)); };
    once(c->tableA, freeBlock);
    once(c->tableB, freeBlock);
    once(c->tableImage, freeBlock);
    once(c->pairA, freeBlock);
    once(c->pairB, freeBlock);
    once(c->slot1, freeProfile);
    once(c->slot2, freeProfile);
    if (c->module.handle) {
        // Their answers end nothing: the context goes either way.
        (void)c->module.remove(c->module.handle, nullptr, nullptr);
        (void)c->module.free(c->module.handle);
    }
    unbind(c->module);
    std::memset(c, 0, sizeof *c);
    GlobalFree(c);
    *context = nullptr;
    return 0;
}

char* ColorProfile_ResolvePath(LPCWSTR name, HANDLE printer) {
    if (!isBareName(name)) return nullptr;
    WCHAR system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        if (char* path = inFolder(WString(system) + WTEXT("\\spool\\drivers\\color\\"), name)) return path;
    WCHAR* driver = Driver_GetDirectory(printer);
    char* path = driver ? inFolder(WString(driver), name) : nullptr;
    Mem_Free(driver);
    return path;
}
