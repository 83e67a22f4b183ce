// The model module psextras, loaded from the module's own folder on the first question and kept
// until detach: the two-step call every question goes through.
#include "ps_model.h"

#include "ps_core.h"

namespace {

constexpr char kPsSource[] = "src\\common\\coremain";

HMODULE g_model = nullptr;
OupmFunctionFn g_function = nullptr;

}  // namespace

BOOL LoadModelFunction() {
    if (g_model && g_function) return TRUE;
    WCHAR path[MAX_PATH] = {};
    if (!BuildModelModulePath(path, WTEXT(".fpl"))) return FALSE;
    FreeModelModule();
    g_model = LoadLibraryW(path);
    if (!g_model) {
        PS_LOG(kPsLogError, "Cannot load the Printer DLL [name = %S, err = %d].", path, int(GetLastError()));
        return FALSE;
    }
    g_function = reinterpret_cast<OupmFunctionFn>(reinterpret_cast<void*>(GetProcAddress(g_model, "OupmFunction")));
    return g_function != nullptr;
}

void FreeModelModule() {
    if (g_model) FreeLibrary(g_model);
    g_model = nullptr;
    g_function = nullptr;
}

HMODULE GetModelModule() { return LoadModelFunction() ? g_model : nullptr; }

BOOL CallModelFunction(DWORD id, WORD printerType, ULONG_PTR p, ULONG_PTR q) {
    if (!LoadModelFunction()) return FALSE;
    DWORD supported = 0;
    (void)g_function(OUPF_FUNCID_ISSUPPORTED, printerType, ULONG_PTR(id), reinterpret_cast<ULONG_PTR>(&supported));
    if (!supported) return FALSE;
    (void)g_function(id, printerType, p, q);
    return TRUE;
}
