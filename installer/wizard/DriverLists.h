// The records through which a caller says what queuewizard installs: a driver (DriverInfo) with
// its target environments (EnvironmentForInstall, keyed by OS key in CEnvironmentList), and the
// list of drivers (CDriverList) the proxy matches the selected printers against.
#pragma once

#include <afx.h>

#include "CommRecords.h"
#include "QueueWizardApi.h"
#include "ZantoContainers.h"

using CommunicationsLibrary::Printer;

inline constexpr size_t kQwzText = 64;
inline constexpr size_t kQwzFolder = 260;

struct QUEUEWIZARD_API EnvironmentForInstall {
    EnvironmentForInstall();
    WCHAR OsKey[kQwzText];
    WCHAR Environment[kQwzText];
    WCHAR Platform[kQwzText];
    WCHAR Architecture[kQwzText];
    WCHAR InfFile[kQwzText];
    WCHAR DriverFolder[kQwzFolder];
};

class QUEUEWIZARD_API CEnvironmentList : public CZantoMap<const WCHAR*, EnvironmentForInstall, CompareTCHAR> {
public:
    CEnvironmentList() = default;
    CEnvironmentList(const CEnvironmentList& other);
    // Adds copies of the other list's records whose keys are not here yet (nothing is cleared).
    CEnvironmentList& operator=(const CEnvironmentList& other);
    ~CEnvironmentList() override;

    // A copy keyed by the record's own OS key (the key argument is not read): 1 added, 0 when
    // a record of that key is there already.
    int InsertItem(WCHAR* key, EnvironmentForInstall* record);
    EnvironmentForInstall* GetItem(int index) const;
    EnvironmentForInstall* GetItem(const WCHAR* key) const;
    int GetSize() const { return int(CZantoMap::GetSize()); }
    // The index, or -1 when it is out of range.
    int RemoveItem(int index);
    void RemoveAll() { CZantoMap::RemoveAll(); }
};

struct QUEUEWIZARD_API DriverInfo {
    DriverInfo();
    DriverInfo(const DriverInfo& other);
    DriverInfo& operator=(const DriverInfo& other);

    WCHAR ModelName[kQwzText];
    WCHAR SecondModelName[kQwzText];
    WCHAR SysObjectID[kQwzText];
    CEnvironmentList Environments;
    WCHAR DriverName[kQwzText];
    WCHAR DataFile[kQwzText];
    WCHAR ConfigFile[kQwzText];
    WCHAR HelpFile[kQwzText];
    WCHAR PortMonitor[kQwzText];
    WCHAR LanguageMonitor[kQwzText];
    WCHAR SpareTextA[kQwzText];
    WCHAR SpareTextB[kQwzText];
    WCHAR DriverFile[kQwzText];
    WCHAR DefaultDataType[kQwzText];
    WCHAR SpareTextC[kQwzText];
    int32_t DeviceNotSelectedTimeout;
    int32_t TransmissionRetryTimeout;
    int32_t SpareNumberA;
    int32_t SpareNumberB;
    int32_t Installed;

private:
    void copyValues(const DriverInfo& other);
};

// A list element holding one DriverInfo by value.
class QUEUEWIZARD_API CDriverInfo : public CObject {
public:
    explicit CDriverInfo(const DriverInfo& info) : m_info(info) {}
    DriverInfo m_info;
};

class QUEUEWIZARD_API CDriverList : public CObList {
public:
    CDriverList() = default;
    CDriverList(const CDriverList&) = delete;
    CDriverList& operator=(const CDriverList&) = delete;
    ~CDriverList() override;

    // Made and freed on this library's heap whichever module asks.
    static void* operator new(size_t size);
    static void operator delete(void* memory);

    // Appends a copy; 0.
    int InsertItem(DriverInfo* info);
    int GetSize() const { return int(GetCount()); }
    DriverInfo* GetItem(int index) const;
    // The first record whose SysObjectID, or else model name, equals the text.
    DriverInfo* GetItem(const WCHAR* text) const;
    // The first record whose SysObjectID, model name or second model name equals the printer's
    // (SysObjectID against SysObjectID, both names against the model), record by record.
    DriverInfo* GetItem(const Printer* printer) const;
    void RemoveAll();
};
