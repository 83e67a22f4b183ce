// Record order of the nine record types and the container-wide operations.
#include "abif_data.h"

#include <cstring>
#include <memory>

namespace abif {
// Text compares as unsigned code units up to and including the terminator, never past the
// array: a field without a terminator ends at its capacity. Fields of the packed records may
// lie at odd offsets, so units are read through bytes.
int textUnits(const void* pa, const void* pb, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint16_t x, y;
        std::memcpy(&x, static_cast<const BYTE*>(pa) + 2 * i, 2);
        std::memcpy(&y, static_cast<const BYTE*>(pb) + 2 * i, 2);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}
namespace {

#define text(a, b) textUnits((a), (b), sizeof(a) / sizeof(WCHAR))

template <class T> int num(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

template <class T> int members(const T& a, const T& b) {
    const size_t na = memberSpan(a), nb = memberSpan(b);
    if (int c = num(a.MemberCount, b.MemberCount)) return c;
    for (size_t i = 0; i < na && i < nb; ++i) {
        if (int c = num(a.Members[i], b.Members[i])) return c;
    }
    return 0;
}

// The first difference decides.
template <class... C> int chain(C... c) {
    int r = 0;
    ((r == 0 ? (r = c()) : 0), ...);
    return r;
}

}  // namespace

int compareRecords(const CAbifMyFaxData& a, const CAbifMyFaxData& b) {
    return chain([&] { return num(a.Id, b.Id); }, [&] { return text(a.Name, b.Name); },
                 [&] { return text(a.FaxNumber, b.FaxNumber); }, [&] { return text(a.Company, b.Company); },
                 [&] { return text(a.Note, b.Note); }, [&] { return num(a.CommMode, b.CommMode); },
                 [&] { return num<int64_t>(a.UpdatedOn, b.UpdatedOn); }, [&] { return text(a.Reserved, b.Reserved); });
}
int compareRecords(const CAbifMyFaxGroupData& a, const CAbifMyFaxGroupData& b) {
    return chain([&] { return num(a.Id, b.Id); }, [&] { return text(a.Name, b.Name); },
                 [&] { return members(a, b); }, [&] { return num<int64_t>(a.UpdatedOn, b.UpdatedOn); });
}
int compareRecords(const CAbifFaxData& a, const CAbifFaxData& b) {
    return chain([&] { return num(a.Id, b.Id); }, [&] { return text(a.Name, b.Name); },
                 [&] { return text(a.FaxNumber, b.FaxNumber); });
}
int compareRecords(const CAbifFaxGroupData& a, const CAbifFaxGroupData& b) {
    return chain([&] { return num(a.Id, b.Id); }, [&] { return text(a.Name, b.Name); },
                 [&] { return members(a, b); });
}
int compareRecords(const CAbifEMailData& a, const CAbifEMailData& b) {
    return chain([&] { return num(a.Id, b.Id); }, [&] { return text(a.Name, b.Name); },
                 [&] { return text(a.Address, b.Address); });
}
int compareRecords(const CAbifEMailGroupData& a, const CAbifEMailGroupData& b) {
    return chain([&] { return num(a.Id, b.Id); }, [&] { return text(a.Name, b.Name); },
                 [&] { return members(a, b); });
}
int compareRecords(const CAbifServerAddressData& a, const CAbifServerAddressData& b) {
    return chain([&] { return num(a.Id, b.Id); }, [&] { return num(a.ServerType, b.ServerType); },
                 [&] { return text(a.Name, b.Name); }, [&] { return text(a.ServerName, b.ServerName); },
                 [&] { return num(a.PortNumber, b.PortNumber); }, [&] { return text(a.LoginName, b.LoginName); },
                 [&] { return text(a.LoginPassword, b.LoginPassword); }, [&] { return text(a.Path, b.Path); },
                 [&] { return text(a.ShareName, b.ShareName); });
}
int compareRecords(const CAbifEMailSubjectData& a, const CAbifEMailSubjectData& b) { return text(a.Text, b.Text); }
int compareRecords(const CAbifEMailBodyData& a, const CAbifEMailBodyData& b) { return text(a.Text, b.Text); }

CAbifData::CAbifData()
    : myFax(500), myFaxGroup(500), fax(200), faxGroup(6), eMail(100), eMailGroup(10), server(32), subject(1), body(1) {}

void CAbifData::RemoveAll() {
    forEach([](auto& c) { c.RemoveAll(); });
}

void CAbifData::TakeLimits(const CAbifData& o) {
    myFax.limit = o.myFax.limit; myFaxGroup.limit = o.myFaxGroup.limit; fax.limit = o.fax.limit;
    faxGroup.limit = o.faxGroup.limit; eMail.limit = o.eMail.limit; eMailGroup.limit = o.eMailGroup.limit;
    server.limit = o.server.limit; subject.limit = o.subject.limit; body.limit = o.body.limit;
}

void CAbifData::SwapRecords(CAbifData& o) noexcept {
    myFax.SwapRecords(o.myFax); myFaxGroup.SwapRecords(o.myFaxGroup); fax.SwapRecords(o.fax);
    faxGroup.SwapRecords(o.faxGroup); eMail.SwapRecords(o.eMail); eMailGroup.SwapRecords(o.eMailGroup);
    server.SwapRecords(o.server); subject.SwapRecords(o.subject); body.SwapRecords(o.body);
}

DWORD CAbifData::Append(const CAbifData& src) {
    DWORD result = ABIF_OK;
    auto one = [&](auto& dst, const auto& from) {
        if (DWORD rc = dst.Append(from)) result = rc;
    };
    one(myFax, src.myFax); one(myFaxGroup, src.myFaxGroup); one(fax, src.fax); one(faxGroup, src.faxGroup);
    one(eMail, src.eMail); one(eMailGroup, src.eMailGroup); one(server, src.server);
    one(subject, src.subject); one(body, src.body);
    return result;
}

void CAbifData::SortAll() {
    forEach([](auto& c) {
        if (!c.sorted) c.Sort();
    });
}

bool CAbifData::anyUnsorted() const {
    bool any = false;
    const_cast<CAbifData*>(this)->forEach([&](auto& c) { any = any || !c.sorted; });
    return any;
}

const CAbifData* CAbifData::SortedView(const CAbifData& c, std::unique_ptr<CAbifData>& holder) {
    if (!c.anyUnsorted()) return &c;
    holder.reset(new (std::nothrow) CAbifData);
    if (!holder) return nullptr;
    holder->forEach([](auto& cat) { cat.limit = kNoLimit; });
    if (holder->Append(c)) return nullptr;
    holder->SortAll();
    return holder.get();
}

bool CAbifData::IsEqualCategory(const CAbifData& a, const CAbifData& b, DWORD mask) {
    // Unsorted containers are compared through sorted copies so the caller's order stays.
    std::unique_ptr<CAbifData> ha, hb;
    const CAbifData* va = SortedView(a, ha);
    const CAbifData* vb = SortedView(b, hb);
    if (!va || !vb) return false;
    const CAbifData& x = *va;
    const CAbifData& y = *vb;
    bool r = true;
    if (mask & AbifCategoryPcFax) r = r && x.myFax.IsEqual(y.myFax) && x.myFaxGroup.IsEqual(y.myFaxGroup);
    if (mask & AbifCategoryFax) r = r && x.fax.IsEqual(y.fax) && x.faxGroup.IsEqual(y.faxGroup);
    if (mask & AbifCategoryEMail) r = r && x.eMail.IsEqual(y.eMail) && x.eMailGroup.IsEqual(y.eMailGroup);
    if (mask & AbifCategoryServer) r = r && x.server.IsEqual(y.server);
    if (mask & AbifCategorySubject) r = r && x.subject.IsEqual(y.subject);
    if (mask & AbifCategoryBody) r = r && x.body.IsEqual(y.body);
    return r;
}

}  // namespace abif
