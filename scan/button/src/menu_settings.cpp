// Reading the menu settings: each value counts only in the exact form its field has (a 4-byte
// number, a terminated text that fits the folder field), so a damaged or foreign value falls
// back to the default instead of being read half.
#include "menu_settings.h"

#include <io.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "locale_strings.h"
#include "scandock_strings.h"

namespace scandock {

namespace {

bool readNumber(HKEY key, const std::string& name, INT32& value) {
    DWORD type = 0, number = 0, size = sizeof number;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof number)
        return false;
    value = INT32(number);
    return true;
}

// The folder text when it is a REG_SZ of at most MAX_PATH - 1 characters ending in its
// terminator.
bool readFolder(HKEY key, const std::string& name, char (&folder)[MAX_PATH]) {
    char text[MAX_PATH] = {};
    DWORD type = 0, size = sizeof text;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ || size == 0 || text[size - 1] != 0 || std::strlen(text) != size - 1)
        return false;
    std::memcpy(folder, text, size);
    return true;
}

}  // namespace

bool ReadMenuSettings(HINSTANCE instance, MenuSettingsRecord& s) {
    s = MenuSettingsRecord{};
    s.resolution = 300;
    s.paperSize = _stricmp(LocaleStrings::LanguageCode().c_str(), "jpn") == 0 ? 0 : 3;
    if (!SHGetSpecialFolderPathA(nullptr, s.outputFolder, CSIDL_PERSONAL, TRUE) || !s.outputFolder[0])
        std::strcpy(s.outputFolder, "C:\\");

    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, LoadLocalString(instance, IDS_MENU_SETTINGS_KEY).c_str(), 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return true;
    INT32 v = 0;
    if (readNumber(key, LoadLocalString(instance, IDS_SCAN_TYPE), v)) s.scanType = UINT32(v) > 1 ? 0 : v;
    if (readNumber(key, LoadLocalString(instance, IDS_COLOR_MODE), v)) s.colorMode = UINT32(v) > 3 ? 0 : v;
    if (readNumber(key, LoadLocalString(instance, IDS_RESOLUTION), v)) {
        s.resolution = 300;
        for (INT32 allowed : kResolutions)
            if (v == allowed) {
                s.resolution = v;
                break;
            }
    }
    if (readNumber(key, LoadLocalString(instance, IDS_PAPER_SIZE), v)) s.paperSize = UINT32(v) > 6 ? 0 : v;
    (void)readNumber(key, LoadLocalString(instance, IDS_OPEN_APPLICATION), s.openApplication);
    (void)readFolder(key, LoadLocalString(instance, IDS_OUTPUT_FOLDER), s.outputFolder);
    RegCloseKey(key);
    return true;
}

bool FolderExists(const char* path) {
    std::string folder(path ? path : "");
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    folder += '\\';
    return _access(folder.c_str(), 0) == 0;
}

FeederChoice ChooseFeeder(bool feederLoaded, TW_INT32 transferCount, INT32 paperSize) {
    if (feederLoaded) return {1, -1, paperSize};
    return {0, transferCount, paperSize > kPaperNoFixedSize - 1 ? kPaperUsExecutive : paperSize};
}

TW_FIX32 FloatToFix32(double value) {
    const INT32 v = INT32(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
    TW_FIX32 fix{};
    fix.Whole = TW_INT16(v >> 16);
    fix.Frac = TW_UINT16(v & 0xFFFF);
    return fix;
}

}  // namespace scandock
