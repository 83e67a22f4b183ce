// WAB32's WABOpen over the simulation: the parameter block's file name (ANSI) is a fixture file
// of the simulated machine.
#include "mapi_sim.h"

#include "win/plat.h"

#include <cstring>
#include <string>

extern "C" __declspec(dllexport) HRESULT WINAPI WABOpen(LPADRBOOK* book, LPWABOBJECT* wab, LPWAB_PARAM param, DWORD) {
    std::filesystem::path file;
    if (param && param->szFileName && param->szFileName[0]) {
        const int n = MultiByteToWideChar(CP_ACP, 0, param->szFileName, -1, nullptr, 0);
        std::u16string name(size_t(n > 0 ? n : 1), u'\0');
        MultiByteToWideChar(CP_ACP, 0, param->szFileName, -1, reinterpret_cast<LPWSTR>(name.data()), n);
        name.resize(std::char_traits<char16_t>::length(name.c_str()));
        file = plat::hostPath(name);
        if (file.empty()) return MAPI_E_NOT_FOUND;
    }
    return plat::mapi::sim::openWab(file, book, wab);
}
