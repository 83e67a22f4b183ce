// A devoptions module whose answers the test scripts (scripted_devoptions.h).
#include "scripted_devoptions.h"

#include <cstring>

#include <unistd.h>

#define SCRIPTED extern "C" __attribute__((visibility("default")))

namespace {
ScriptedDevoptions g_script;
struct Handle {
    int unused;
};
void remember(const char* name) {
    std::strncpy(g_script.lastName, name ? name : "", sizeof g_script.lastName - 1);
}
}  // namespace

SCRIPTED ScriptedDevoptions* scripted_devoptions_script() { return &g_script; }

SCRIPTED LONG PSWInit(void** handle) {
    *handle = new Handle{};
    ++g_script.handles;
    return 0;
}
SCRIPTED void PSWUnInit(void* handle) {
    if (!handle) return;
    delete static_cast<Handle*>(handle);
    --g_script.handles;
}
SCRIPTED LONG PSWCommandString(void*, const char* command, const char* text) {
    std::strncpy(g_script.lastCommand, command ? command : "", sizeof g_script.lastCommand - 1);
    std::strncpy(g_script.lastCommandText, text ? text : "", sizeof g_script.lastCommandText - 1);
    return g_script.result;
}
SCRIPTED LONG PSWFindDeviceSNMP(void*, const char*, LONG, DWORD, DWORD, LONG* count) {
    *count = 0;
    return g_script.result;
}
SCRIPTED LONG PSWFindAddFilter(void*, const char*) { return g_script.result; }
SCRIPTED LONG PSWFindClearFilter(void*) { return 0; }
SCRIPTED SHORT PSWGetDeviceNext(void*, char*, char*, BYTE*, char*) { return 0; }
SCRIPTED LONG PSWInitDevice(void*, const char* address, LONG protocol, DWORD, DWORD) {
    std::strncpy(g_script.lastAddress, address ? address : "", sizeof g_script.lastAddress - 1);
    g_script.lastProtocol = protocol;
    __atomic_store_n(&g_script.insideInitDevice, 1, __ATOMIC_SEQ_CST);
    // A device that answers late: real time, since the test holds it while moving the clock.
    while (__atomic_load_n(&g_script.holdInitDevice, __ATOMIC_SEQ_CST)) usleep(1000);
    __atomic_store_n(&g_script.insideInitDevice, 0, __ATOMIC_SEQ_CST);
    return g_script.result;
}
#ifndef SCRIPTED_WITHOUT_CHECK
SCRIPTED SHORT PSWIsSupportedOID(void*, const char*) { return g_script.supported; }
#endif
SCRIPTED LONG PSWRefreshOptions(void*) { return g_script.result; }
SCRIPTED LONG PSWGetOptionValueBoolean(void*, const char* name, SHORT, SHORT* value) {
    remember(name);
    if (g_script.result == 0) *value = 1;
    return g_script.result;
}
SCRIPTED LONG PSWGetOptionValueInteger(void*, const char* name, SHORT, LONG* value) {
    remember(name);
    if (g_script.result == 0) *value = g_script.integer;
    return g_script.result;
}
SCRIPTED LONG PSWGetOptionValueUInteger(void*, const char* name, SHORT, DWORD* value) {
    remember(name);
    if (g_script.result == 0) *value = DWORD(g_script.integer);
    return g_script.result;
}
SCRIPTED LONG PSWGetOptionValueString(void*, const char* name, SHORT, char* text) {
    remember(name);
    if (g_script.result == 0) std::strcpy(text, "scripted");
    return g_script.result;
}
SCRIPTED SHORT PSWTransportAvailable(LONG protocol) {
    return SHORT((protocol == 1 && (g_script.transports & 1)) || (protocol == 2 && (g_script.transports & 2)));
}
