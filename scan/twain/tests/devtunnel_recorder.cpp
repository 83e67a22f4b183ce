// A device command library for the tests that forwards every StiCommand to the real one beside
// the test program and reports each operation (and an executed block's command letter) as a
// debugger-output line "StiCommand <op>[ <letter>[ <data out in hex>]]" (the data of 'L' and 'D',
// and 'I', whose bytes a test checks), so that a test sees the order of calls.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "sti_command.h"

namespace {

typedef DWORD(WINAPI* PFN_StiCommand)(DWORD, void*);

PFN_StiCommand real() {
    static PFN_StiCommand entry = [] {
        char path[MAX_PATH] = {};
        const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
        char* slash = n ? std::strrchr(path, '\\') : nullptr;
        if (!slash) return PFN_StiCommand(nullptr);
        std::strcpy(slash + 1, "devtunnel.dll");
        HMODULE library = LoadLibraryA(path);  // kept for the process: the real one holds the session
        return library ? reinterpret_cast<PFN_StiCommand>(GetProcAddress(library, "StiCommand")) : nullptr;
    }();
    return entry;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI StiCommand(DWORD op, void* arg) {
    char line[160];
    if (op == StiOpExecute && arg) {
        const auto* block = static_cast<const StiCommandBlock*>(arg);
        int n = std::snprintf(line, sizeof line, "StiCommand %lu %c", static_cast<unsigned long>(op), block->Command);
        const auto* data = static_cast<const BYTE*>(stiGetAddress(block->DataOut));
        const DWORD length = stiGetBE32(block->DataLength);
        if ((block->Command == kStiCmdStartAbort || block->Command == kStiCmdParameters || block->Command == kStiCmdReadImage) &&
            data && length <= 48) {
            n += std::snprintf(line + n, sizeof line - size_t(n), " ");
            for (DWORD i = 0; i < length; ++i) n += std::snprintf(line + n, sizeof line - size_t(n), "%02X", data[i]);
        }
    } else
        std::snprintf(line, sizeof line, "StiCommand %lu", static_cast<unsigned long>(op));
    OutputDebugStringA(line);
    PFN_StiCommand entry = real();
    return entry ? entry(op, arg) : kStiFailure;
}
