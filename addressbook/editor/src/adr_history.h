// CAdrHistory: the document's one source of both books' state, as up to ten snapshots with
// their share tables, changed only through edit transactions on a working copy. Every public
// operation catches the model's thrown int and answers 0.
#pragma once

#include "adr_data.h"

class CAdrHistory {
public:
    static constexpr int kMaxSnapshots = 10;

    CAdrHistory() = default;
    CAdrHistory(const CAdrHistory&) = delete;
    CAdrHistory& operator=(const CAdrHistory&) = delete;
    virtual ~CAdrHistory();

    CAdrData* GetCurrent() const { return m_nCurrent < 0 ? nullptr : m_arData[m_nCurrent]; }
    const CTblMap* GetCurrentTable() const { return m_nCurrent < 0 ? nullptr : m_arTbl[m_nCurrent]; }
    BOOL CopyCurrentInto(CAdrData* holder) const;
    int GetCount() const { return int(m_arData.GetSize()); }
    int GetCurrentIndex() const { return m_nCurrent; }

    BOOL BeginEdit();
    // Commits the working copy when something changed; previous receives the state before.
    BOOL EndEdit(CAdrData* previous);
    BOOL IsEditing() const { return m_nEdit != 0; }
    CAdrData* GetWork() const { return m_pWork; }
    const CTblMap* GetWorkTable() const { return m_pWorkTbl; }
    // The book kind a closing save transaction has written to its medium.
    void SetSaveKind(WORD kind) { m_wSaveKind = kind; }

    BOOL PutAioFaxMember(const CAdrMemberAioFax* entry);
    BOOL PutAioEmailMember(const CAdrMemberAioEmail* entry);
    BOOL PutPcFaxMember(const CAdrMemberPcFax* entry);
    BOOL PutAioFaxGroup(const CAdrGroupAioFax* group);
    BOOL PutAioEmailGroup(const CAdrGroupAioEmail* group);
    BOOL PutPcFaxGroup(const CAdrGroupPcFax* group);
    BOOL PutAioServerMember(const CAdrMemberAioServer* entry, const CAdrShareData* share);
    BOOL PutSubComm(const CAdrSubComm* texts);
    BOOL MoveAioServerMember(const CAdrMemberAioServer* entry, const CAdrMemberAioServer* old, const CAdrShareData* share);
    BOOL RemoveItem(WORD category, WORD id);
    BOOL MergeData(WORD bookKind, int mode, const CAdrData* source);
    BOOL ReplaceBook(WORD bookKind, const CAdrData* source, int mode);

    BOOL AssignAioFaxId(CAdrMemberAioFax* object, int mode) { return Assign(object, mode, ADR_AIOFAX_MEMBER); }
    BOOL AssignAioEmailId(CAdrMemberAioEmail* object, int mode) { return Assign(object, mode, ADR_AIOEMAIL_MEMBER); }
    BOOL AssignAioServerId(CAdrMemberAioServer* object, int mode) {
        return Assign(object, mode, ADR_AIOSERVER_MEMBER);
    }
    BOOL AssignAioFaxGroupId(CAdrGroupAioFax* object, int mode) { return Assign(object, mode, ADR_AIOFAX_GROUP); }
    BOOL AssignAioEmailGroupId(CAdrGroupAioEmail* object, int mode) {
        return Assign(object, mode, ADR_AIOEMAIL_GROUP);
    }
    BOOL AssignPcFaxId(CAdrMemberPcFax* object) { return Assign(object, 0, ADR_PCFAX_MEMBER); }
    BOOL AssignPcFaxGroupId(CAdrGroupPcFax* object) { return Assign(object, 0, ADR_PCFAX_GROUP); }

    void AppendShareRecord(const CAdrShareData* record);
    BOOL CopyShareRecords(CAdrArray<CAdrShareData*, CAdrShareData*>* out) const;
    void SetShareRecords(const CAdrArray<CAdrShareData*, CAdrShareData*>& records);
    BOOL AttachShareRecords(CAdrData* holder);

    BOOL CanUndo() const { return m_nCurrent > 0; }
    BOOL CanRedo() const { return m_nCurrent >= 0 && m_nCurrent + 1 < GetCount(); }
    BOOL Undo();
    BOOL Redo();

private:
    template <class T> BOOL Assign(T* object, int mode, WORD category);
    // Runs a change of the open transaction; a thrown int leaves the counter as it was.
    template <class F> BOOL Change(F&& change);
    void Commit();
    void RewriteAfterSave();
    void DeleteAt(int index);

    CAdrArray<CAdrShareData*, CAdrShareData*> m_arShare;
    int m_nCurrent = -1;
    CAdrArray<CAdrData*, CAdrData*> m_arData;
    CAdrArray<CTblMap*, CTblMap*> m_arTbl;
    int m_nEdit = 0;
    CAdrData* m_pWork = nullptr;
    CTblMap* m_pWorkTbl = nullptr;
    WORD m_wSaveKind = 0;
};

template <class T> inline BOOL CAdrHistory::Assign(T* object, int mode, WORD category) {
    if (!m_pWork || !object) return FALSE;
    const int id = m_pWork->GetFreeId(mode, category);
    if (id < 1) return FALSE;
    try {
        object->SetId(WORD(id));
    } catch (int) {
        return FALSE;
    }
    return TRUE;
}
