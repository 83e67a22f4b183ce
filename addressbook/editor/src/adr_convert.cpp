// Record conversion, field by field and category by category.
#include "adr_convert.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Records are packed, so a field may lie at an odd address: fields are reached as bytes.
template <class Rec> const BYTE* At(const Rec& r, size_t offset) { return reinterpret_cast<const BYTE*>(&r) + offset; }
template <class Rec> BYTE* At(Rec& r, size_t offset) { return reinterpret_cast<BYTE*>(&r) + offset; }

template <size_t N> CString FromUnits(const BYTE* field) {
    WCHAR units[N];
    std::memcpy(units, field, sizeof units);
    size_t n = 0;
    while (n < N && units[n]) ++n;
    return CString(units, int(n));
}

template <size_t N> void ToUnits(BYTE* field, const CString& text) {
    int n = text.GetLength();
    if (n > int(N) - 1) {
        n = int(N) - 1;
        // A high surrogate without its partner would be a broken character.
        if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    }
    std::memcpy(field, text.GetString(), size_t(n) * sizeof(WCHAR));
    const WCHAR end = 0;
    std::memcpy(field + size_t(n) * sizeof(WCHAR), &end, sizeof end);
}

#define ADR_UNITS(r, f) (sizeof((r).f) / sizeof(WCHAR))
#define FROM_FIELD(r, f) FromUnits<ADR_UNITS(r, f)>(At(r, offsetof(std::remove_cvref_t<decltype(r)>, f)))
#define TO_FIELD(r, f, text) ToUnits<ADR_UNITS(r, f)>(At(r, offsetof(std::remove_cvref_t<decltype(r)>, f)), text)

template <size_t N> void MembersFrom(CAdrGroup& g, WORD count, const BYTE* members) {
    for (WORD i = 0; i < count && i < N; ++i) {
        WORD id;
        std::memcpy(&id, members + 2 * size_t(i), 2);
        g.AddMember(id);
    }
}

template <size_t N> WORD MembersTo(const CAdrGroup& g, BYTE* members) {
    WORD n = 0;
    POSITION pos = g.m_mapMembers.GetStartPosition();
    while (pos && n < N) {
        WORD id;
        int value;
        g.m_mapMembers.GetNextAssoc(pos, id, value);
        if (value) std::memcpy(members + 2 * size_t(n++), &id, 2);
    }
    return n;
}

#define MEMBERS_FROM(g, r) \
    MembersFrom<sizeof((r).Members) / 2>(g, (r).MemberCount, At(r, offsetof(std::remove_cvref_t<decltype(r)>, Members)))
#define MEMBERS_TO(g, r) MembersTo<sizeof((r).Members) / 2>(g, At(r, offsetof(std::remove_cvref_t<decltype(r)>, Members)))

// A refused id or value is the object's thrown int.
template <class F> BOOL Guarded(F&& f) {
    try {
        f();
    } catch (int) {
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL AdrFromRecord(const CAbifMyFaxData& r, CAdrMemberPcFax& o) {
    return Guarded([&] {
        o.SetId(r.Id);
        o.SetName(FROM_FIELD(r, Name));
        o.m_strNumber = FROM_FIELD(r, FaxNumber);
        o.m_strCompany = FROM_FIELD(r, Company);
        o.m_strNote = FROM_FIELD(r, Note);
        o.m_nCommMode = r.CommMode;
        o.m_tUpdated = r.UpdatedOn;
    });
}

BOOL AdrFromRecord(const CAbifFaxData& r, CAdrMemberAioFax& o) {
    return Guarded([&] {
        o.SetId(r.Id);
        o.SetName(FROM_FIELD(r, Name));
        o.m_strNumber = FROM_FIELD(r, FaxNumber);
    });
}

BOOL AdrFromRecord(const CAbifEMailData& r, CAdrMemberAioEmail& o) {
    return Guarded([&] {
        o.SetId(r.Id);
        o.SetName(FROM_FIELD(r, Name));
        o.m_strAddress = FROM_FIELD(r, Address);
    });
}

BOOL AdrFromRecord(const CAbifServerAddressData& r, CAdrMemberAioServer& o) {
    if (r.ServerType != ADR_SERVER_FTP && r.ServerType != ADR_SERVER_SMB) return FALSE;
    return Guarded([&] {
        o.SetId(r.Id);
        o.SetName(FROM_FIELD(r, Name));
        o.m_nServerType = r.ServerType;
        o.m_strServer = FROM_FIELD(r, ServerName);
        o.m_nPort = r.PortNumber;
        o.m_strLoginName = FROM_FIELD(r, LoginName);
        o.m_strPassword = FROM_FIELD(r, LoginPassword);
        o.m_strPath = FROM_FIELD(r, Path);
        o.m_strShareName = FROM_FIELD(r, ShareName);
    });
}

BOOL AdrFromRecord(const CAbifMyFaxGroupData& r, CAdrGroupPcFax& o) {
    if (r.MemberCount > 30) return FALSE;
    return Guarded([&] {
        o.SetId(r.Id);
        o.m_strName = FROM_FIELD(r, Name);
        o.m_tUpdated = r.UpdatedOn;
        MEMBERS_FROM(o, r);
    });
}

BOOL AdrFromRecord(const CAbifFaxGroupData& r, CAdrGroupAioFax& o) {
    if (r.MemberCount > 200) return FALSE;
    return Guarded([&] {
        o.SetId(r.Id);
        o.m_strName = FROM_FIELD(r, Name);
        MEMBERS_FROM(o, r);
    });
}

BOOL AdrFromRecord(const CAbifEMailGroupData& r, CAdrGroupAioEmail& o) {
    if (r.MemberCount > 10) return FALSE;
    return Guarded([&] {
        o.SetId(r.Id);
        o.m_strName = FROM_FIELD(r, Name);
        MEMBERS_FROM(o, r);
    });
}

BOOL AdrFromRecords(const CAbifEMailSubjectData& s, const CAbifEMailBodyData& b, CAdrSubComm& o) {
    o.m_strSubject = FROM_FIELD(s, Text);
    o.m_strBody = FROM_FIELD(b, Text);
    return TRUE;
}

BOOL AdrToRecord(const CAdrMemberPcFax& o, CAbifMyFaxData& r) {
    return Guarded([&] {
        r.Id = o.GetId();
        TO_FIELD(r, Name, o.GetName());
        TO_FIELD(r, FaxNumber, o.m_strNumber);
        TO_FIELD(r, Company, o.m_strCompany);
        TO_FIELD(r, Note, o.m_strNote);
        r.CommMode = BYTE(o.m_nCommMode);
        r.UpdatedOn = o.m_tUpdated;
    });
}

BOOL AdrToRecord(const CAdrMemberAioFax& o, CAbifFaxData& r) {
    return Guarded([&] {
        r.Id = o.GetId();
        TO_FIELD(r, Name, o.GetName());
        TO_FIELD(r, FaxNumber, o.m_strNumber);
    });
}

BOOL AdrToRecord(const CAdrMemberAioEmail& o, CAbifEMailData& r) {
    return Guarded([&] {
        r.Id = o.GetId();
        TO_FIELD(r, Name, o.GetName());
        TO_FIELD(r, Address, o.m_strAddress);
    });
}

BOOL AdrToRecord(const CAdrMemberAioServer& o, CAbifServerAddressData& r) {
    return Guarded([&] {
        r.Id = o.GetId();
        TO_FIELD(r, Name, o.GetName());
        r.ServerType = BYTE(o.m_nServerType);
        TO_FIELD(r, ServerName, o.m_strServer);
        r.PortNumber = WORD(o.m_nPort);
        TO_FIELD(r, LoginName, o.m_strLoginName);
        TO_FIELD(r, LoginPassword, o.m_strPassword);
        TO_FIELD(r, Path, o.m_strPath);
        TO_FIELD(r, ShareName, o.m_strShareName);
    });
}

BOOL AdrToRecord(const CAdrGroupPcFax& o, CAbifMyFaxGroupData& r) {
    return Guarded([&] {
        r.Id = o.GetId();
        TO_FIELD(r, Name, o.GetName());
        r.UpdatedOn = o.m_tUpdated;
        r.MemberCount = MEMBERS_TO(o, r);
    });
}

BOOL AdrToRecord(const CAdrGroupAioFax& o, CAbifFaxGroupData& r) {
    return Guarded([&] {
        r.Id = o.GetId();
        TO_FIELD(r, Name, o.GetName());
        r.MemberCount = MEMBERS_TO(o, r);
    });
}

BOOL AdrToRecord(const CAdrGroupAioEmail& o, CAbifEMailGroupData& r) {
    return Guarded([&] {
        r.Id = o.GetId();
        TO_FIELD(r, Name, o.GetName());
        r.MemberCount = MEMBERS_TO(o, r);
    });
}

BOOL AdrToRecords(const CAdrSubComm& o, CAbifEMailSubjectData& s, CAbifEMailBodyData& b) {
    TO_FIELD(s, Text, o.m_strSubject);
    TO_FIELD(b, Text, o.m_strBody);
    return TRUE;
}

int64_t AdrNow() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return int64_t(ticks / 10000000ULL) - 11644473600LL;
}

namespace {

// Every object of the category, by ascending id, into records appended to the set.
template <class Rec, class Obj, class CopyById>
IoResult StoreCategory(const CAdrBookCategory<Rec>& exports, HADRBOOK h, int count, WORD maxId, CopyById copyById) {
    if (count == 0) return ADR_IO_OK;
    std::vector<Rec> records(static_cast<size_t>(count));
    size_t n = 0;
    for (WORD id = 1; id <= maxId && n < records.size(); ++id) {
        Obj object;
        try {
            if (copyById(id, &object) != 0) continue;  // no object with the id
        } catch (int code) {
            if (code == ADR_ERR_NOT_FOUND) continue;
            return ADR_IO_CONVERT;
        }
        std::memset(&records[n], 0, sizeof(Rec));
        if (!AdrToRecord(object, records[n])) return ADR_IO_CONVERT;
        ++n;
    }
    return exports.add(h, LONG(n), records.data()) == ABIF_OK ? ADR_IO_OK : ADR_IO_CONVERT;
}

// Every record of the set's category into a fresh object put into the model.
template <class Obj, class Rec, class Put>
IoResult LoadCategory(const CAdrBookCategory<Rec>& exports, CAdrData& m, HADRBOOK h, WORD category, BOOL renumber,
                      int idMode, bool stamp, Put put) {
    for (LONG i = 0; i < exports.getCount(h); ++i) {
        Rec record;
        std::memset(&record, 0, sizeof record);
        if (exports.getAt(h, i, &record) != ABIF_OK) continue;
        if (renumber) {
            const int id = m.GetFreeId(idMode, category);
            if (id < 1) return ADR_IO_NO_FREE_ID;
            record.Id = WORD(id);
        }
        Obj object;
        if (!AdrFromRecord(record, object)) return ADR_IO_CONVERT;
        if constexpr (std::is_same_v<Obj, CAdrMemberPcFax>) {
            if (renumber && stamp) object.m_tUpdated = AdrNow();
        }
        try {
            put(&object);
        } catch (int) {
            return ADR_IO_CONVERT;
        }
    }
    return ADR_IO_OK;
}

}  // namespace

IoResult StorePcFaxEntries(const CAdrBookport& b, HADRBOOK h, const CAdrData& m) {
    return StoreCategory<CAbifMyFaxData, CAdrMemberPcFax>(b.myFax, h, m.Count(ADR_PCFAX_MEMBER), 500,
        [&](WORD id, CAdrMemberPcFax* o) { return m.CopyPcFaxMemberById(id, o); });
}
IoResult StorePcFaxGroups(const CAdrBookport& b, HADRBOOK h, const CAdrData& m) {
    return StoreCategory<CAbifMyFaxGroupData, CAdrGroupPcFax>(b.myFaxGroup, h, m.Count(ADR_PCFAX_GROUP), 500,
        [&](WORD id, CAdrGroupPcFax* o) { return m.CopyPcFaxGroupById(id, o); });
}
IoResult StoreFaxEntries(const CAdrBookport& b, HADRBOOK h, const CAdrData& m) {
    return StoreCategory<CAbifFaxData, CAdrMemberAioFax>(b.fax, h, m.Count(ADR_AIOFAX_MEMBER), 200,
        [&](WORD id, CAdrMemberAioFax* o) { return m.CopyAioFaxMemberById(id, o); });
}
IoResult StoreFaxGroups(const CAdrBookport& b, HADRBOOK h, const CAdrData& m) {
    return StoreCategory<CAbifFaxGroupData, CAdrGroupAioFax>(b.faxGroup, h, m.Count(ADR_AIOFAX_GROUP), 6,
        [&](WORD id, CAdrGroupAioFax* o) { return m.CopyAioFaxGroupById(id, o); });
}
IoResult StoreEmailEntries(const CAdrBookport& b, HADRBOOK h, const CAdrData& m) {
    return StoreCategory<CAbifEMailData, CAdrMemberAioEmail>(b.eMail, h, m.Count(ADR_AIOEMAIL_MEMBER), 100,
        [&](WORD id, CAdrMemberAioEmail* o) { return m.CopyAioEmailMemberById(id, o); });
}
IoResult StoreEmailGroups(const CAdrBookport& b, HADRBOOK h, const CAdrData& m) {
    return StoreCategory<CAbifEMailGroupData, CAdrGroupAioEmail>(b.eMailGroup, h, m.Count(ADR_AIOEMAIL_GROUP), 10,
        [&](WORD id, CAdrGroupAioEmail* o) { return m.CopyAioEmailGroupById(id, o); });
}
IoResult StoreServerEntries(const CAdrBookport& b, HADRBOOK h, const CAdrData& m) {
    return StoreCategory<CAbifServerAddressData, CAdrMemberAioServer>(b.server, h, m.Count(ADR_AIOSERVER_MEMBER), 32,
        [&](WORD id, CAdrMemberAioServer* o) { return m.CopyAioServerMemberById(id, o, nullptr); });
}

IoResult StoreEmailMessage(const CAdrBookport& b, HADRBOOK h, const CAdrData& m) {
    CAdrSubComm texts;
    CAbifEMailSubjectData subject;
    CAbifEMailBodyData body;
    std::memset(&subject, 0, sizeof subject);
    std::memset(&body, 0, sizeof body);
    try {
        m.GetSubComm(&texts);
    } catch (int) {
        return ADR_IO_CONVERT;
    }
    if (!AdrToRecords(texts, subject, body)) return ADR_IO_CONVERT;
    if (b.subject.add(h, 1, &subject) != ABIF_OK) return ADR_IO_CONVERT;
    if (b.body.add(h, 1, &body) != ABIF_OK) return ADR_IO_CONVERT;
    return ADR_IO_OK;
}

IoResult LoadPcFaxEntries(const CAdrBookport& b, CAdrData& m, HADRBOOK h, BOOL renumber) {
    return LoadCategory<CAdrMemberPcFax>(b.myFax, m, h, ADR_PCFAX_MEMBER, renumber, 0, true,
                                         [&](const CAdrMemberPcFax* o) { m.PutPcFaxMember(o); });
}
IoResult LoadPcFaxGroups(const CAdrBookport& b, CAdrData& m, HADRBOOK h) {
    return LoadCategory<CAdrGroupPcFax>(b.myFaxGroup, m, h, ADR_PCFAX_GROUP, FALSE, 0, false,
                                        [&](const CAdrGroupPcFax* o) { m.PutPcFaxGroup(o); });
}
IoResult LoadFaxEntries(const CAdrBookport& b, CAdrData& m, HADRBOOK h, BOOL renumber, int idMode) {
    return LoadCategory<CAdrMemberAioFax>(b.fax, m, h, ADR_AIOFAX_MEMBER, renumber, idMode, false,
                                          [&](const CAdrMemberAioFax* o) { m.PutAioFaxMember(o); });
}
IoResult LoadFaxGroups(const CAdrBookport& b, CAdrData& m, HADRBOOK h) {
    return LoadCategory<CAdrGroupAioFax>(b.faxGroup, m, h, ADR_AIOFAX_GROUP, FALSE, 0, false,
                                         [&](const CAdrGroupAioFax* o) { m.PutAioFaxGroup(o); });
}
IoResult LoadEmailEntries(const CAdrBookport& b, CAdrData& m, HADRBOOK h, BOOL renumber, int idMode) {
    return LoadCategory<CAdrMemberAioEmail>(b.eMail, m, h, ADR_AIOEMAIL_MEMBER, renumber, idMode, false,
                                            [&](const CAdrMemberAioEmail* o) { m.PutAioEmailMember(o); });
}
IoResult LoadEmailGroups(const CAdrBookport& b, CAdrData& m, HADRBOOK h) {
    return LoadCategory<CAdrGroupAioEmail>(b.eMailGroup, m, h, ADR_AIOEMAIL_GROUP, FALSE, 0, false,
                                           [&](const CAdrGroupAioEmail* o) { m.PutAioEmailGroup(o); });
}
IoResult LoadServerEntries(const CAdrBookport& b, CAdrData& m, HADRBOOK h) {
    return LoadCategory<CAdrMemberAioServer>(b.server, m, h, ADR_AIOSERVER_MEMBER, FALSE, 0, false,
                                             [&](const CAdrMemberAioServer* o) { m.PutAioServerMember(o, nullptr); });
}

IoResult LoadEmailMessage(const CAdrBookport& b, CAdrData& m, HADRBOOK h) {
    CAbifEMailSubjectData subject;
    CAbifEMailBodyData body;
    std::memset(&subject, 0, sizeof subject);
    std::memset(&body, 0, sizeof body);
    if (b.subject.getAt(h, 0, &subject) != ABIF_OK || b.body.getAt(h, 0, &body) != ABIF_OK) return ADR_IO_OK;
    CAdrSubComm texts;
    if (!AdrFromRecords(subject, body, texts)) return ADR_IO_CONVERT;
    try {
        m.SetSubComm(&texts);
    } catch (int) {
        return ADR_IO_CONVERT;
    }
    return ADR_IO_OK;
}
