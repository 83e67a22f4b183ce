// The copying lists. Text-keyed maps key an entry by a field inside its own stored copy, since
// the map keeps only the key's pointer.
#include "PrinterLists.h"

CPrinterCollection::~CPrinterCollection() { RemoveAll(); }

Printer* CPrinterCollection::Copy(const Printer* printer) {
    auto* copy = new Printer;
    *copy = *printer;
    return copy;
}

void CPrinterCollection::AddItem(Printer* printer) {
    if (!printer) return;
    Printer* copy = Copy(printer);
    CZantoVector<Printer>::AddItem(copy);
}

size_t CPrinterCollection::InsertItem(Printer* printer, size_t index) {
    if (!printer || index > GetSize()) return npos;
    Printer* copy = Copy(printer);
    return CZantoVector<Printer>::InsertItem(copy, index);
}

Printer* CPrinterCollection::GetItem(size_t index) {
    return index < GetSize() ? CZantoVector<Printer>::GetItem(index) : nullptr;
}

size_t CPrinterCollection::RemoveItem(Printer* printer) { return CZantoVector<Printer>::RemoveItem(printer); }

CHostAttributesList::~CHostAttributesList() { RemoveAll(); }

void CHostAttributesList::AddItem(HostAttributes* host) {
    if (!host) return;
    auto* copy = new HostAttributes(*host);
    CZantoVector<HostAttributes>::AddItem(copy);
}

HostAttributes* CHostAttributesList::GetItem(size_t index) {
    return index < GetSize() ? CZantoVector<HostAttributes>::GetItem(index) : nullptr;
}

CListOfPrintersToInstall::CListOfPrintersToInstall(const CListOfPrintersToInstall& other) : CObList() {
    *this = other;
}

CListOfPrintersToInstall& CListOfPrintersToInstall::operator=(const CListOfPrintersToInstall& other) {
    if (&other == this) return *this;
    for (POSITION p = other.GetHeadPosition(); p;) {
        auto* element = static_cast<CPrinterToInstall*>(const_cast<CListOfPrintersToInstall&>(other).GetNext(p));
        InsertItem(&element->m_record);
    }
    return *this;
}

CListOfPrintersToInstall::~CListOfPrintersToInstall() { RemoveAll(); }

void* CListOfPrintersToInstall::operator new(size_t size) { return ::operator new(size); }
void CListOfPrintersToInstall::operator delete(void* memory) { ::operator delete(memory); }

void CListOfPrintersToInstall::InsertItem(PrinterToInstall* record) {
    if (record) AddTail(new CPrinterToInstall(*record));
}

PrinterToInstall* CListOfPrintersToInstall::GetItem(int index) const {
    POSITION p = FindIndex(index);
    return p ? &static_cast<CPrinterToInstall*>(GetAt(p))->m_record : nullptr;
}

PrinterToInstall* CListOfPrintersToInstall::Match(const WCHAR* sysObjectId, const WCHAR* model) const {
    for (POSITION p = GetHeadPosition(); p;) {
        PrinterToInstall& r = static_cast<CPrinterToInstall*>(GetNext(p))->m_record;
        if ((sysObjectId && SameText(r.SysObjectID, sysObjectId)) || (model && SameText(r.Model, model))) return &r;
    }
    return nullptr;
}

PrinterToInstall* CListOfPrintersToInstall::GetItem(const WCHAR* text) const {
    return text ? Match(text, text) : nullptr;
}

PrinterToInstall* CListOfPrintersToInstall::GetItem(const PrinterToInstall* record) const {
    return record ? Match(record->SysObjectID, record->Model) : nullptr;
}

PrinterToInstall* CListOfPrintersToInstall::GetItem(const Printer* printer) const {
    return printer ? Match(printer->SysObjectID, printer->Model) : nullptr;
}

void CListOfPrintersToInstall::RemoveAll() {
    while (!IsEmpty()) delete RemoveHead();
    CObList::RemoveAll();
}

CEnumListOfPrinters::~CEnumListOfPrinters() { RemoveAll(); }

bool CEnumListOfPrinters::InsertItem(KEY_TYPE key, const Printer* printer) {
    if (!printer) return false;
    auto* copy = new Printer(*printer);
    const WCHAR* field = copy->Name;
    if (key == KEY_PORT) field = copy->Port;
    else if (key == KEY_SHARENAME) field = copy->ShareName;
    if (CZantoMap::InsertItem(field, copy)) return true;
    delete copy;
    return false;
}

CTagValueList::CTagValueList(const CTagValueList& other) : CZantoMap() { CopyFrom(other); }

CTagValueList& CTagValueList::operator=(const CTagValueList& other) {
    if (&other != this) CopyFrom(other);
    return *this;
}

CTagValueList::~CTagValueList() { RemoveAll(); }

void CTagValueList::CopyFrom(const CTagValueList& other) {
    for (size_t i = 0; i < other.GetSize(); ++i) InsertItem(nullptr, other.CZantoMap::GetItem(i));
}

bool CTagValueList::InsertItem(const WCHAR*, const TagValue* element) {
    if (!element) return false;
    auto* copy = new TagValue(*element);
    if (CZantoMap::InsertItem(copy->Tag, copy)) return true;
    delete copy;
    return false;
}
