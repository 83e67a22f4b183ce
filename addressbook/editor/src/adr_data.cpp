// The model holder's puts, copies, comparisons and free ids.
#include "adr_data.h"

CTblMap::CTblMap() : CMap<WORD, WORD, WORD, WORD>(10) {
    InitHashTable(17, FALSE);
    for (WORD id = 1; id <= 32; ++id) SetAt(id, 0);
}

void CTblMap::CopyFrom(const CTblMap* source) {
    if (!source || source == this) return;
    RemoveAll();
    m_wSlotCount = source->m_wSlotCount;
    m_wExtraBase = source->m_wExtraBase;
    m_wExtraCount = source->m_wExtraCount;
    POSITION pos = source->GetStartPosition();
    while (pos) {
        WORD key, value;
        source->GetNextAssoc(pos, key, value);
        SetAt(key, value);
    }
}

BOOL CTblMap::IsEqual(const CTblMap* other) const {
    if (!other) return FALSE;
    if (other == this) return TRUE;
    if (GetCount() != other->GetCount() || m_wSlotCount != other->m_wSlotCount ||
        m_wExtraBase != other->m_wExtraBase || m_wExtraCount != other->m_wExtraCount)
        return FALSE;
    auto same = [&](WORD key) {
        WORD a = 0, b = 0;
        const BOOL inA = Lookup(key, a), inB = other->Lookup(key, b);
        return inA == inB && a == b;
    };
    for (WORD key = 1; key <= m_wSlotCount && key < m_wExtraBase; ++key)
        if (!same(key)) return FALSE;
    for (int i = 0; i < m_wExtraCount; ++i)
        if (!same(WORD(m_wExtraBase + i))) return FALSE;
    return TRUE;
}

void CAdrSubComm::CopyFrom(const CAdrSubComm* source) {
    if (!source) throw ADR_ERR_ARGUMENT;
    m_strSubject = source->m_strSubject;
    m_strBody = source->m_strBody;
}

BOOL CAdrSubComm::IsEqual(const CAdrSubComm* other) const {
    if (!other) throw ADR_ERR_ARGUMENT;
    return m_strSubject == other->m_strSubject && m_strBody == other->m_strBody;
}

void CAdrShareData::CopyFrom(const CAdrShareData* source) {
    if (!source || source == this) return;
    m_bShared = source->m_bShared;
    m_bAutoShare = source->m_bAutoShare;
    m_bCreateUser = source->m_bCreateUser;
    m_strComputer = source->m_strComputer;
    m_strShareName = source->m_strShareName;
    m_strFolder = source->m_strFolder;
    m_strPath = source->m_strPath;
    m_strLoginName = source->m_strLoginName;
    m_strPassword = source->m_strPassword;
    m_nRecordNo = source->m_nRecordNo;
    m_wServerId = source->m_wServerId;
}

BOOL CAdrShareData::IsEqual(const CAdrShareData* other, int mode) const {
    if (!other) return FALSE;
    const bool settings = m_bShared == other->m_bShared && m_bAutoShare == other->m_bAutoShare &&
                          m_bCreateUser == other->m_bCreateUser && m_strComputer == other->m_strComputer &&
                          m_strShareName == other->m_strShareName && m_strFolder == other->m_strFolder &&
                          m_strPath == other->m_strPath && m_strLoginName == other->m_strLoginName &&
                          m_strPassword == other->m_strPassword;
    if (!settings) return FALSE;
    return mode == 2 || (m_nRecordNo == other->m_nRecordNo && m_wServerId == other->m_wServerId);
}

BOOL CAdrShareData::Matches(const CAdrMemberAioServer* entry) const {
    return entry && m_wServerId == entry->m_wId && m_strShareName == entry->m_strShareName &&
           m_strPath == entry->m_strPath && m_strLoginName == entry->m_strLoginName &&
           m_strPassword == entry->m_strPassword;
}

namespace {

// A fresh copy stored under its id; a copy refused (bad id) throws and stores nothing.
template <class Map, class T> T* PutCopy(Map& map, const T* object) {
    if (!object) throw ADR_ERR_ARGUMENT;
    T* copy = new T;
    try {
        copy->CopyFrom(object);
    } catch (...) {
        delete copy;
        throw;
    }
    map.RemoveAndDelete(copy->m_wId);
    map.SetAt(copy->m_wId, copy);
    return copy;
}

template <class Map, class T> int CopyById(const Map& map, WORD id, T* out) {
    if (!out) return ADR_ERR_ARGUMENT;
    const T* stored = map.Find(id);
    if (!stored) return ADR_ERR_NOT_FOUND;
    out->CopyFrom(stored);
    return 0;
}

template <class Map> BOOL SameCategory(const Map& a, const Map& b, WORD maxId) {
    for (WORD id = 1; id <= maxId; ++id) {
        const auto* x = a.Find(id);
        const auto* y = b.Find(id);
        if (!x != !y) return FALSE;
        if (x && !x->IsEqual(y)) return FALSE;
    }
    return TRUE;
}

// Puts each flagged object back with its flag cleared.
template <class Map> void ClearFlags(Map& map) {
    POSITION pos = map.GetStartPosition();
    while (pos) {
        WORD id;
        typename std::remove_reference_t<decltype(map.Find(0))> object;
        map.GetNextAssoc(pos, id, object);
        object->m_bModified = FALSE;
    }
}

}  // namespace

CAdrMemberAioFax* CAdrData::PutAioFaxMember(const CAdrMemberAioFax* e) { return PutCopy(m_mapAioFax, e); }
CAdrMemberAioEmail* CAdrData::PutAioEmailMember(const CAdrMemberAioEmail* e) { return PutCopy(m_mapAioEmail, e); }
CAdrMemberPcFax* CAdrData::PutPcFaxMember(const CAdrMemberPcFax* e) { return PutCopy(m_mapPcFax, e); }
CAdrGroupAioFax* CAdrData::PutAioFaxGroup(const CAdrGroupAioFax* g) { return PutCopy(m_mapAioFaxGroup, g); }
CAdrGroupAioEmail* CAdrData::PutAioEmailGroup(const CAdrGroupAioEmail* g) { return PutCopy(m_mapAioEmailGroup, g); }
CAdrGroupPcFax* CAdrData::PutPcFaxGroup(const CAdrGroupPcFax* g) { return PutCopy(m_mapPcFaxGroup, g); }

CAdrMemberAioServer* CAdrData::PutAioServerMember(const CAdrMemberAioServer* entry, const CAdrShareData* share) {
    CAdrMemberAioServer* stored = PutCopy(m_mapAioServer, entry);
    m_mapShare.RemoveAndDelete(stored->m_wId);
    if (share && share->m_wServerId != 0) {
        auto* copy = new CAdrShareData(*share);
        copy->m_wServerId = stored->m_wId;
        m_mapShare.SetAt(stored->m_wId, copy);
    }
    return stored;
}

int CAdrData::CopyAioFaxMemberById(WORD id, CAdrMemberAioFax* out) const { return CopyById(m_mapAioFax, id, out); }
int CAdrData::CopyAioEmailMemberById(WORD id, CAdrMemberAioEmail* out) const {
    return CopyById(m_mapAioEmail, id, out);
}
int CAdrData::CopyPcFaxMemberById(WORD id, CAdrMemberPcFax* out) const { return CopyById(m_mapPcFax, id, out); }
int CAdrData::CopyAioFaxGroupById(WORD id, CAdrGroupAioFax* out) const { return CopyById(m_mapAioFaxGroup, id, out); }
int CAdrData::CopyAioEmailGroupById(WORD id, CAdrGroupAioEmail* out) const {
    return CopyById(m_mapAioEmailGroup, id, out);
}
int CAdrData::CopyPcFaxGroupById(WORD id, CAdrGroupPcFax* out) const { return CopyById(m_mapPcFaxGroup, id, out); }

int CAdrData::CopyAioServerMemberById(WORD id, CAdrMemberAioServer* out, CAdrShareData* share) const {
    const int result = CopyById(m_mapAioServer, id, out);
    if (result == 0 && share) {
        if (const CAdrShareData* stored = m_mapShare.Find(id)) share->CopyFrom(stored);
    }
    return result;
}

void CAdrData::SetSubComm(const CAdrSubComm* source) { m_subComm.CopyFrom(source); }

void CAdrData::GetSubComm(CAdrSubComm* out) const {
    if (!out) throw ADR_ERR_ARGUMENT;
    out->CopyFrom(&m_subComm);
}

void CAdrData::ClearCategory(WORD category) {
    switch (category) {
    case ADR_AIOFAX_MEMBER: m_mapAioFax.DeleteAll(); break;
    case ADR_AIOEMAIL_MEMBER: m_mapAioEmail.DeleteAll(); break;
    case ADR_AIOSERVER_MEMBER:
        m_mapAioServer.DeleteAll();
        m_mapShare.DeleteAll();
        break;
    case ADR_PCFAX_MEMBER: m_mapPcFax.DeleteAll(); break;
    case ADR_AIOFAX_GROUP: m_mapAioFaxGroup.DeleteAll(); break;
    case ADR_AIOEMAIL_GROUP: m_mapAioEmailGroup.DeleteAll(); break;
    case ADR_PCFAX_GROUP: m_mapPcFaxGroup.DeleteAll(); break;
    default: break;
    }
}

void CAdrData::RemoveItem(WORD category, WORD id) {
    switch (category) {
    case ADR_AIOFAX_MEMBER: m_mapAioFax.RemoveAndDelete(id); break;
    case ADR_AIOEMAIL_MEMBER: m_mapAioEmail.RemoveAndDelete(id); break;
    case ADR_AIOSERVER_MEMBER:
        m_mapAioServer.RemoveAndDelete(id);
        m_mapShare.RemoveAndDelete(id);
        break;
    case ADR_PCFAX_MEMBER: m_mapPcFax.RemoveAndDelete(id); break;
    case ADR_AIOFAX_GROUP: m_mapAioFaxGroup.RemoveAndDelete(id); break;
    case ADR_AIOEMAIL_GROUP: m_mapAioEmailGroup.RemoveAndDelete(id); break;
    case ADR_PCFAX_GROUP: m_mapPcFaxGroup.RemoveAndDelete(id); break;
    default: break;
    }
}

void CAdrData::CopyCategories(CAdrData* destination, const CAdrData* source, WORD mask) {
    if (!source) throw ADR_ERR_ARGUMENT;
    if (!destination || destination == source) return;
    auto copyAll = [](const auto& from, WORD maxId, auto put) {
        for (WORD id = 1; id <= maxId; ++id)
            if (const auto* object = from.Find(id)) put(object);
    };
    if (mask & ADR_AIOFAX_MEMBER)
        copyAll(source->m_mapAioFax, 200, [&](auto* o) { destination->PutAioFaxMember(o); });
    if (mask & ADR_AIOEMAIL_MEMBER)
        copyAll(source->m_mapAioEmail, 100,
                [&](auto* o) { destination->PutAioEmailMember(o); });
    if (mask & ADR_AIOSERVER_MEMBER)
        copyAll(source->m_mapAioServer, 32, [&](auto* o) {
            const CAdrShareData* share = source->m_mapShare.Find(o->m_wId);
            destination->PutAioServerMember(o, share && share->m_wServerId ? share : nullptr);
        });
    if (mask & ADR_PCFAX_MEMBER)
        copyAll(source->m_mapPcFax, 500, [&](auto* o) { destination->PutPcFaxMember(o); });
    if (mask & ADR_AIOFAX_GROUP)
        copyAll(source->m_mapAioFaxGroup, 6,
                [&](auto* o) { destination->PutAioFaxGroup(o); });
    if (mask & ADR_AIOEMAIL_GROUP)
        copyAll(source->m_mapAioEmailGroup, 10,
                [&](auto* o) { destination->PutAioEmailGroup(o); });
    if (mask & ADR_PCFAX_GROUP)
        copyAll(source->m_mapPcFaxGroup, 500,
                [&](auto* o) { destination->PutPcFaxGroup(o); });
    if (mask & ADR_SUBCOMM) destination->SetSubComm(&source->m_subComm);
}

void CAdrData::MarkModified(const CAdrData* baseline) {
    if (!baseline) throw ADR_ERR_ARGUMENT;
    if (baseline == this) return;
    auto mark = [](auto& mine, const auto& theirs, WORD maxId, auto put) {
        for (WORD id = 1; id <= maxId; ++id) {
            auto* object = mine.Find(id);
            if (!object) continue;
            const auto* before = theirs.Find(id);
            if (before && object->IsEqual(before)) continue;
            std::remove_pointer_t<decltype(object)> copy(*object);
            copy.m_bModified = TRUE;
            put(&copy);
        }
    };
    mark(m_mapAioFax, baseline->m_mapAioFax, 200, [&](auto* o) { PutAioFaxMember(o); });
    mark(m_mapAioEmail, baseline->m_mapAioEmail, 100, [&](auto* o) { PutAioEmailMember(o); });
    mark(m_mapAioServer, baseline->m_mapAioServer, 32, [&](auto* o) { PutAioServerMember(o, nullptr); });
    mark(m_mapPcFax, baseline->m_mapPcFax, 500, [&](auto* o) { PutPcFaxMember(o); });
    mark(m_mapAioFaxGroup, baseline->m_mapAioFaxGroup, 6, [&](auto* o) { PutAioFaxGroup(o); });
    mark(m_mapAioEmailGroup, baseline->m_mapAioEmailGroup, 10, [&](auto* o) { PutAioEmailGroup(o); });
    mark(m_mapPcFaxGroup, baseline->m_mapPcFaxGroup, 500, [&](auto* o) { PutPcFaxGroup(o); });
}

void CAdrData::ClearModified(WORD bookKind) {
    if (bookKind == ADR_BOOK_ALL || bookKind == ADR_BOOK_DEVICE) {
        ClearFlags(m_mapAioFax);
        ClearFlags(m_mapAioEmail);
        ClearFlags(m_mapAioServer);
        ClearFlags(m_mapAioFaxGroup);
        ClearFlags(m_mapAioEmailGroup);
    }
    if (bookKind == ADR_BOOK_ALL || bookKind == ADR_BOOK_PCFAX) {
        ClearFlags(m_mapPcFax);
        ClearFlags(m_mapPcFaxGroup);
    }
}

BOOL CAdrData::Has(WORD category, WORD id) const {
    switch (category) {
    case ADR_AIOFAX_MEMBER: return m_mapAioFax.Find(id) != nullptr;
    case ADR_AIOEMAIL_MEMBER: return m_mapAioEmail.Find(id) != nullptr;
    case ADR_AIOSERVER_MEMBER: return m_mapAioServer.Find(id) != nullptr;
    case ADR_PCFAX_MEMBER: return m_mapPcFax.Find(id) != nullptr;
    case ADR_AIOFAX_GROUP: return m_mapAioFaxGroup.Find(id) != nullptr;
    case ADR_AIOEMAIL_GROUP: return m_mapAioEmailGroup.Find(id) != nullptr;
    case ADR_PCFAX_GROUP: return m_mapPcFaxGroup.Find(id) != nullptr;
    default: return FALSE;
    }
}

int CAdrData::Count(WORD category) const {
    switch (category) {
    case ADR_AIOFAX_MEMBER: return int(m_mapAioFax.GetCount());
    case ADR_AIOEMAIL_MEMBER: return int(m_mapAioEmail.GetCount());
    case ADR_AIOSERVER_MEMBER: return int(m_mapAioServer.GetCount());
    case ADR_PCFAX_MEMBER: return int(m_mapPcFax.GetCount());
    case ADR_AIOFAX_GROUP: return int(m_mapAioFaxGroup.GetCount());
    case ADR_AIOEMAIL_GROUP: return int(m_mapAioEmailGroup.GetCount());
    case ADR_PCFAX_GROUP: return int(m_mapPcFaxGroup.GetCount());
    default: return 0;
    }
}

int CAdrData::GetFreeId(int mode, WORD category) const {
    const WORD maxId = AdrMaxId(category);
    if (!maxId) return -1;
    if (mode == 0) {
        for (WORD id = 1; id <= maxId; ++id)
            if (!Has(category, id)) return id;
        return -1;
    }
    for (WORD id = maxId; id >= 1; --id)
        if (Has(category, id)) return id == maxId ? -1 : id + 1;
    return 1;
}

int CAdrData::CountFreeIds(int mode, WORD category) const {
    const WORD maxId = AdrMaxId(category);
    if (!maxId) return 0;
    int count = 0;
    if (mode == 0) {
        for (WORD id = 1; id <= maxId; ++id)
            if (!Has(category, id)) ++count;
        return count;
    }
    for (WORD id = maxId; id >= 1 && !Has(category, id); --id) ++count;
    return count;
}

BOOL CAdrData::IsAioFaxBookEqual(const CAdrData* o) const {
    return o && SameCategory(m_mapAioFax, o->m_mapAioFax, 200) && SameCategory(m_mapAioFaxGroup, o->m_mapAioFaxGroup, 6);
}
BOOL CAdrData::IsAioEmailBookEqual(const CAdrData* o) const {
    return o && SameCategory(m_mapAioEmail, o->m_mapAioEmail, 100) &&
           SameCategory(m_mapAioEmailGroup, o->m_mapAioEmailGroup, 10);
}
BOOL CAdrData::IsAioServerBookEqual(const CAdrData* o) const {
    return o && SameCategory(m_mapAioServer, o->m_mapAioServer, 32);
}
BOOL CAdrData::IsPcFaxBookEqual(const CAdrData* o) const {
    return o && SameCategory(m_mapPcFax, o->m_mapPcFax, 500) && SameCategory(m_mapPcFaxGroup, o->m_mapPcFaxGroup, 500);
}
BOOL CAdrData::IsSubCommEqual(const CAdrData* o) const { return o && m_subComm.IsEqual(&o->m_subComm); }

BOOL AdrCanPasteKind(const CAdrData* clip, BOOL deviceLoaded, int viewKind) {
    if (!clip) return FALSE;
    const bool fax = clip->Count(ADR_AIOFAX_MEMBER) || clip->Count(ADR_AIOFAX_GROUP);
    const bool pcfax = clip->Count(ADR_PCFAX_MEMBER) || clip->Count(ADR_PCFAX_GROUP);
    const bool email = clip->Count(ADR_AIOEMAIL_MEMBER) || clip->Count(ADR_AIOEMAIL_GROUP);
    const bool server = clip->Count(ADR_AIOSERVER_MEMBER) != 0;
    switch (viewKind) {
    case ADR_VIEW_BOOKS: return fax || pcfax || email || server;
    case ADR_VIEW_FAX: return deviceLoaded && (fax || pcfax);
    case ADR_VIEW_PCFAX: return fax || pcfax;
    case ADR_VIEW_DEVICE: return deviceLoaded && (fax || email || server);
    case ADR_VIEW_EMAIL: return deviceLoaded && email;
    case ADR_VIEW_SERVER: return deviceLoaded && server;
    default: return FALSE;
    }
}
