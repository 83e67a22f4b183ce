// The option preset file's load: the driver's section read as lines, the secure-print rule, the
// alias keys and value words rewritten, then one entry per key with its attributes applied.
#include "ps_option_config.h"

#include <winspool.h>

#include <cstdio>
#include <cstring>

#include "ps_core.h"
#include "ps_devmode.h"
#include "ps_driverfiles.h"
#include "ps_memory.h"
#include "ps_model.h"

namespace {

constexpr DWORD kPart = 64;  // key, attribute and value: at most 63 characters each

struct Line {
    char key[kPart];
    char attribute[kPart];
    char value[kPart];
};

// "key[.attribute]=value"; false for a line without an equals sign or with a part too long. A
// line without attribute is "enforced".
bool split(const char* text, Line* line) {
    const char* equals = std::strchr(text, '=');
    if (!equals) return false;
    const char* dot = static_cast<const char*>(std::memchr(text, '.', size_t(equals - text)));
    const size_t keyLength = size_t((dot ? dot : equals) - text);
    const size_t attributeLength = dot ? size_t(equals - dot - 1) : 8;
    const size_t valueLength = std::strlen(equals + 1);
    if (keyLength >= kPart || attributeLength >= kPart || valueLength >= kPart) return false;
    std::memcpy(line->key, text, keyLength);
    line->key[keyLength] = 0;
    if (dot) {
        std::memcpy(line->attribute, dot + 1, attributeLength);
        line->attribute[attributeLength] = 0;
    } else {
        std::strcpy(line->attribute, "enforced");
    }
    std::memcpy(line->value, equals + 1, valueLength + 1);
    return true;
}

const char* translateWord(const char* value) {
    static const char* const words[][2] = {
        {"on", "1"},          {"true", "1"},         {"off", "0"},          {"false", "0"},        {"auto_color", "0"},
        {"gray", "1"},        {"color", "2"},        {"hide", "0"},         {"dimout", "1"},       {"show", "2"},
        {"normal_print", "0"}, {"secure_print", "1"}, {"sample_print", "2"}, {"box_print", "3"}, {"delay_print", "4"},
    };
    for (const auto& w : words)
        if (_stricmp(value, w[0]) == 0) return w[1];
    return value;
}

struct Alias {
    const char* key;
    const char* keyword;  // null: a rule, not a keyword
    const char* const (*map)[2];
    size_t mapped;
};
const char* const kJobTypes[][2] = {{"0", "Normal"}, {"1", "Secure"}, {"2", "Proof"}, {"4", "Delay"}};
const char* const kHardDisk[][2] = {{"0", "False"}, {"1", "True"}};
const Alias kAliases[] = {{"JobType", "$JobType", kJobTypes, 4},
                          {"Option_HardDisk", "TZHardDisk", kHardDisk, 2},
                          {"SECURE_PRINT", nullptr, nullptr, 0}};

const Alias* aliasOf(const char* key) {
    for (const Alias& a : kAliases)
        if (_stricmp(key, a.key) == 0) return &a;
    return nullptr;
}

void setText(char* out, const char* text) {
    const size_t n = strnlen(text, kPart - 1);
    std::memmove(out, text, n);
    out[n] = 0;
}

}  // namespace

BOOL PresetSectionName(const char* driver, char* out, DWORD size) {
    if (!driver || !out || std::strlen(driver) + 1 > size) return FALSE;
    size_t i = 0;
    for (; driver[i]; ++i) out[i] = (driver[i] == ' ' || driver[i] == '/' || driver[i] == '-') ? '_' : driver[i];
    out[i] = 0;
    return TRUE;
}

OptionConfigFile::OptionConfigFile(HANDLE printer) : printer_(printer) {
    char path[MAX_PATH] = {};
    if (BuildModelModulePathA(path, MAX_PATH, ".cfg")) load(path);
}

OptionConfigFile::OptionConfigFile(HANDLE printer, const char* path) : printer_(printer) {
    if (path) load(path);
}

OptionConfigFile::~OptionConfigFile() { MemFree(entries_); }

void OptionConfigFile::load(const char* path) {
    // The section's name from the driver's.
    DWORD needed = 0;
    (void)GetPrinterDriverW(printer_, nullptr, 1, nullptr, 0, &needed);
    if (!needed) return;
    void* info = nullptr;
    if (!MemAlloc(nullptr, &info, needed)) return;
    char driver[128] = {}, section[128] = {};
    const bool named = GetPrinterDriverW(printer_, nullptr, 1, static_cast<BYTE*>(info), needed, &needed) &&
                       static_cast<DRIVER_INFO_1W*>(info)->pName &&
                       WideToAnsi(driver, static_cast<DRIVER_INFO_1W*>(info)->pName, int(sizeof driver), CP_ACP) > 0 &&
                       PresetSectionName(driver, section, sizeof section);
    MemFree(info);
    if (!named) return;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD high = 0;
    const DWORD fileSize = GetFileSize(file, &high);
    CloseHandle(file);
    if (fileSize == 0 || fileSize == INVALID_FILE_SIZE || high) return;
    char* text = nullptr;
    if (!MemAllocZero(reinterpret_cast<void**>(&text), fileSize + 2)) return;
    DWORD got = GetPrivateProfileSectionA(section, text, fileSize + 2, path);
    if (got == 0) got = GetPrivateProfileSectionA("DEFAULT", text, fileSize + 2, path);
    if (got) LoadSection(text, got);
    MemFree(text);
}

void OptionConfigFile::LoadSection(const char* text, DWORD bytes) {
    MemFree(entries_);
    entries_ = nullptr;
    keys_.Clear();
    StringList lines;
    // The lines as the profile reads them, never past the bytes given.
    for (DWORD at = 0; at < bytes && text[at];) {
        const char* end = static_cast<const char*>(std::memchr(text + at, 0, bytes - at));
        if (!end) break;
        // A line longer than a key, an attribute and a value can be is no preset: skipped.
        if (size_t(end - (text + at)) <= 3 * (kPart - 1) + 2 && !lines.Add(text + at)) break;  // the list is full
        at = DWORD(end - text) + 1;
    }

    // The secure-print rule: such a line becomes a default of the storage option, at the end.
    Line line{};
    for (int i = 0; i < lines.Count();) {
        const char* at = lines.GetAt(i);
        if (at && split(at, &line) && aliasOf(line.key) && aliasOf(line.key)->keyword == nullptr &&
            std::strcmp(translateWord(line.value), "1") == 0) {
            (void)lines.Remove(at);
            (void)lines.Add("Option_HardDisk.default=on");
            continue;
        }
        ++i;
    }
    // Every line rewritten to carry its attribute, alias keys to their keywords.
    for (int i = 0; i < lines.Count(); ++i) {
        const char* at = lines.GetAt(i);
        if (!at || !split(at, &line)) continue;
        char value[kPart];
        char key[kPart];
        setText(key, line.key);
        if (std::strcmp(line.attribute, "display") == 0) {
            setText(value, translateWord(line.value));
        } else if (const Alias* alias = aliasOf(line.key)) {
            setText(value, translateWord(line.value));
            if (alias->keyword && alias->map) {
                for (size_t m = 0; m < alias->mapped; ++m)
                    if (std::strcmp(value, alias->map[m][0]) == 0) setText(value, alias->map[m][1]);
                setText(key, alias->keyword);
            }
        } else {
            setText(value, line.value);
        }
        char rewritten[3 * kPart + 2];
        std::snprintf(rewritten, sizeof rewritten, "%s.%s=%s", key, line.attribute, value);
        (void)lines.Replace(at, rewritten);
    }
    if (lines.Count() == 0 ||
        !MemAllocZero(reinterpret_cast<void**>(&entries_), DWORD(lines.Count() * sizeof(PresetEntry))))
        return;
    for (int i = 0; i < lines.Count(); ++i) {
        const char* at = lines.GetAt(i);
        if (!at || !split(at, &line)) continue;
        int index = keys_.IndexOf(line.key);
        if (index < 0) {
            if (!keys_.Add(line.key)) continue;
            index = keys_.IndexOf(line.key);
        }
        if (index < 0 || index >= lines.Count()) continue;
        PresetEntry& e = entries_[index];
        if (std::strcmp(line.attribute, "enforced") == 0) {
            setText(e.value, line.value);
            e.enforced = 1;
            e.display = kPresetDimmed;
        } else if (std::strcmp(line.attribute, "default") == 0) {
            setText(e.value, line.value);
        } else if (std::strcmp(line.attribute, "display") == 0) {
            if (std::strcmp(line.value, "0") == 0) e.display = kPresetHidden;
            else if (std::strcmp(line.value, "1") == 0) e.display = kPresetDimmed;
            else if (std::strcmp(line.value, "2") == 0) e.display = kPresetShown;
        }
    }
}

const PresetEntry* OptionConfigFile::Find(const char* keyword) const {
    if (!entries_ || !keyword) return nullptr;
    const int index = keys_.IndexOf(keyword);
    return index >= 0 ? &entries_[index] : nullptr;
}

BOOL IsOptionInstalled(HANDLE printer, const void* privateDevmode) {
    char keyword[64] = "TZHardDisk";
    WORD type = 0;
    if (privateDevmode) {
        type = GetDevmodePrinterType(privateDevmode);
    } else {
        char product[256] = {};
        DWORD size = sizeof product;
        if (GetPpdProduct(printer, product, &size) && product[0])
            (void)CallModelFunction(TZPS_PSEXTRAS_GETPRINTERTYPE, 0, reinterpret_cast<ULONG_PTR>(product),
                                    reinterpret_cast<ULONG_PTR>(&type));
    }
    DWORD flag = 0;
    (void)CallModelFunction(OUPF_FUNCID_GETOPTIONFLAG, type, 0, reinterpret_cast<ULONG_PTR>(&flag));
    if (flag) return TRUE;
    char model[64] = {};
    if (CallModelFunction(OUPF_FUNCID_GETOPTIONSTRING, type, 0, reinterpret_cast<ULONG_PTR>(model))) setText(keyword, model);
    char option[64] = {};
    if (keyword[0] && GetFeatureKeywordValue(printer, keyword, option, sizeof option) && option[0] &&
        std::strcmp(option, "False") != 0)
        return TRUE;
    return FALSE;
}
