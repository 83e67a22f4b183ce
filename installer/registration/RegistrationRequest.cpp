// The pass-on text is escaped after each value's '&' became "%26", so an ampersand inside a
// value arrives escaped twice and the server's form tells it from the pairs' separators.
#include "RegistrationRequest.h"

#include <winreg.h>
#include <winuser.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ResourceLoader.h"
#include "device_model.h"

// Windows' headers give it; the platform's process header does not (it changes nothing there).
#ifndef STARTF_RUNFULLSCREEN
#define STARTF_RUNFULLSCREEN 0x00000020
#endif

namespace {

constexpr size_t kCapacitySlack = 128;
constexpr size_t kPairSlack = 10;
constexpr size_t kDateUnits = 15;
constexpr size_t kSettingUnits = 256;
constexpr DWORD kBrowserCommandUnits = 255;

WString Narrowed(const std::string& text) { return WString(text.begin(), text.end()); }

WString Cut(const WString& text, size_t capacity) { return capacity == 0 ? WString() : text.substr(0, capacity - 1); }

WString Replace(const WString& text, WCHAR from, const WString& to) {
    WString out;
    for (WCHAR c : text) {
        if (c == from) out += to;
        else out += c;
    }
    return out;
}

WString DateText(const char* format, int value) {
    char text[kDateUnits + 1];
    std::snprintf(text, sizeof text, format, value);
    return Narrowed(text);
}

}  // namespace

WString RegistrationBaseAddress() {
    WString host = kDefaultRegistrationServer;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegistrationSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        WCHAR value[kSettingUnits] = {};
        DWORD bytes = sizeof value - sizeof(WCHAR), type = 0;
        if (RegQueryValueExW(key, WTEXT("RegistrationServer"), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) ==
                ERROR_SUCCESS &&
            type == REG_SZ && value[0])
            host = value;
        RegCloseKey(key);
    }
    return WTEXT("http://") + host + WTEXT("/cgi-bin/printer.pl?APP=IS&");
}

void BuildRegistrationUrl(BrowserLaunch& launch, const RegistrationData& data, const WString& base) {
    const WString model = data.Device.Manufacturer;
    const std::vector<std::pair<WString, WString>> pairs = {
        {WTEXT("LANG="), data.LanguageCode},
        {WTEXT("MODL="), model},
        {WTEXT("SRNU="), data.SerialNumber},
        {WTEXT("OSYS="), data.OsName},
        {WTEXT("DRVN="), data.Device.DriverName},
        {WTEXT("PRTP="), data.Device.ConnectionType},
        {WTEXT("MNTH="), DateText("%.2d", data.Month)},
        {WTEXT("DAYS="), DateText("%.2d", data.Day)},
        {WTEXT("YEAR="), DateText("%d", data.Year)},
    };
    size_t capacity = base.size() + kCapacitySlack;
    for (const auto& [key, value] : pairs) capacity += value.size() + kPairSlack;
    WString line = WTEXT("RegFormLauncher.exe ") + base + WTEXT("Model=") + model +
                   WTEXT("&Page=Color&PgName=Reg&Language=") + data.PageLanguage + WTEXT("&PassOn=");
    line = Cut(line, capacity);
    WString passOn;
    for (const auto& [key, value] : pairs) passOn += key + Replace(value, WCHAR('&'), WTEXT("%26")) + WTEXT("&");
    passOn = Cut(passOn, capacity);
    const std::pair<WCHAR, const WCHAR*> escapes[] = {{'%', WTEXT("%25")}, {' ', WTEXT("%20")}, {'#', WTEXT("%23")},
                                                      {'/', WTEXT("%2f")}, {'?', WTEXT("%3f")}, {'@', WTEXT("%40")},
                                                      {'=', WTEXT("%3d")}, {'&', WTEXT("%26")}};
    for (const auto& [from, to] : escapes) passOn = Cut(Replace(passOn, from, to), capacity);
    launch.CommandLine = Cut(line + passOn, capacity);
}

void BuildRegistrationUrl(BrowserLaunch& launch, const RegistrationData& data) {
    BuildRegistrationUrl(launch, data, RegistrationBaseAddress());
}

void LanguageOfLocale(LCID locale, WString& code, WString& page) {
    struct Language {
        std::vector<LCID> locales;
        const WCHAR* code;
        const WCHAR* page;
    };
    static const Language kLanguages[] = {
        {{1028}, WTEXT("TC"), WTEXT("traditional-chinese")},
        {{2052, 3076, 4100}, WTEXT("SC"), WTEXT("simple-chinese")},
        {{1030}, WTEXT("DA"), WTEXT("danish")},
        {{1031, 2055, 3079, 4103, 5127}, WTEXT("DE"), WTEXT("german")},
        {{1034, 2058, 3082, 4106, 5130, 6154, 7178, 8202, 9226, 10250, 11274, 12298, 13322, 14346, 15370, 16394, 17418,
          18442, 19466, 20490},
         WTEXT("ES"), WTEXT("spanish")},
        {{1036, 2060, 3084, 4108, 5132}, WTEXT("FR"), WTEXT("french")},
        {{1040, 2064}, WTEXT("IT"), WTEXT("italian")},
        {{1041}, WTEXT("JP"), WTEXT("katakana")},
        {{1042}, WTEXT("KO"), WTEXT("korean")},
        {{1043}, WTEXT("NL"), WTEXT("dutch")},
        {{1046, 2070}, WTEXT("PT"), WTEXT("french")},
        {{1049}, WTEXT("RU"), WTEXT("russian")},
        {{1053, 2077}, WTEXT("SE"), WTEXT("swedish")},
    };
    for (const Language& l : kLanguages)
        if (std::find(l.locales.begin(), l.locales.end(), locale) != l.locales.end()) {
            code = l.code;
            page = l.page;
            return;
        }
    code = WTEXT("EN");
    page = WTEXT("english");
}

void ParseQueueParameters(RegistrationData& data) {
    const WString parameters = data.Device.Parameters;
    if (parameters.empty() || parameters.find(WTEXT("IP=")) == WString::npos) return;
    CopyField(data.Device.IPAddress, parameters.size() > 3 ? parameters.substr(3).c_str() : WTEXT(""));
    CopyField(data.Device.ConnectionType, WTEXT("Ethernet"));
}

void ReduceToModelNumber(RegistrationData& data) {
    const WString model = data.Device.Manufacturer;
    if (model.empty()) return;
    for (const char* number : m714e::model::kFamilyModelNumbers) {
        if (model.find(Narrowed(number)) != WString::npos) {
            CopyField(data.Device.Manufacturer, Narrowed(number).c_str());
            return;
        }
    }
    CopyField(data.Device.Manufacturer, WTEXT(""));
}

bool GetDefaultBrowserCommand(BrowserLaunch& launch) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, WTEXT("http\\Shell\\Open\\Command"), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    WCHAR value[kBrowserCommandUnits + 1] = {};
    DWORD bytes = kBrowserCommandUnits * sizeof(WCHAR), type = 0;
    const bool read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read) return false;
    WString text;
    for (const WCHAR* p = value; *p; ++p)
        if (*p != '"') text += WCHAR(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    const size_t exe = text.find(WTEXT(".EXE"));
    if (exe != WString::npos) text = text.substr(0, exe + 4);
    std::fill(std::begin(launch.BrowserPath), std::end(launch.BrowserPath), WCHAR(0));
    const DWORD room = std::min<DWORD>(DWORD(text.size() + 1), DWORD(std::size(launch.BrowserPath)));
    const DWORD n = GetFullPathNameW(text.c_str(), room, launch.BrowserPath, nullptr);
    if (n == 0 || n >= room) launch.BrowserPath[0] = 0;
    return true;
}

namespace {

constexpr UINT kTextServerUnreachable = 40601, kTextRegistrationCaption = 40607;
constexpr DWORD kForceConnection = 1;

void WarnUnreachable() {
    const CXString text = TextResourceLoader::LoadStringW(kTextServerUnreachable);
    const CXString caption = TextResourceLoader::LoadStringW(kTextRegistrationCaption);
    MessageBoxW(nullptr, static_cast<const WCHAR*>(text), static_cast<const WCHAR*>(caption), MB_OK | MB_ICONWARNING);
}

}  // namespace

bool CheckRegistrationServer(const WString& baseAddress) {
    HMODULE wininet = LoadLibraryW(WTEXT("wininet.dll"));
    if (!wininet) {
        WarnUnreachable();
        return false;
    }
    using AttemptConnect = DWORD(WINAPI*)(DWORD);
    using CheckConnection = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD);
    const auto attempt = reinterpret_cast<AttemptConnect>(reinterpret_cast<void*>(GetProcAddress(wininet, "InternetAttemptConnect")));
    const auto check = reinterpret_cast<CheckConnection>(reinterpret_cast<void*>(GetProcAddress(wininet, "InternetCheckConnectionW")));
    // The attempt brings a dial-up connection up where the machine needs one; that the machine is
    // online still says nothing of this server, so the forced check decides either way.
    if (attempt) attempt(0);
    const bool reachable = !check || check(baseAddress.c_str(), kForceConnection, 0) != FALSE;
    FreeLibrary(wininet);
    if (!reachable) WarnUnreachable();
    return reachable;
}

bool CheckRegistrationServer() { return CheckRegistrationServer(RegistrationBaseAddress()); }

bool RunBrowser(const BrowserLaunch& launch) {
    if (!launch.BrowserPath[0]) return false;
    std::vector<WCHAR> commandLine(launch.CommandLine.begin(), launch.CommandLine.end());
    commandLine.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_RUNFULLSCREEN;
    startup.wShowWindow = SW_SHOWMAXIMIZED;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(launch.BrowserPath, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}
