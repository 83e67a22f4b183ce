// CabFileObjectManager: the shared table under its lock.
#include "CabFileObjectManager.h"

#include <vector>

#include "CabFile.h"
#include "ZantoUtilities.h"

namespace {

struct Entry {
    CabAbstractFile* file;
    bool owned;
};

std::vector<Entry>& table() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

CriticalResource CabFileObjectManager::m_scCabFileObjectManagerResource(CXString(WTEXT("CabFileObjectManager")));
unsigned CabFileObjectManager::m_uiNumberOfInstancesOfTheManager = 0;

#define HOLD_TABLE() OwnedCriticalResource hold(m_scCabFileObjectManagerResource, CXString(__func__), __LINE__)

CabFileAgent::CabFileAgent(CabAbstractFile* file, bool owned) : m_file(file), m_owned(owned) {}
CabFileAgent::CabFileAgent(CabFileAgent&& other) noexcept : m_file(other.m_file), m_owned(other.m_owned) {
    other.m_file = nullptr;
    other.m_owned = false;
}
CabFileAgent::~CabFileAgent() {
    if (m_owned) delete m_file;
}
CabAbstractFile* CabFileAgent::operator->() const { return m_file; }
CabAbstractFile& CabFileAgent::operator*() const { return *m_file; }
bool CabFileAgent::IsOwned() const { return m_owned; }

CabFileObjectManager::CabFileObjectManager() {
    HOLD_TABLE();
    ++m_uiNumberOfInstancesOfTheManager;
}

CabFileObjectManager::~CabFileObjectManager() {
    try {
        HOLD_TABLE();
        if (m_uiNumberOfInstancesOfTheManager == 1) {
            for (Entry& e : table())
                if (e.owned) delete e.file;
            table().clear();
        }
        --m_uiNumberOfInstancesOfTheManager;
    } catch (const std::exception& e) {
        ZantoUtilities::debugDisplayExceptionMessage(
            nullptr, &e, "CabFileObjectManager::~CabFileObjectManager()",
            "Exception thrown while trying to remove file information objects and delete owned CabAbstractFile objects.");
    }
}

void CabFileObjectManager::AddCabAbstractFile(CabAbstractFile& borrowed) {
    HOLD_TABLE();
    table().push_back(Entry{&borrowed, false});
}
void CabFileObjectManager::AddCabAbstractFile(std::unique_ptr<CabAbstractFile> owned) {
    HOLD_TABLE();
    table().push_back(Entry{owned.get(), true});
    (void)owned.release();
}

CabAbstractFile* CabFileObjectManager::FindCabAbstractFile(const CXString& name) {
    HOLD_TABLE();
    for (Entry& e : table())
        if (e.file->GetFullName().Compare(name) == 0 && e.file->GetFullName().GetLength() == name.GetLength())
            return e.file;
    return nullptr;
}

CabFileAgent CabFileObjectManager::GetCabAbstractFile(const CXString& name, CXString* details) {
    HOLD_TABLE();
    if (CabAbstractFile* found = FindCabAbstractFile(name)) return CabFileAgent(found, false);
    auto* file = new CabFile(name);
    file->SetErrorDetailsLocation(details);
    return CabFileAgent(file, true);
}

CabFileAgent CabFileObjectManager::GetCabAbstractFile(INT_PTR handle, CXString* details) {
    HOLD_TABLE();
    for (Entry& e : table())
        if (e.file->IsOpenFileInstance(handle)) return CabFileAgent(e.file, false);
    auto* file = new CabFile(handle);
    file->SetErrorDetailsLocation(details);
    return CabFileAgent(file, true);
}

void CabFileObjectManager::ReleaseCabAbstractFile(const CXString& name) {
    HOLD_TABLE();
    std::vector<Entry>& entries = table();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->file->GetFullName().Compare(name) == 0 && it->file->GetFullName().GetLength() == name.GetLength()) {
            if (it->owned) delete it->file;
            entries.erase(it);
            return;
        }
    }
}

DWORD CabFileObjectManager::GetNumberOfRegisteredFiles() const {
    HOLD_TABLE();
    return DWORD(table().size());
}

void CabFileObjectManager::Dump() const {
    HOLD_TABLE();
    for (const Entry& e : table()) e.file->Dump();
}
