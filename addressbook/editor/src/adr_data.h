// CAdrData: one complete state of both address books, with the owning containers it is made
// of, the e-mail texts, the shared-folder records and the share table of a snapshot.
#pragma once

#include "adr_member.h"

// A map from id to an object it owns.
template <class KEY, class ARG_KEY, class T, class ARG_T>
class CAdrMap : public CMap<KEY, ARG_KEY, T, ARG_T> {
public:
    CAdrMap() : CMap<KEY, ARG_KEY, T, ARG_T>(10) { this->InitHashTable(17, FALSE); }
    ~CAdrMap() override { DeleteAll(); }
    void DeleteAll() {
        POSITION pos = this->GetStartPosition();
        while (pos) {
            KEY key;
            T value;
            this->GetNextAssoc(pos, key, value);
            delete value;
        }
        this->RemoveAll();
    }
    void RemoveAndDelete(ARG_KEY key) {
        T value = nullptr;
        if (this->Lookup(key, value)) {
            delete value;
            this->RemoveKey(key);
        }
    }
    T Find(ARG_KEY key) const {
        T value = nullptr;
        return this->Lookup(key, value) ? value : nullptr;
    }
};

// A pointer array that owns its elements.
template <class T, class ARG_T>
class CAdrArray : public CArray<T, ARG_T> {
public:
    ~CAdrArray() { Clear(); }
    void Clear() {
        for (INT_PTR i = 0; i < this->GetSize(); ++i) delete this->GetAt(i);
        this->RemoveAll();
        this->FreeExtra();
    }
};

// The share table of one snapshot: server id 1..32 to the number of its shared-folder record,
// then an extra area of record numbers whose server was deleted with the sharing kept.
class CTblMap : public CMap<WORD, WORD, WORD, WORD> {
public:
    CTblMap();
    void CopyFrom(const CTblMap* source);
    BOOL IsEqual(const CTblMap* other) const;
    WORD Value(WORD key) const {
        WORD v = 0;
        Lookup(key, v);
        return v;
    }

    WORD m_wSlotCount = 32;
    WORD m_wExtraBase = 33;
    WORD m_wExtraCount = 0;
};

class CAdrSubComm {
public:
    virtual ~CAdrSubComm() = default;
    CString GetSubject() const { return m_strSubject; }
    CString GetBody() const { return m_strBody; }
    void CopyFrom(const CAdrSubComm* source);
    BOOL IsEqual(const CAdrSubComm* other) const;

    CString m_strSubject;
    CString m_strBody;
    BOOL m_bModified = FALSE;
};

// The shared-folder record the quick-setting wizard makes for a server entry.
class CAdrShareData {
public:
    CAdrShareData() = default;
    CAdrShareData(const CAdrShareData& other) { CopyFrom(&other); }
    CAdrShareData& operator=(const CAdrShareData&) = delete;
    virtual ~CAdrShareData() = default;
    void CopyFrom(const CAdrShareData* source);
    // Mode 2: the same settings, whatever their number and owner.
    BOOL IsEqual(const CAdrShareData* other, int mode) const;
    BOOL Matches(const CAdrMemberAioServer* entry) const;

    BYTE m_bShared = 0;
    BYTE m_bAutoShare = 0;
    BOOL m_bCreateUser = FALSE;
    CString m_strComputer;
    CString m_strShareName;
    CString m_strFolder;
    CString m_strPath;
    CString m_strLoginName;
    CString m_strPassword;
    short m_nRecordNo = 0;
    WORD m_wServerId = 0;
};

class CAdrData {
public:
    CAdrData() = default;
    CAdrData(const CAdrData&) = delete;
    CAdrData& operator=(const CAdrData&) = delete;

    // Each stores a copy under the object's id, replacing what was there; throws 2 for a null
    // object or one whose id is outside its range.
    CAdrMemberAioFax* PutAioFaxMember(const CAdrMemberAioFax* entry);
    CAdrMemberAioEmail* PutAioEmailMember(const CAdrMemberAioEmail* entry);
    CAdrMemberPcFax* PutPcFaxMember(const CAdrMemberPcFax* entry);
    CAdrGroupAioFax* PutAioFaxGroup(const CAdrGroupAioFax* group);
    CAdrGroupAioEmail* PutAioEmailGroup(const CAdrGroupAioEmail* group);
    CAdrGroupPcFax* PutPcFaxGroup(const CAdrGroupPcFax* group);
    // The share record replaces the entry's when it has an owner; otherwise the entry's goes.
    CAdrMemberAioServer* PutAioServerMember(const CAdrMemberAioServer* entry, const CAdrShareData* share);

    // 0, 4 when no object has the id, 2 for a null out; the copy itself may throw 2.
    int CopyAioFaxMemberById(WORD id, CAdrMemberAioFax* out) const;
    int CopyAioEmailMemberById(WORD id, CAdrMemberAioEmail* out) const;
    int CopyPcFaxMemberById(WORD id, CAdrMemberPcFax* out) const;
    int CopyAioFaxGroupById(WORD id, CAdrGroupAioFax* out) const;
    int CopyAioEmailGroupById(WORD id, CAdrGroupAioEmail* out) const;
    int CopyPcFaxGroupById(WORD id, CAdrGroupPcFax* out) const;
    int CopyAioServerMemberById(WORD id, CAdrMemberAioServer* out, CAdrShareData* share) const;

    void SetSubComm(const CAdrSubComm* source);
    void GetSubComm(CAdrSubComm* out) const;

    void ClearCategory(WORD category);
    void RemoveItem(WORD category, WORD id);
    // Copies the source's objects of the mask's categories into the destination.
    static void CopyCategories(CAdrData* destination, const CAdrData* source, WORD mask);
    // Flags every object that the baseline lacks or holds differently.
    void MarkModified(const CAdrData* baseline);
    void ClearModified(WORD bookKind);

    // Mode 0 the lowest free id, else one above the highest in use; -1 when none.
    int GetFreeId(int mode, WORD category) const;
    int CountFreeIds(int mode, WORD category) const;
    // Whether the category holds an object with the id.
    BOOL Has(WORD category, WORD id) const;
    // The number of objects of the category.
    int Count(WORD category) const;

    BOOL IsAioFaxBookEqual(const CAdrData* other) const;
    BOOL IsAioEmailBookEqual(const CAdrData* other) const;
    BOOL IsAioServerBookEqual(const CAdrData* other) const;
    BOOL IsPcFaxBookEqual(const CAdrData* other) const;
    BOOL IsSubCommEqual(const CAdrData* other) const;

    CAdrMap<WORD, WORD, CAdrMemberAioFax*, CAdrMemberAioFax*> m_mapAioFax;
    CAdrMap<WORD, WORD, CAdrMemberAioEmail*, CAdrMemberAioEmail*> m_mapAioEmail;
    CAdrMap<WORD, WORD, CAdrMemberAioServer*, CAdrMemberAioServer*> m_mapAioServer;
    CAdrMap<WORD, WORD, CAdrMemberPcFax*, CAdrMemberPcFax*> m_mapPcFax;
    CAdrMap<WORD, WORD, CAdrGroupAioFax*, CAdrGroupAioFax*> m_mapAioFaxGroup;
    CAdrMap<WORD, WORD, CAdrGroupAioEmail*, CAdrGroupAioEmail*> m_mapAioEmailGroup;
    CAdrMap<WORD, WORD, CAdrGroupPcFax*, CAdrGroupPcFax*> m_mapPcFaxGroup;
    CAdrSubComm m_subComm;
    CAdrMap<WORD, WORD, CAdrShareData*, CAdrShareData*> m_mapShare;
};

// The tree's node kinds that a paste target is named by.
enum : int {
    ADR_VIEW_BOOKS = 1,
    ADR_VIEW_DEVICE = 2,
    ADR_VIEW_FAX = 3,
    ADR_VIEW_EMAIL = 4,
    ADR_VIEW_SERVER = 5,
    ADR_VIEW_PCFAX = 6,
    ADR_VIEW_SELECTED = 7,
};
// Whether the clipboard's objects can be pasted into a node of the given kind (1..6; the caller
// resolves kind 7 to the tree's selected node and checks that the frame has both views).
BOOL AdrCanPasteKind(const CAdrData* clipboard, BOOL deviceLoaded, int viewKind);
