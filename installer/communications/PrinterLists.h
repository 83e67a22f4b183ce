// The exported lists built on the containers: found printers, the PC's interfaces, the models
// to install, printers keyed by a chosen field and tag/value pairs. Every list stores its own
// copy of a record handed to it; the caller keeps its record.
#pragma once

#include "CommRecords.h"
#include "ObList.h"
#include "ZantoContainers.h"

using CommunicationsLibrary::Printer;
using CommunicationsLibrary::PrinterToInstall;

class NETCOMM_API CPrinterCollection : public CZantoVector<Printer> {
public:
    CPrinterCollection() = default;
    ~CPrinterCollection() override;
    void AddItem(Printer* printer);
    size_t InsertItem(Printer* printer, size_t index);
    Printer* GetItem(size_t index);
    using CZantoVector<Printer>::RemoveItem;
    size_t RemoveItem(Printer* printer);

private:
    static Printer* Copy(const Printer* printer);
};

class NETCOMM_API CPrinterList : public CPrinterCollection {};

class NETCOMM_API CHostAttributesList : public CZantoVector<HostAttributes> {
public:
    CHostAttributesList() = default;
    ~CHostAttributesList() override;
    void AddItem(HostAttributes* host);
    HostAttributes* GetItem(size_t index);
};

// One supported model as a list element.
class NETCOMM_API CPrinterToInstall : public CObject {
public:
    explicit CPrinterToInstall(const PrinterToInstall& record) : m_record(record) {}
    PrinterToInstall m_record;
};

class NETCOMM_API CListOfPrintersToInstall : public CObList {
public:
    CListOfPrintersToInstall() = default;
    CListOfPrintersToInstall(const CListOfPrintersToInstall& other);
    // Appends a copy of every element of `other` (this list is not emptied first).
    CListOfPrintersToInstall& operator=(const CListOfPrintersToInstall& other);
    ~CListOfPrintersToInstall() override;

    // Allocated and freed inside this module, whichever module asks.
    static void* operator new(size_t size);
    static void operator delete(void* memory);

    void InsertItem(PrinterToInstall* record);
    int GetSize() const { return GetCount(); }
    PrinterToInstall* GetItem(int index) const;
    // The first record whose SysObjectID, or else whose Model, equals the text; both fields of
    // an element are compared before the next element.
    PrinterToInstall* GetItem(const WCHAR* text) const;
    bool FindItem(const WCHAR* text) const { return GetItem(text) != nullptr; }
    PrinterToInstall* GetItem(const PrinterToInstall* record) const;
    PrinterToInstall* GetItem(const Printer* printer) const;
    void RemoveAll();

private:
    PrinterToInstall* Match(const WCHAR* sysObjectId, const WCHAR* model) const;
};

// A fixed underlying type: callers may pass any number, which keys by Name.
enum KEY_TYPE : int { KEY_PORT = 0, KEY_NAME = 1, KEY_SHARENAME = 2 };

class NETCOMM_API CEnumListOfPrinters : public CZantoMap<const WCHAR*, Printer, CompareTCHAR> {
public:
    CEnumListOfPrinters() = default;
    ~CEnumListOfPrinters() override;
    // Stores a copy keyed by the chosen field of the copy; false (nothing stored) for a null
    // record or a key already present.
    bool InsertItem(KEY_TYPE key, const Printer* printer);
};

class NETCOMM_API CTagValueList : public CZantoMap<const WCHAR*, TagValue, CompareTCHAR> {
public:
    CTagValueList() = default;
    CTagValueList(const CTagValueList& other);
    CTagValueList& operator=(const CTagValueList& other);
    ~CTagValueList() override;
    // Stores a copy keyed by the copy's Tag; the text argument is not used.
    bool InsertItem(const WCHAR* text, const TagValue* element);

private:
    void CopyFrom(const CTagValueList& other);
};

struct TagValuePair {
    WCHAR Tag[CommunicationsLibrary::kTextUnits];
    WCHAR Value[CommunicationsLibrary::kTextUnits];
    CTagValueList List;
};
