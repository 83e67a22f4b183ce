// CabFileObjectManager: a view on the one process-wide table of the pseudo-files of the running
// cabinet operation. The library's decompression callbacks carry no context, so every callback
// finds its file in this table by name or by handle.
#pragma once

#include <memory>

#include "CabAbstractFile.h"
#include "CriticalResource.h"

// A look-up's result; an owning agent deletes its file.
class SETUPCORE_API CabFileAgent {
public:
    CabFileAgent(CabAbstractFile* file, bool owned);
    ~CabFileAgent();
    CabFileAgent(CabFileAgent&& other) noexcept;
    CabFileAgent(const CabFileAgent&) = delete;
    CabFileAgent& operator=(const CabFileAgent&) = delete;
    CabAbstractFile* operator->() const;
    CabAbstractFile& operator*() const;
    bool IsOwned() const;

private:
    CabAbstractFile* m_file;
    bool m_owned;
};

class SETUPCORE_API CabFileObjectManager {
public:
    CabFileObjectManager();
    // The last view deletes every owned file and empties the table.
    ~CabFileObjectManager();
    CabFileObjectManager(const CabFileObjectManager&) = delete;
    CabFileObjectManager& operator=(const CabFileObjectManager&) = delete;

    void AddCabAbstractFile(CabAbstractFile& borrowed);
    void AddCabAbstractFile(std::unique_ptr<CabAbstractFile> owned);
    // The registered file of that exact name, or an owning agent on a new disk file of it.
    CabFileAgent GetCabAbstractFile(const CXString& name, CXString* details);
    // The registered file with that handle open, or an owning agent on a disk file of it.
    CabFileAgent GetCabAbstractFile(INT_PTR handle, CXString* details);
    // The registered file of that exact name, or null.
    CabAbstractFile* FindCabAbstractFile(const CXString& name);
    void ReleaseCabAbstractFile(const CXString& name);
    DWORD GetNumberOfRegisteredFiles() const;
    void Dump() const;

    static CriticalResource m_scCabFileObjectManagerResource;
    static unsigned m_uiNumberOfInstancesOfTheManager;
};
