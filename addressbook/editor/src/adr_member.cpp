// The entries' and groups' ranges, copies and comparisons.
#include "adr_member.h"

#include "contactbook_resource.h"

IMPLEMENT_DYNAMIC(CAdrMember, CObject)
IMPLEMENT_DYNAMIC(CAdrMemberTwoText, CAdrMember)
IMPLEMENT_DYNAMIC(CAdrMemberAioFax, CAdrMemberTwoText)
IMPLEMENT_DYNAMIC(CAdrMemberAioEmail, CAdrMemberTwoText)
IMPLEMENT_DYNAMIC(CAdrMemberAioServer, CAdrMember)
IMPLEMENT_DYNAMIC(CAdrMemberPcFax, CAdrMember)
IMPLEMENT_DYNAMIC(CAdrGroup, CObject)
IMPLEMENT_DYNAMIC(CAdrGroupAioFax, CAdrGroup)
IMPLEMENT_DYNAMIC(CAdrGroupAioEmail, CAdrGroup)
IMPLEMENT_DYNAMIC(CAdrGroupPcFax, CAdrGroup)

WORD AdrMaxId(WORD category) {
    switch (category) {
    case ADR_AIOFAX_MEMBER: return 200;
    case ADR_AIOEMAIL_MEMBER: return 100;
    case ADR_AIOSERVER_MEMBER: return 32;
    case ADR_PCFAX_MEMBER: return 500;
    case ADR_AIOFAX_GROUP: return 6;
    case ADR_AIOEMAIL_GROUP: return 10;
    case ADR_PCFAX_GROUP: return 500;
    default: return 0;
    }
}

WORD AdrMemberLimit(WORD category) {
    switch (category) {
    case ADR_AIOFAX_GROUP: return 200;
    case ADR_AIOEMAIL_GROUP: return 10;
    case ADR_PCFAX_GROUP: return 30;
    default: return 0;
    }
}

DWORD AdrKeyKind(DWORD key) {
    if (key & 0x00FF0000) return key & 0x00FF0000;
    if (key & 0xFF000000) return (key >> 8) & 0x00FF0000;
    return 0;
}

BOOL AdrCanCopyKeys(const DWORD* keys, int count) {
    if (count <= 0) return FALSE;
    DWORD previous = 0;
    for (int i = 0; i < count; ++i) {
        const DWORD kind = AdrKeyKind(keys[i]);
        if (!kind) continue;  // a row without a kind keeps the kind before it
        if (previous && kind != previous) {
            const bool faxMix = (kind | previous) == (ADR_KIND_FAX | ADR_KIND_PCFAX);
            if (!faxMix) return FALSE;
        }
        previous = kind;
    }
    return TRUE;
}

// Ids are checked unsigned, so id - 1 wraps for 0 and one test rejects both ends.
static bool InRange(WORD id, WORD maxId) { return WORD(id - 1) <= WORD(maxId - 1); }

void CAdrMember::StoreId(WORD id, WORD maxId) {
    if (!InRange(id, maxId)) throw ADR_ERR_ARGUMENT;
    m_wId = id;
}

CString CAdrMember::GetIdText() const {
    CString text;
    text.Format(WTEXT("%03d"), int(m_wId));
    return text;
}

void CAdrMemberTwoText::CopyFrom(const CAdrMember* source) {
    if (!source) throw ADR_ERR_ARGUMENT;
    if (source == this) return;
    const CString* second = source->SecondText();
    if (!second) throw ADR_ERR_ARGUMENT;  // a server keeps its type where the others keep a text
    SetId(source->m_wId);
    m_strName = source->m_strName;
    m_strSecond = *second;
    m_bModified = source->m_bModified;
}

BOOL CAdrMemberTwoText::IsEqual(const CAdrMember* other) const {
    if (!other) return FALSE;
    if (other == this) return TRUE;
    const CString* second = other->SecondText();
    return second && m_wId == other->m_wId && m_strName == other->m_strName && m_strSecond == *second;
}

// A copy that cannot be made leaves the new object as a new one.
template <class T> static void CopyQuietly(T& target, const T& source) {
    try {
        target.CopyFrom(&source);
    } catch (int) {
    }
}

CAdrMemberAioFax::CAdrMemberAioFax(const CAdrMemberAioFax& other) : CAdrMemberTwoText() { CopyQuietly(*this, other); }
CAdrMemberAioEmail::CAdrMemberAioEmail(const CAdrMemberAioEmail& other) : CAdrMemberTwoText() {
    CopyQuietly(*this, other);
}
CAdrMemberAioServer::CAdrMemberAioServer(const CAdrMemberAioServer& other) : CAdrMember() { CopyQuietly(*this, other); }
CAdrMemberPcFax::CAdrMemberPcFax(const CAdrMemberPcFax& other) : CAdrMember() { CopyQuietly(*this, other); }

void CAdrMemberAioServer::CopyFrom(const CAdrMemberAioServer* source) {
    if (!source) throw ADR_ERR_ARGUMENT;
    if (source == this) return;
    SetId(source->m_wId);
    m_strName = source->m_strName;
    if (source->m_nServerType != ADR_SERVER_FTP && source->m_nServerType != ADR_SERVER_SMB) throw ADR_ERR_ARGUMENT;
    m_nServerType = source->m_nServerType;
    m_strServer = source->m_strServer;
    m_strLoginName = source->m_strLoginName;
    m_strPassword = source->m_strPassword;
    m_strPath = source->m_strPath;
    m_strShareName = source->m_strShareName;
    m_nPort = source->m_nPort;
    m_bModified = source->m_bModified;
}

BOOL CAdrMemberAioServer::IsEqual(const CAdrMemberAioServer* other) const {
    if (!other) return FALSE;
    if (other == this) return TRUE;
    return m_wId == other->m_wId && m_strName == other->m_strName && m_nServerType == other->m_nServerType &&
           m_strServer == other->m_strServer && m_strLoginName == other->m_strLoginName &&
           m_strPassword == other->m_strPassword && m_strPath == other->m_strPath &&
           m_strShareName == other->m_strShareName && m_nPort == other->m_nPort;
}

CString CAdrMemberAioServer::GetServerTypeText() const {
    CString text;
    text.LoadString(m_nServerType == ADR_SERVER_SMB ? IDS_SERVER_TYPE_SMB : IDS_SERVER_TYPE_FTP);
    return text;
}

CString CAdrMemberAioServer::GetPortText() const {
    CString text;
    text.Format(WTEXT("%d"), m_nPort);
    return text;
}

void CAdrMemberPcFax::CopyFrom(const CAdrMemberPcFax* source) {
    if (!source) throw ADR_ERR_ARGUMENT;
    if (source == this) return;
    SetId(source->m_wId);
    m_strName = source->m_strName;
    m_strNumber = source->m_strNumber;
    m_strCompany = source->m_strCompany;
    m_strNote = source->m_strNote;
    m_nCommMode = source->m_nCommMode;
    m_tUpdated = source->m_tUpdated;
    m_bModified = source->m_bModified;
}

BOOL CAdrMemberPcFax::IsEqual(const CAdrMemberPcFax* other) const {
    if (!other) return FALSE;
    if (other == this) return TRUE;
    return m_wId == other->m_wId && m_strName == other->m_strName && m_strNumber == other->m_strNumber &&
           m_strCompany == other->m_strCompany && m_strNote == other->m_strNote && m_nCommMode == other->m_nCommMode;
}

CAdrGroup::CAdrGroup() : m_mapMembers(10) { m_mapMembers.InitHashTable(17, FALSE); }

void CAdrGroup::StoreId(WORD id, WORD maxId) {
    if (!InRange(id, maxId)) throw ADR_ERR_ARGUMENT;
    m_wId = id;
}

CString CAdrGroup::GetIdText() const {
    CString text;
    text.Format(WTEXT("%03d"), int(m_wId));
    return text;
}

CString CAdrGroup::GetMemberCountText() const {
    CString text;
    text.Format(UINT(IDS_MEMBER_COUNT), int(GetMemberCount()));
    return text;
}

void CAdrGroup::AddLimited(WORD id, WORD limit) {
    if (m_mapMembers.GetCount() < limit) m_mapMembers.SetAt(id, 1);
}

BOOL CAdrGroup::RemoveMember(WORD id) { return m_mapMembers.RemoveKey(id); }

WORD CAdrGroup::GetMemberCount() const {
    WORD count = 0;
    POSITION pos = m_mapMembers.GetStartPosition();
    while (pos) {
        WORD id;
        int value;
        m_mapMembers.GetNextAssoc(pos, id, value);
        if (value) ++count;
    }
    return count;
}

BOOL CAdrGroup::IsMember(WORD id) const {
    int value = 0;
    return m_mapMembers.Lookup(id, value) && value == 1;
}

void CAdrGroup::DiffMembers(const CAdrGroup* other, CArray<WORD, WORD>& out) const {
    if (!other) return;
    out.RemoveAll();
    for (const auto& [from, against] : {std::pair{this, other}, std::pair{other, this}}) {
        POSITION pos = from->m_mapMembers.GetStartPosition();
        while (pos) {
            WORD id;
            int value;
            from->m_mapMembers.GetNextAssoc(pos, id, value);
            if (value == 1 && !against->IsMember(id)) out.Add(id);
        }
    }
}

void CAdrGroup::CopyRange(const CAdrGroup* source, WORD range) {
    if (!source) throw ADR_ERR_ARGUMENT;
    if (source == this) return;
    SetId(source->m_wId);
    m_strName = source->m_strName;
    m_mapMembers.RemoveAll();
    for (WORD id = 1; id <= range; ++id)
        if (source->IsMember(id)) m_mapMembers.SetAt(id, 1);
    m_bModified = source->m_bModified;
}

BOOL CAdrGroup::EqualRange(const CAdrGroup* other, WORD range) const {
    if (!other) throw ADR_ERR_ARGUMENT;
    if (other == this) return TRUE;
    if (m_wId != other->m_wId || m_strName != other->m_strName) return FALSE;
    for (WORD id = 1; id <= range; ++id)
        if (IsMember(id) != other->IsMember(id)) return FALSE;
    return TRUE;
}

void CAdrGroupPcFax::CopyFrom(const CAdrGroupPcFax* source) {
    CopyRange(source, 500);
    if (source != this) m_tUpdated = source->m_tUpdated;
}

CAdrGroupAioFax::CAdrGroupAioFax(const CAdrGroupAioFax& other) : CAdrGroup() { CopyQuietly(*this, other); }
CAdrGroupAioEmail::CAdrGroupAioEmail(const CAdrGroupAioEmail& other) : CAdrGroup() { CopyQuietly(*this, other); }
CAdrGroupPcFax::CAdrGroupPcFax(const CAdrGroupPcFax& other) : CAdrGroup() { CopyQuietly(*this, other); }
