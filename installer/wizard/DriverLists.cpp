// The driver and environment records and their lists.
#include "DriverLists.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "MISCText.h"

EnvironmentForInstall::EnvironmentForInstall() { std::memset(this, 0, sizeof *this); }

CEnvironmentList::CEnvironmentList(const CEnvironmentList& other) : CZantoMap() { *this = other; }

CEnvironmentList& CEnvironmentList::operator=(const CEnvironmentList& other) {
    if (this == &other) return *this;
    for (int i = 0; i < other.GetSize(); ++i) InsertItem(nullptr, other.GetItem(i));
    return *this;
}

CEnvironmentList::~CEnvironmentList() { RemoveAll(); }

int CEnvironmentList::InsertItem(WCHAR*, EnvironmentForInstall* record) {
    if (!record || CZantoMap::FindItem(record->OsKey)) return 0;
    EnvironmentForInstall* copy = new EnvironmentForInstall(*record);
    // The map keys by the copy's own text, which lives as long as the record does.
    if (!CZantoMap::InsertItem(copy->OsKey, copy)) {
        delete copy;
        return 0;
    }
    return 1;
}

EnvironmentForInstall* CEnvironmentList::GetItem(int index) const {
    return index < 0 ? nullptr : CZantoMap::GetItem(size_t(index));
}

EnvironmentForInstall* CEnvironmentList::GetItem(const WCHAR* key) const {
    return key ? CZantoMap::GetItem(key) : nullptr;
}

int CEnvironmentList::RemoveItem(int index) {
    if (index < 0 || index >= GetSize()) return -1;
    CZantoMap::RemoveItem(size_t(index));
    return index;
}

DriverInfo::DriverInfo()
    : ModelName{}, SecondModelName{}, SysObjectID{}, DriverName{}, DataFile{}, ConfigFile{}, HelpFile{}, PortMonitor{},
      LanguageMonitor{}, SpareTextA{}, SpareTextB{}, DriverFile{}, DefaultDataType{}, SpareTextC{},
      DeviceNotSelectedTimeout(-1), TransmissionRetryTimeout(-1), SpareNumberA(-1), SpareNumberB(0), Installed(0) {}

DriverInfo::DriverInfo(const DriverInfo& other) : Environments(other.Environments) { copyValues(other); }

DriverInfo& DriverInfo::operator=(const DriverInfo& other) {
    if (this == &other) return *this;
    Environments = other.Environments;
    copyValues(other);
    return *this;
}

void DriverInfo::copyValues(const DriverInfo& o) {
    const struct {
        WCHAR* to;
        const WCHAR* from;
    } texts[] = {{ModelName, o.ModelName},         {SecondModelName, o.SecondModelName}, {SysObjectID, o.SysObjectID},
                 {DriverName, o.DriverName},       {DataFile, o.DataFile},               {ConfigFile, o.ConfigFile},
                 {HelpFile, o.HelpFile},           {PortMonitor, o.PortMonitor},         {LanguageMonitor, o.LanguageMonitor},
                 {SpareTextA, o.SpareTextA},       {SpareTextB, o.SpareTextB},           {DriverFile, o.DriverFile},
                 {DefaultDataType, o.DefaultDataType}, {SpareTextC, o.SpareTextC}};
    for (const auto& t : texts) std::memcpy(t.to, t.from, kQwzText * sizeof(WCHAR));
    DeviceNotSelectedTimeout = o.DeviceNotSelectedTimeout;
    TransmissionRetryTimeout = o.TransmissionRetryTimeout;
    SpareNumberA = o.SpareNumberA;
    SpareNumberB = o.SpareNumberB;
    Installed = o.Installed;
}

CDriverList::~CDriverList() { RemoveAll(); }

void* CDriverList::operator new(size_t size) {
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

void CDriverList::operator delete(void* memory) { std::free(memory); }

int CDriverList::InsertItem(DriverInfo* info) {
    if (info) AddTail(new CDriverInfo(*info));
    return 0;
}

DriverInfo* CDriverList::GetItem(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    POSITION at = FindIndex(index);
    return at ? &static_cast<CDriverInfo*>(GetAt(at))->m_info : nullptr;
}

namespace {
bool filledAndSame(const WCHAR* a, const WCHAR* b) { return a[0] != 0 && b && wcscmp(a, b) == 0; }
}  // namespace

DriverInfo* CDriverList::GetItem(const WCHAR* text) const {
    if (!text) return nullptr;
    for (POSITION at = GetHeadPosition(); at;) {
        DriverInfo& info = static_cast<CDriverInfo*>(GetNext(at))->m_info;
        if (filledAndSame(info.SysObjectID, text) || filledAndSame(info.ModelName, text)) return &info;
    }
    return nullptr;
}

DriverInfo* CDriverList::GetItem(const Printer* printer) const {
    if (!printer) return nullptr;
    for (POSITION at = GetHeadPosition(); at;) {
        DriverInfo& info = static_cast<CDriverInfo*>(GetNext(at))->m_info;
        if (filledAndSame(info.SysObjectID, printer->SysObjectID) || filledAndSame(info.ModelName, printer->Model) ||
            filledAndSame(info.SecondModelName, printer->Model))
            return &info;
    }
    return nullptr;
}

void CDriverList::RemoveAll() {
    for (POSITION at = GetHeadPosition(); at;) delete static_cast<CDriverInfo*>(GetNext(at));
    CObList::RemoveAll();
}
