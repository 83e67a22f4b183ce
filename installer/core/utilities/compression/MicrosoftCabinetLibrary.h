// MicrosoftCabinetLibrary: the system's cabinet library, loaded by name for one cabinet
// operation, with its nine compression and decompression functions bound by export name.
#pragma once

// The cabinet interfaces' headers need the Windows types first.
#include <windows.h>

#include <fci.h>
#include <fdi.h>

#include "CXString.h"

class SETUPCORE_API MicrosoftCabinetLibrary {
public:
    // Loads the library and binds the nine functions; ExceptionCabinetLibraryConstructionFailure
    // when it cannot be loaded or one is missing (the module is freed first).
    MicrosoftCabinetLibrary();
    ~MicrosoftCabinetLibrary();
    MicrosoftCabinetLibrary(const MicrosoftCabinetLibrary&) = delete;
    MicrosoftCabinetLibrary& operator=(const MicrosoftCabinetLibrary&) = delete;

    static decltype(&FCICreate) m_spfnFCICreate;
    static decltype(&FCIAddFile) m_spfnFCIAddFile;
    static decltype(&FCIFlushCabinet) m_spfnFCIFlushCabinet;
    static decltype(&FCIFlushFolder) m_spfnFCIFlushFolder;
    static decltype(&FCIDestroy) m_spfnFCIDestroy;
    static decltype(&FDICreate) m_spfnFDICreate;
    static decltype(&FDIIsCabinet) m_spfnFDIIsCabinet;
    static decltype(&FDICopy) m_spfnFDICopy;
    static decltype(&FDIDestroy) m_spfnFDIDestroy;

    // The module loaded: "cabinet.dll". Tests name a missing one to see the failure.
    static const WCHAR* m_spszLibraryName;

private:
    HMODULE m_module;
};
