// The address book container: nine categories, each a limited array of whole records with
// one record order used for sorting and comparing.
#pragma once

#include "abif_codes.h"
#include "abif_records.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <vector>

namespace abif {

// Record order and group member access, one specialisation family per record type.
// Two text fields of n units compared as unsigned units up to the terminator (or n).
int textUnits(const void* a, const void* b, size_t n);
int compareRecords(const CAbifMyFaxData& a, const CAbifMyFaxData& b);
int compareRecords(const CAbifMyFaxGroupData& a, const CAbifMyFaxGroupData& b);
int compareRecords(const CAbifFaxData& a, const CAbifFaxData& b);
int compareRecords(const CAbifFaxGroupData& a, const CAbifFaxGroupData& b);
int compareRecords(const CAbifEMailData& a, const CAbifEMailData& b);
int compareRecords(const CAbifEMailGroupData& a, const CAbifEMailGroupData& b);
int compareRecords(const CAbifServerAddressData& a, const CAbifServerAddressData& b);
int compareRecords(const CAbifEMailSubjectData& a, const CAbifEMailSubjectData& b);
int compareRecords(const CAbifEMailBodyData& a, const CAbifEMailBodyData& b);

template <class T> constexpr bool kHasId = true;
template <> inline constexpr bool kHasId<CAbifEMailSubjectData> = false;
template <> inline constexpr bool kHasId<CAbifEMailBodyData> = false;

template <class T> constexpr bool kIsGroup = false;
template <> inline constexpr bool kIsGroup<CAbifMyFaxGroupData> = true;
template <> inline constexpr bool kIsGroup<CAbifFaxGroupData> = true;
template <> inline constexpr bool kIsGroup<CAbifEMailGroupData> = true;

// A record's member count is outside input: every reader of Members goes through this, which
// never reaches past the array.
template <class T> size_t memberSpan(const T& r) {
    return std::min<size_t>(r.MemberCount, sizeof(r.Members) / sizeof(r.Members[0]));
}
template <class T> bool memberCountFits(const T& r) {
    return r.MemberCount <= sizeof(r.Members) / sizeof(r.Members[0]);
}

template <class T> class CArray2 {
public:
    explicit CArray2(LONG defaultLimit) : limit(defaultLimit) {}

    LONG count() const { return static_cast<LONG>(records.size()); }
    const T& at(size_t i) const { return records[i]; }
    T& at(size_t i) { return records[i]; }
    const std::vector<T>& all() const { return records; }

    // 0, ABIF_E_LIMIT when full, ABIF_E_MEMORY when storage cannot grow.
    [[nodiscard]] DWORD Add(const T& r) {
        if (count() >= limit) return ABIF_E_LIMIT;
        try {
            records.push_back(r);
        } catch (const std::bad_alloc&) {
            return ABIF_E_MEMORY;
        }
        sorted = 0;
        return ABIF_OK;
    }

    [[nodiscard]] DWORD Append(const CArray2& src) {
        for (const T& r : src.records) {
            if (DWORD rc = Add(r)) return rc;
        }
        return ABIF_OK;
    }

    // The lowest unused Ids, ascending, walking records that must be in ascending Id order.
    void FindFreeIds(std::vector<WORD>& out, size_t wanted, LONG highest) const {
        out.clear();
        if constexpr (kHasId<T>) {
            LONG candidate = 1;
            for (const T& r : records) {
                for (; candidate < r.Id && out.size() < wanted; ++candidate) out.push_back(WORD(candidate));
                if (out.size() >= wanted) return;
                candidate = std::max<LONG>(candidate, LONG(r.Id) + 1);
            }
            for (; candidate <= highest && out.size() < wanted; ++candidate) out.push_back(WORD(candidate));
        } else {
            (void)highest;
            out.assign(wanted, 0);
        }
    }

    [[nodiscard]] DWORD AppendWithNewIds(const CArray2& src) {
        if (count() >= limit) return ABIF_E_LIMIT;
        std::vector<WORD> free;
        try {
            FindFreeIds(free, size_t(limit - count()), limit);
        } catch (const std::bad_alloc&) {
            return ABIF_E_MEMORY;
        }
        size_t next = 0;
        for (const T& r : src.records) {
            if (count() >= limit) return ABIF_E_LIMIT;
            T copy = r;
            if constexpr (kHasId<T>) {
                // Repeated or out-of-range Ids leave fewer free numbers than room.
                if (next >= free.size()) return ABIF_E_LIMIT;
                copy.Id = free[next++];
            }
            if (DWORD rc = Add(copy)) return rc;
        }
        return ABIF_OK;
    }

    void Sort() {
        if constexpr (kIsGroup<T>) {
            for (T& r : records) std::sort(r.Members, r.Members + memberSpan(r));
        }
        std::sort(records.begin(), records.end(),
                  [](const T& a, const T& b) { return compareRecords(a, b) < 0; });
        sorted = 1;
    }

    bool IsEqual(const CArray2& o) const {
        if (!sorted || !o.sorted || records.size() != o.records.size()) return false;
        for (size_t i = 0; i < records.size(); ++i) {
            if (compareRecords(records[i], o.records[i]) != 0) return false;
        }
        return true;
    }

    void RemoveAll() {
        std::vector<T>().swap(records);
        sorted = 1;
    }

    // Exchanges the records and their sorted flags; each array keeps its limit.
    void SwapRecords(CArray2& other) noexcept {
        records.swap(other.records);
        std::swap(sorted, other.sorted);
    }

    LONG limit;
    int32_t sorted = 1;

private:
    std::vector<T> records;
};

class CAbifData {
public:
    CAbifData();

    CArray2<CAbifMyFaxData> myFax;
    CArray2<CAbifMyFaxGroupData> myFaxGroup;
    CArray2<CAbifFaxData> fax;
    CArray2<CAbifFaxGroupData> faxGroup;
    CArray2<CAbifEMailData> eMail;
    CArray2<CAbifEMailGroupData> eMailGroup;
    CArray2<CAbifServerAddressData> server;
    CArray2<CAbifEMailSubjectData> subject;
    CArray2<CAbifEMailBodyData> body;

    // Calls f on the nine categories in container order.
    template <class F> void forEach(F&& f) {
        f(myFax); f(myFaxGroup); f(fax); f(faxGroup); f(eMail); f(eMailGroup); f(server); f(subject); f(body);
    }

    void RemoveAll();
    // Every category takes other's limit.
    void TakeLimits(const CAbifData& other);
    // Exchanges every category's records with other's, the limits staying; cannot fail.
    void SwapRecords(CAbifData& other) noexcept;
    [[nodiscard]] DWORD Append(const CAbifData& src);
    void SortAll();
    bool anyUnsorted() const;
    // The container itself when every category is sorted, else a sorted copy kept in holder,
    // unlimited so that a category grown past its default is copied whole; null when the copy
    // cannot be made. The original's order stays.
    static const CAbifData* SortedView(const CAbifData& c, std::unique_ptr<CAbifData>& holder);
    // Nonzero when every category named by the AbifCategory bits of mask is equal.
    static bool IsEqualCategory(const CAbifData& a, const CAbifData& b, DWORD mask);
};

constexpr LONG kNoLimit = INT_MAX;

}  // namespace abif
