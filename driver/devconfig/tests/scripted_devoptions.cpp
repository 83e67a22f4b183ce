// A devoptions module whose answers the test scripts (scripted_devoptions.h).
#include "scripted_devoptions.h"

#include "devoptions.h"

#include <cstring>

#include <unistd.h>

#define SCRIPTED extern "C" __attribute__((visibility("default")))

namespace {
ScriptedDevoptions g_script;
LONG g_next = 0;  // the found printer PSWGetDeviceNext hands out next
void remember(const char* name) {
    std::strncpy(g_script.lastName, name ? name : "", sizeof g_script.lastName - 1);
}
}  // namespace

// The handle is the fake's own record.
struct PswHandleData {
    int unused;
};

SCRIPTED ScriptedDevoptions* scripted_devoptions_script() { return &g_script; }

PSWAPI LONG PSWInit(PswHandle* handle) {
    *handle = new PswHandleData{};
    ++g_script.handles;
    return 0;
}
PSWAPI void PSWUnInit(PswHandle handle) {
    if (!handle) return;
    delete handle;
    --g_script.handles;
}
PSWAPI LONG PSWCommandString(PswHandle, const char* command, const char* text) {
    std::strncpy(g_script.lastCommand, command ? command : "", sizeof g_script.lastCommand - 1);
    std::strncpy(g_script.lastCommandText, text ? text : "", sizeof g_script.lastCommandText - 1);
    return g_script.result;
}
PSWAPI LONG PSWFindDeviceSNMP(PswHandle, const char*, LONG, DWORD, DWORD, LONG* count) {
    *count = g_script.foundCount;
    g_next = 0;
    return g_script.result;
}
PSWAPI LONG PSWFindAddFilter(PswHandle, const char*) { return g_script.result; }
PSWAPI LONG PSWFindClearFilter(PswHandle) { return 0; }
PSWAPI SHORT PSWGetDeviceNext(PswHandle, char* address, char*, BYTE*, char*) {
    if (g_next >= g_script.foundCount || g_next >= 4) return 0;
    std::strcpy(address, g_script.found[g_next++]);
    return 1;
}
PSWAPI LONG PSWInitDevice(PswHandle, const char* address, LONG protocol, DWORD, DWORD) {
    std::strncpy(g_script.lastAddress, address ? address : "", sizeof g_script.lastAddress - 1);
    g_script.lastProtocol = protocol;
    __atomic_store_n(&g_script.insideInitDevice, 1, __ATOMIC_SEQ_CST);
    // A device that answers late: real time, since the test holds it while moving the clock.
    while (__atomic_load_n(&g_script.holdInitDevice, __ATOMIC_SEQ_CST)) usleep(1000);
    __atomic_store_n(&g_script.insideInitDevice, 0, __ATOMIC_SEQ_CST);
    if (g_script.unanswered[0] && address && !std::strcmp(address, g_script.unanswered)) return -1;
    return g_script.result;
}
#ifndef SCRIPTED_WITHOUT_CHECK
PSWAPI SHORT PSWIsSupportedOID(PswHandle, const char*) { return g_script.supported; }
#endif
PSWAPI LONG PSWRefreshOptions(PswHandle) { return g_script.result; }
PSWAPI LONG PSWGetOptionValueBoolean(PswHandle, const char* name, SHORT, SHORT* value) {
    remember(name);
    if (g_script.result == 0) *value = 1;
    return g_script.result;
}
PSWAPI LONG PSWGetOptionValueInteger(PswHandle, const char* name, SHORT, LONG* value) {
    remember(name);
    if (g_script.result == 0) *value = g_script.integer;
    return g_script.result;
}
PSWAPI LONG PSWGetOptionValueUInteger(PswHandle, const char* name, SHORT, DWORD* value) {
    remember(name);
    if (g_script.result == 0) *value = DWORD(g_script.integer);
    return g_script.result;
}
PSWAPI LONG PSWGetOptionValueString(PswHandle, const char* name, SHORT, char* text) {
    remember(name);
    if (g_script.result == 0) std::strcpy(text, "scripted");
    return g_script.result;
}
PSWAPI SHORT PSWTransportAvailable(LONG protocol) {
    return SHORT((protocol == 1 && (g_script.transports & 1)) || (protocol == 2 && (g_script.transports & 2)));
}
