// The edit history: transactions on a working copy, commits, undo and redo, and the rewriting
// of older snapshots after a book was saved, so undo never brings back an unsaved saved book.
#include "adr_history.h"

#include "contactbook_resource.h"

#include <afxwin.h>

CAdrHistory::~CAdrHistory() {
    delete m_pWork;
    delete m_pWorkTbl;
}

BOOL CAdrHistory::CopyCurrentInto(CAdrData* holder) const {
    const CAdrData* current = GetCurrent();
    if (!current || !holder) return FALSE;
    try {
        CAdrData::CopyCategories(holder, current, ADR_MASK_ALL);
    } catch (int) {
        return FALSE;
    }
    return TRUE;
}

BOOL CAdrHistory::BeginEdit() {
    if (m_nEdit != 0) return FALSE;
    auto* work = new CAdrData;
    auto* table = new CTblMap;
    try {
        if (const CAdrData* current = GetCurrent()) CAdrData::CopyCategories(work, current, ADR_MASK_ALL);
        if (const CTblMap* currentTable = GetCurrentTable()) table->CopyFrom(currentTable);
    } catch (int) {
        delete work;
        delete table;
        return FALSE;
    }
    m_pWork = work;
    m_pWorkTbl = table;
    m_nEdit = 1;
    m_wSaveKind = 0;
    return TRUE;
}

BOOL CAdrHistory::EndEdit(CAdrData* previous) {
    if (m_nEdit == 0) return FALSE;
    if (m_nEdit == 1) {
        delete m_pWork;
        delete m_pWorkTbl;
        m_pWork = nullptr;
        m_pWorkTbl = nullptr;
        m_nEdit = 0;
        return FALSE;
    }
    if (previous && GetCurrent()) {
        try {
            CAdrData::CopyCategories(previous, GetCurrent(), ADR_MASK_ALL);
        } catch (int) {
        }
    }
    Commit();
    m_pWork = nullptr;
    m_pWorkTbl = nullptr;
    m_nEdit = 0;
    return TRUE;
}

void CAdrHistory::DeleteAt(int index) {
    delete m_arData[index];
    delete m_arTbl[index];
    m_arData.RemoveAt(index);
    m_arTbl.RemoveAt(index);
}

void CAdrHistory::Commit() {
    if (m_nCurrent < 0) {
        m_arData.Add(m_pWork);
        m_arTbl.Add(m_pWorkTbl);
        m_nCurrent = 0;
        m_wSaveKind = 0;
        return;
    }
    while (GetCount() > m_nCurrent + 1) DeleteAt(GetCount() - 1);
    if (m_wSaveKind == 0) {
        m_arData.Add(m_pWork);
        m_arTbl.Add(m_pWorkTbl);
        if (GetCount() > kMaxSnapshots)
            DeleteAt(0);
        else
            ++m_nCurrent;
        return;
    }
    delete m_arData[m_nCurrent];
    delete m_arTbl[m_nCurrent];
    m_arData[m_nCurrent] = m_pWork;
    m_arTbl[m_nCurrent] = m_pWorkTbl;
    RewriteAfterSave();
    m_wSaveKind = 0;
}

void CAdrHistory::RewriteAfterSave() {
    if (GetCount() < 2) return;
    CAdrData* newest = m_arData[GetCount() - 1];
    CTblMap* newestTable = m_arTbl[GetCount() - 1];
    if (m_wSaveKind == ADR_BOOK_ALL) {
        while (GetCount() > 1) DeleteAt(0);
        m_nCurrent = 0;
        return;
    }
    const bool pcfaxSaved = m_wSaveKind == ADR_BOOK_PCFAX;
    // A step that differs from the next kept one only in the saved book is no step any more.
    const CAdrData* reference = newest;
    const CTblMap* referenceTable = newestTable;
    for (int i = GetCount() - 2; i >= 0; --i) {
        const CAdrData* visited = m_arData[i];
        const CTblMap* visitedTable = m_arTbl[i];
        bool otherBookEqual;
        if (pcfaxSaved)
            otherBookEqual = visited->IsAioFaxBookEqual(reference) && visited->IsAioEmailBookEqual(reference) &&
                             visited->IsAioServerBookEqual(reference) && visited->IsSubCommEqual(reference) &&
                             visitedTable->IsEqual(referenceTable);
        else
            otherBookEqual = visited->IsPcFaxBookEqual(reference);
        if (otherBookEqual) {
            DeleteAt(i);
            --m_nCurrent;
        } else {
            reference = visited;
            referenceTable = visitedTable;
        }
    }
    for (int i = 0; i < GetCount() - 1; ++i) {
        CAdrData::CopyCategories(m_arData[i], newest, pcfaxSaved ? ADR_MASK_PCFAX : ADR_MASK_DEVICE);
        if (!pcfaxSaved) m_arTbl[i]->CopyFrom(newestTable);
    }
}

template <class F> BOOL CAdrHistory::Change(F&& change) {
    if (!m_pWork) return FALSE;
    try {
        change();
    } catch (int) {
        return FALSE;
    }
    ++m_nEdit;
    return TRUE;
}

// A flagged copy of the object goes into the working copy.
#define ADR_HISTORY_PUT(Name, Type)                            \
    BOOL CAdrHistory::Name(const Type* object) {               \
        if (!object) return FALSE;                             \
        return Change([&] {                                    \
            Type copy(*object);                                \
            copy.m_bModified = TRUE;                           \
            copy.SetId(object->m_wId);                         \
            m_pWork->Name(&copy);                              \
        });                                                    \
    }
ADR_HISTORY_PUT(PutAioFaxMember, CAdrMemberAioFax)
ADR_HISTORY_PUT(PutAioEmailMember, CAdrMemberAioEmail)
ADR_HISTORY_PUT(PutPcFaxMember, CAdrMemberPcFax)
ADR_HISTORY_PUT(PutAioFaxGroup, CAdrGroupAioFax)
ADR_HISTORY_PUT(PutAioEmailGroup, CAdrGroupAioEmail)
ADR_HISTORY_PUT(PutPcFaxGroup, CAdrGroupPcFax)
#undef ADR_HISTORY_PUT

BOOL CAdrHistory::PutAioServerMember(const CAdrMemberAioServer* entry, const CAdrShareData* share) {
    if (!entry) return FALSE;
    return Change([&] {
        CAdrMemberAioServer copy;
        copy.CopyFrom(entry);
        copy.m_bModified = TRUE;
        m_pWork->PutAioServerMember(&copy, share);
    });
}

BOOL CAdrHistory::PutSubComm(const CAdrSubComm* texts) {
    return Change([&] { m_pWork->SetSubComm(texts); });
}

BOOL CAdrHistory::MoveAioServerMember(const CAdrMemberAioServer* entry, const CAdrMemberAioServer* old,
                                      const CAdrShareData* share) {
    if (!entry || !old) return FALSE;
    return Change([&] {
        CAdrMemberAioServer copy;
        copy.CopyFrom(entry);
        copy.m_bModified = TRUE;
        const WORD from = old->m_wId, to = copy.m_wId;
        m_pWork->PutAioServerMember(&copy, share);
        if (from == to) return;  // nothing moved: the old slot is the new one
        m_pWork->RemoveItem(ADR_AIOSERVER_MEMBER, from);
        const WORD value = from < m_pWorkTbl->m_wExtraBase ? m_pWorkTbl->Value(from) : 0;
        if (to < m_pWorkTbl->m_wExtraBase) m_pWorkTbl->SetAt(to, value);
        if (from < m_pWorkTbl->m_wExtraBase) m_pWorkTbl->SetAt(from, 0);
    });
}

namespace {

// Takes the entry out of every group of the working copy that has it, flagging those groups.
template <class Map> void LeaveGroups(CAdrData& work, Map& groups, WORD maxGroup, WORD entryId) {
    for (WORD g = 1; g <= maxGroup; ++g) {
        const auto* stored = groups.Find(g);
        if (!stored || !stored->IsMember(entryId)) continue;
        try {
            std::remove_const_t<std::remove_pointer_t<decltype(stored)>> copy;
            copy.CopyFrom(stored);
            copy.RemoveMember(entryId);
            copy.m_bModified = TRUE;
            if constexpr (std::is_same_v<decltype(copy), CAdrGroupAioFax>) work.PutAioFaxGroup(&copy);
            else if constexpr (std::is_same_v<decltype(copy), CAdrGroupAioEmail>) work.PutAioEmailGroup(&copy);
            else work.PutPcFaxGroup(&copy);
        } catch (int code) {
            if (code != ADR_ERR_NOT_FOUND) throw;
        }
    }
}

// Flags every entry of the working copy that the group names.
template <class Map, class Put> void FlagMembers(const CAdrGroup& group, Map& entries, WORD maxEntry, Put put) {
    for (WORD id = 1; id <= maxEntry; ++id) {
        if (!group.IsMember(id)) continue;
        const auto* stored = entries.Find(id);
        if (!stored) continue;
        std::remove_const_t<std::remove_pointer_t<decltype(stored)>> copy;
        copy.CopyFrom(stored);
        copy.m_bModified = TRUE;
        put(&copy);
    }
}

}  // namespace

BOOL CAdrHistory::RemoveItem(WORD category, WORD id) {
    if (!m_pWork) return FALSE;
    CAdrData& work = *m_pWork;
    if (category == ADR_AIOSERVER_MEMBER) {
        const CAdrData* current = GetCurrent();
        if (!current) return FALSE;
        const CAdrShareData* share = current->m_mapShare.Find(id);
        if (share && share->m_wServerId && share->m_bShared) {
            CString question;
            question.Format(UINT(IDS_DELETE_SHARED_SERVER), share->m_strFolder.GetString(),
                            share->m_strShareName.GetString());
            const int answer = AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONINFORMATION);
            if (answer == IDCANCEL) return FALSE;
            if (answer == IDNO) {
                // The sharing stays in force when the book is saved.
                m_pWorkTbl->SetAt(WORD(m_pWorkTbl->m_wExtraBase + m_pWorkTbl->m_wExtraCount), WORD(share->m_nRecordNo));
                ++m_pWorkTbl->m_wExtraCount;
            }
        }
        work.RemoveItem(ADR_AIOSERVER_MEMBER, id);
        ++m_nEdit;
        return TRUE;
    }
    return Change([&] {
        switch (category) {
        case ADR_AIOFAX_MEMBER: LeaveGroups(work, work.m_mapAioFaxGroup, 6, id); break;
        case ADR_AIOEMAIL_MEMBER: LeaveGroups(work, work.m_mapAioEmailGroup, 10, id); break;
        case ADR_PCFAX_MEMBER: LeaveGroups(work, work.m_mapPcFaxGroup, 500, id); break;
        case ADR_AIOFAX_GROUP:
            if (const auto* g = work.m_mapAioFaxGroup.Find(id))
                FlagMembers(*g, work.m_mapAioFax, 200, [&](auto* e) { work.PutAioFaxMember(e); });
            break;
        case ADR_AIOEMAIL_GROUP:
            if (const auto* g = work.m_mapAioEmailGroup.Find(id))
                FlagMembers(*g, work.m_mapAioEmail, 100, [&](auto* e) { work.PutAioEmailMember(e); });
            break;
        case ADR_PCFAX_GROUP:
            if (const auto* g = work.m_mapPcFaxGroup.Find(id))
                FlagMembers(*g, work.m_mapPcFax, 500, [&](auto* e) { work.PutPcFaxMember(e); });
            break;
        default: break;
        }
        work.RemoveItem(category, id);
    });
}

BOOL CAdrHistory::MergeData(WORD bookKind, int mode, const CAdrData* source) {
    const WORD mask = bookKind == ADR_BOOK_PCFAX ? ADR_MASK_PCFAX
                      : bookKind == ADR_BOOK_DEVICE ? ADR_MASK_DEVICE
                                                    : ADR_MASK_ALL;
    return Change([&] {
        CAdrData::CopyCategories(m_pWork, source, mask);
        if (mode == 1) {
            if (const CAdrData* current = GetCurrent()) m_pWork->MarkModified(current);
        } else if (mode == 2) {
            m_pWork->ClearModified(bookKind);
        }
    });
}

BOOL CAdrHistory::ReplaceBook(WORD bookKind, const CAdrData* source, int mode) {
    if (!m_pWork || !source) return FALSE;
    if (bookKind == ADR_BOOK_ALL || bookKind == ADR_BOOK_PCFAX) {
        m_pWork->ClearCategory(ADR_PCFAX_MEMBER);
        m_pWork->ClearCategory(ADR_PCFAX_GROUP);
    }
    if (bookKind == ADR_BOOK_ALL || bookKind == ADR_BOOK_DEVICE) {
        for (WORD category : {ADR_AIOFAX_MEMBER, ADR_AIOFAX_GROUP, ADR_AIOEMAIL_MEMBER, ADR_AIOEMAIL_GROUP,
                              ADR_AIOSERVER_MEMBER})
            m_pWork->ClearCategory(category);
    }
    return MergeData(bookKind, mode, source);
}

void CAdrHistory::AppendShareRecord(const CAdrShareData* record) {
    m_arShare.Add(record ? new CAdrShareData(*record) : nullptr);
}

BOOL CAdrHistory::CopyShareRecords(CAdrArray<CAdrShareData*, CAdrShareData*>* out) const {
    if (!out) return FALSE;
    out->Clear();
    for (INT_PTR i = 0; i < m_arShare.GetSize(); ++i)
        out->Add(m_arShare[i] ? new CAdrShareData(*m_arShare[i]) : nullptr);
    return TRUE;
}

void CAdrHistory::SetShareRecords(const CAdrArray<CAdrShareData*, CAdrShareData*>& records) {
    if (&records == &m_arShare) return;
    m_arShare.Clear();
    for (INT_PTR i = 0; i < records.GetSize(); ++i)
        m_arShare.Add(records[i] ? new CAdrShareData(*records[i]) : nullptr);
}

BOOL CAdrHistory::AttachShareRecords(CAdrData* holder) {
    if (!m_pWork || !holder) return FALSE;
    short number = 0;
    for (INT_PTR i = 0; i < m_arShare.GetSize(); ++i)
        if (m_arShare[i]) m_arShare[i]->m_nRecordNo = ++number;
    try {
        for (WORD id = 1; id <= 32; ++id) {
            const CAdrMemberAioServer* stored = holder->m_mapAioServer.Find(id);
            if (!stored) continue;
            CAdrMemberAioServer entry;
            entry.CopyFrom(stored);
            const CAdrShareData* match = nullptr;
            for (INT_PTR i = 0; i < m_arShare.GetSize() && !match; ++i)
                if (m_arShare[i] && m_arShare[i]->Matches(&entry)) match = m_arShare[i];
            if (match) {
                if (match->m_wServerId < m_pWorkTbl->m_wExtraBase)
                    m_pWorkTbl->SetAt(match->m_wServerId, WORD(match->m_nRecordNo));
                holder->PutAioServerMember(&entry, match);
            } else {
                m_pWorkTbl->SetAt(id, 0);
                holder->PutAioServerMember(&entry, nullptr);
            }
        }
    } catch (int) {
        return FALSE;
    }
    return TRUE;
}

BOOL CAdrHistory::Undo() {
    if (!CanUndo()) return FALSE;
    --m_nCurrent;
    return TRUE;
}

BOOL CAdrHistory::Redo() {
    if (!CanRedo()) return FALSE;
    ++m_nCurrent;
    return TRUE;
}
