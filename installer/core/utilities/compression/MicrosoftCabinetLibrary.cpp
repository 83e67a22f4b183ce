// MicrosoftCabinetLibrary: loading and binding.
#include "MicrosoftCabinetLibrary.h"

#include "ZantoException.h"
#include "ZantoUtilities.h"

decltype(&FCICreate) MicrosoftCabinetLibrary::m_spfnFCICreate = nullptr;
decltype(&FCIAddFile) MicrosoftCabinetLibrary::m_spfnFCIAddFile = nullptr;
decltype(&FCIFlushCabinet) MicrosoftCabinetLibrary::m_spfnFCIFlushCabinet = nullptr;
decltype(&FCIFlushFolder) MicrosoftCabinetLibrary::m_spfnFCIFlushFolder = nullptr;
decltype(&FCIDestroy) MicrosoftCabinetLibrary::m_spfnFCIDestroy = nullptr;
decltype(&FDICreate) MicrosoftCabinetLibrary::m_spfnFDICreate = nullptr;
decltype(&FDIIsCabinet) MicrosoftCabinetLibrary::m_spfnFDIIsCabinet = nullptr;
decltype(&FDICopy) MicrosoftCabinetLibrary::m_spfnFDICopy = nullptr;
decltype(&FDIDestroy) MicrosoftCabinetLibrary::m_spfnFDIDestroy = nullptr;
const WCHAR* MicrosoftCabinetLibrary::m_spszLibraryName = WTEXT("cabinet.dll");

namespace {

template <class F>
bool bind(HMODULE module, F& target, const char* name) {
    target = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return target != nullptr;
}

}  // namespace

MicrosoftCabinetLibrary::MicrosoftCabinetLibrary() : m_module(LoadLibraryW(m_spszLibraryName)) {
    const char* const function = "MicrosoftCabinetLibrary::MicrosoftCabinetLibrary";
    if (!m_module)
        ZANTO_THROW(ExceptionCabinetLibraryConstructionFailure, function,
                    ZantoUtilities::formatString(WTEXT("Failed to load '%s'! %s"), m_spszLibraryName,
                                                 static_cast<const WCHAR*>(
                                                     ZantoUtilities::FormatLastErrorDisplayString(GetLastError()))));
    const bool bound = bind(m_module, m_spfnFCICreate, "FCICreate") && bind(m_module, m_spfnFCIAddFile, "FCIAddFile") &&
                       bind(m_module, m_spfnFCIFlushCabinet, "FCIFlushCabinet") &&
                       bind(m_module, m_spfnFCIFlushFolder, "FCIFlushFolder") &&
                       bind(m_module, m_spfnFCIDestroy, "FCIDestroy") && bind(m_module, m_spfnFDICreate, "FDICreate") &&
                       bind(m_module, m_spfnFDIIsCabinet, "FDIIsCabinet") && bind(m_module, m_spfnFDICopy, "FDICopy") &&
                       bind(m_module, m_spfnFDIDestroy, "FDIDestroy");
    if (!bound) {
        FreeLibrary(m_module);
        m_module = nullptr;
        ZANTO_THROW(ExceptionCabinetLibraryConstructionFailure, function,
                    ZantoUtilities::formatString(WTEXT("'%s' lacks a cabinet function!"), m_spszLibraryName));
    }
}

MicrosoftCabinetLibrary::~MicrosoftCabinetLibrary() {
    if (m_module) FreeLibrary(m_module);
}
