// A stand-in for the device side of bookport, for the driver's book tests: the device answers
// and the book it hands back come from M714E_BOOK_STANDIN ("status=<code>,read=<code>,
// entries=<n>,groups=<n>,members=<n>,import=<code>"), so a case can have the device cancel, ask for the
// passcode or hold more than the driver takes, and a group claim more members than it has room for.
// Each load and unload appends "+" or "-" to M714E_BOOK_STANDIN_LOG, for a case that watches them.
#include "bookport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Script {
    DWORD status = 0, read = 0, import = 0;
    LONG entries = 0, groups = 0;
    WORD members = 0;
};

Script script() {
    Script s;
    const char* text = std::getenv("M714E_BOOK_STANDIN");
    std::string all = text ? text : "";
    size_t at = 0;
    while (at < all.size()) {
        const size_t end = std::min(all.find(',', at), all.size());
        const std::string item = all.substr(at, end - at);
        const size_t eq = item.find('=');
        if (eq != std::string::npos) {
            const std::string key = item.substr(0, eq);
            const unsigned long value = std::strtoul(item.c_str() + eq + 1, nullptr, 0);
            if (key == "status") s.status = DWORD(value);
            if (key == "read") s.read = DWORD(value);
            if (key == "import") s.import = DWORD(value);
            if (key == "entries") s.entries = LONG(value);
            if (key == "groups") s.groups = LONG(value);
            if (key == "members") s.members = WORD(value);
        }
        at = end + 1;
    }
    return s;
}

int g_container;

void putText(WCHAR* field, size_t units, const char* text) {
    for (size_t k = 0; k + 1 < units && text[k]; ++k) field[k] = WCHAR(text[k]);
}

void logEvent(char event) {
    char log[256] = {};
    const DWORD n = GetEnvironmentVariableA("M714E_BOOK_STANDIN_LOG", log, sizeof log - 1);
    if (n == 0 || n >= sizeof log - 2) return;  // nobody watches, or the log is full
    log[n] = event;
    (void)SetEnvironmentVariableA("M714E_BOOK_STANDIN_LOG", log);
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) logEvent('+');
    if (reason == DLL_PROCESS_DETACH) logEvent('-');
    return TRUE;
}
extern "C" __declspec(dllexport) HABIFDATA WINAPI ABIFData_Create(void) { return &g_container; }
extern "C" __declspec(dllexport) void WINAPI ABIFData_Delete(HABIFDATA) {}
extern "C" __declspec(dllexport) DWORD WINAPI AbifDevice_GetStatus(LPWSTR deviceName, DWORD) {
    // The real library fills an empty name in: the buffer must be the caller's own.
    if (deviceName && !deviceName[0]) putText(deviceName, 261, "M714e");
    return script().status;
}
extern "C" __declspec(dllexport) DWORD WINAPI AbifDevice_ReadData(LPWSTR deviceName, HABIFDATA, DWORD, LPCWSTR) {
    if (deviceName && !deviceName[0]) putText(deviceName, 261, "M714e");
    return script().read;
}
extern "C" __declspec(dllexport) LONG WINAPI ABIFData_GetCount_Fax(HABIFDATA) { return script().entries; }
extern "C" __declspec(dllexport) LONG WINAPI ABIFData_GetCount_FaxGroup(HABIFDATA) { return script().groups; }
extern "C" __declspec(dllexport) DWORD WINAPI ABIFData_GetAt_Fax(HABIFDATA, LONG index, CAbifFaxData* record) {
    if (index < 0 || index >= script().entries) return ABIF_E_INDEX;
    *record = CAbifFaxData{};
    record->Id = WORD(index + 1);
    char text[40];
    std::snprintf(text, sizeof text, "Entry %ld", long(index + 1));
    putText(record->Name, 33, text);
    std::snprintf(text, sizeof text, "0300%ld", long(index + 1));
    putText(record->FaxNumber, 51, text);
    return ABIF_OK;
}
extern "C" __declspec(dllexport) DWORD WINAPI ABIFData_GetAt_FaxGroup(HABIFDATA, LONG index, CAbifFaxGroupData* record) {
    if (index < 0 || index >= script().groups) return ABIF_E_INDEX;
    // Every byte set: a name without its terminator and a count beyond the members' room.
    std::memset(record, 0x41, sizeof *record);
    for (WCHAR& c : record->Name) c = WCHAR('G');
    record->Id = WORD(index + 1);
    record->MemberCount = script().members;
    for (WORD k = 0; k < 200; ++k) record->Members[k] = WORD(k + 1);
    return ABIF_OK;
}
extern "C" __declspec(dllexport) DWORD WINAPI Abif_Initialize(WORD) { return ABIF_OK; }
extern "C" __declspec(dllexport) DWORD WINAPI Abif_SetHelpFileName(LPCWSTR) { return ABIF_OK; }
extern "C" __declspec(dllexport) DWORD WINAPI ABIFData_SetLimit_Fax(HABIFDATA, LONG) { return ABIF_OK; }
extern "C" __declspec(dllexport) DWORD WINAPI ABIFData_SetLimit_MyFax(HABIFDATA, LONG) { return ABIF_OK; }
// The wizard's outcome without its pages: the entries of the script are what the user picked.
extern "C" __declspec(dllexport) DWORD WINAPI Abif_Import(DWORD, LPCWSTR, DWORD, HABIFDATA, DWORD) {
    return script().import;
}
