// Request builders and reply parsers of the device's address book packets. Numbers are
// big-endian, texts UTF-8 in zero-ended fixed fields.
#include "pab_packets.h"

#include "abif_log.h"

#include <cstddef>
#include <cstring>

namespace abif {
namespace {

void put16(BYTE* p, WORD v) { p[0] = BYTE(v >> 8); p[1] = BYTE(v); }
WORD get16(const BYTE* p) { return WORD((p[0] << 8) | p[1]); }

// UTF-16 text into a zeroed wire field: the text and its zero byte take at most limit bytes,
// cut at a character boundary.
// Record fields may lie at odd offsets, so their units are read and written through bytes.
uint16_t unitAt(const void* f, size_t i) {
    uint16_t u;
    std::memcpy(&u, static_cast<const BYTE*>(f) + 2 * i, 2);
    return u;
}
void setUnit(void* f, size_t i, uint32_t u) {
    const uint16_t v = uint16_t(u);
    std::memcpy(static_cast<BYTE*>(f) + 2 * i, &v, 2);
}

// Whether the whole text fitted; a text cut is cut before the character that would not fit.
bool textOutUnits(const void* src, size_t N, BYTE* field, size_t limit) {
    size_t o = 0;
    bool whole = true;
    for (size_t i = 0; i < N && unitAt(src, i); ++i) {
        uint32_t c = unitAt(src, i);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < N && unitAt(src, i + 1) >= 0xDC00 && unitAt(src, i + 1) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(src, i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        BYTE enc[4];
        size_t n;
        if (c < 0x80) enc[0] = BYTE(c), n = 1;
        else if (c < 0x800) enc[0] = BYTE(0xC0 | (c >> 6)), enc[1] = BYTE(0x80 | (c & 0x3F)), n = 2;
        else if (c < 0x10000)
            enc[0] = BYTE(0xE0 | (c >> 12)), enc[1] = BYTE(0x80 | ((c >> 6) & 0x3F)), enc[2] = BYTE(0x80 | (c & 0x3F)), n = 3;
        else
            enc[0] = BYTE(0xF0 | (c >> 18)), enc[1] = BYTE(0x80 | ((c >> 12) & 0x3F)),
            enc[2] = BYTE(0x80 | ((c >> 6) & 0x3F)), enc[3] = BYTE(0x80 | (c & 0x3F)), n = 4;
        if (o + n + 1 > limit) {
            whole = false;
            break;
        }
        std::memcpy(field + o, enc, n);
        o += n;
    }
    field[o] = 0;
    return whole;
}

// A wire field of width bytes into a UTF-16 field: up to the zero byte or the field's end,
// within the record's capacity; malformed sequences become U+FFFD.
void textInUnits(const BYTE* field, size_t width, void* dst, size_t N) {
    std::memset(dst, 0, 2 * N);
    size_t o = 0, i = 0;
    while (i < width && field[i] && o + 1 < N) {
        uint32_t c = field[i];
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = n != 0 && i + n <= width;
        if (ok && n > 1) {
            c &= 0x3F >> (n - 1);
            for (size_t k = 1; k < n; ++k) {
                if ((field[i + k] & 0xC0) != 0x80) { ok = false; break; }
                c = (c << 6) | (field[i + k] & 0x3F);
            }
        }
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD, n = ok ? n : 1;
        if (c >= 0x10000) {
            if (o + 2 >= N) break;
            setUnit(dst, o++, 0xD800 + ((c - 0x10000) >> 10));
            setUnit(dst, o++, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            setUnit(dst, o++, c);
        }
        i += n;
    }
}

constexpr size_t kMaxEMailMembers = 10;
constexpr size_t kMaxFaxMembers = 200;

size_t groupBytes(size_t members) { return kPabGroupFixedBytes + 2 * members; }

// Wire records: one table of fields a category, which both directions follow. A text field
// gives its limit L, the bytes its text and zero may take; the wire field is one byte longer
// (always zero) and the record's field holds L units.
struct WireField {
    enum Kind : BYTE { Number, Byte, Text } kind;
    size_t wire;    // offset in the wire record
    size_t record;  // offset in the record
    size_t limit;   // a text's L
};

template <size_t Units, size_t Limit> constexpr WireField textField(size_t wire, size_t record) {
    static_assert(Units == Limit, "a record's text field holds as many units as its wire text's limit");
    return {WireField::Text, wire, record, Limit};
}
#define PAB_NUMBER(R, f, at) WireField{WireField::Number, (at), offsetof(R, f), 0}
#define PAB_BYTE(R, f, at) WireField{WireField::Byte, (at), offsetof(R, f), 0}
#define PAB_TEXT(R, f, at, L) textField<sizeof(R::f) / sizeof(WCHAR), (L)>((at), offsetof(R, f))

constexpr WireField kEMailFields[] = {PAB_NUMBER(CAbifEMailData, Id, 0), PAB_TEXT(CAbifEMailData, Name, 2, 33),
                                      PAB_TEXT(CAbifEMailData, Address, 36, 65)};
constexpr WireField kFaxFields[] = {PAB_NUMBER(CAbifFaxData, Id, 0), PAB_TEXT(CAbifFaxData, Name, 2, 33),
                                    PAB_TEXT(CAbifFaxData, FaxNumber, 36, 51)};
// The head of a group; its member slot numbers follow at kPabGroupFixedBytes.
constexpr WireField kEMailGroupFields[] = {PAB_NUMBER(CAbifEMailGroupData, Id, 0),
                                           PAB_NUMBER(CAbifEMailGroupData, MemberCount, 2),
                                           PAB_TEXT(CAbifEMailGroupData, Name, 4, 33)};
constexpr WireField kFaxGroupFields[] = {PAB_NUMBER(CAbifFaxGroupData, Id, 0), PAB_TEXT(CAbifFaxGroupData, Name, 2, 33),
                                         PAB_NUMBER(CAbifFaxGroupData, MemberCount, 36)};
// Byte 3 is zero and not read.
constexpr WireField kServerFields[] = {
    PAB_NUMBER(CAbifServerAddressData, Id, 0),           PAB_BYTE(CAbifServerAddressData, ServerType, 2),
    PAB_TEXT(CAbifServerAddressData, Name, 4, 33),       PAB_TEXT(CAbifServerAddressData, ServerName, 38, 65),
    PAB_NUMBER(CAbifServerAddressData, PortNumber, 104), PAB_TEXT(CAbifServerAddressData, LoginName, 106, 98),
    PAB_TEXT(CAbifServerAddressData, LoginPassword, 204, 33), PAB_TEXT(CAbifServerAddressData, Path, 238, 97),
    PAB_TEXT(CAbifServerAddressData, ShareName, 336, 33)};
constexpr WireField kSubjectFields[] = {PAB_TEXT(CAbifEMailSubjectData, Text, 0, 51)};
constexpr WireField kBodyFields[] = {PAB_TEXT(CAbifEMailBodyData, Text, 0, 201)};

#undef PAB_NUMBER
#undef PAB_BYTE
#undef PAB_TEXT

const auto& fieldsOf(const CAbifEMailData&) { return kEMailFields; }
const auto& fieldsOf(const CAbifFaxData&) { return kFaxFields; }
const auto& fieldsOf(const CAbifEMailGroupData&) { return kEMailGroupFields; }
const auto& fieldsOf(const CAbifFaxGroupData&) { return kFaxGroupFields; }
const auto& fieldsOf(const CAbifServerAddressData&) { return kServerFields; }
const auto& fieldsOf(const CAbifEMailSubjectData&) { return kSubjectFields; }
const auto& fieldsOf(const CAbifEMailBodyData&) { return kBodyFields; }

// The record's fields of the table onto the wire; the record's numbers are native, the wire's
// big-endian. Returns the place in the table of the first text that had to be cut, or -1.
template <class R> int encodeFields(const R& r, BYTE* w) {
    const BYTE* rec = reinterpret_cast<const BYTE*>(&r);
    int cut = -1, at = 0;
    for (const WireField& f : fieldsOf(r)) {
        switch (f.kind) {
        case WireField::Number: {
            WORD v;
            std::memcpy(&v, rec + f.record, 2);
            put16(w + f.wire, v);
            break;
        }
        case WireField::Byte: w[f.wire] = rec[f.record]; break;
        case WireField::Text:
            if (!textOutUnits(rec + f.record, f.limit, w + f.wire, f.limit) && cut < 0) cut = at;
            break;
        }
        ++at;
    }
    return cut;
}

// The table's fields from the wire into a cleared record; a text is read within its limit.
template <class R> void decodeFields(const BYTE* w, R& r) {
    r = {};
    BYTE* rec = reinterpret_cast<BYTE*>(&r);
    for (const WireField& f : fieldsOf(r)) {
        switch (f.kind) {
        case WireField::Number: {
            const WORD v = get16(w + f.wire);
            std::memcpy(rec + f.record, &v, 2);
            break;
        }
        case WireField::Byte: rec[f.record] = w[f.wire]; break;
        case WireField::Text: textInUnits(w + f.wire, f.limit, rec + f.record, f.limit); break;
        }
    }
}

template <class R> int encode(const R& r, BYTE* w) requires(!kIsGroup<R>) { return encodeFields(r, w); }
template <class R> void decode(const BYTE* w, R& r) requires(!kIsGroup<R>) { decodeFields(w, r); }
template <class G> int encode(const G& g, BYTE* w) requires kIsGroup<G> {
    const int cut = encodeFields(g, w);
    for (size_t i = 0; i < memberSpan(g); ++i) put16(w + kPabGroupFixedBytes + 2 * i, g.Members[i]);
    return cut;
}

// A record's slot number for the log; the subject and body texts have none.
template <class R> WORD slotOf(const R& r) {
    if constexpr (requires { r.Id; }) {
        return r.Id;
    } else {
        return 0;
    }
}
template <class G> void decodeHead(const BYTE* w, G& g) requires kIsGroup<G> { decodeFields(w, g); }

size_t wireSize(const CAbifEMailData&) { return kPabEMailBytes; }
size_t wireSize(const CAbifFaxData&) { return kPabFaxBytes; }
size_t wireSize(const CAbifServerAddressData&) { return kPabServerBytes; }
size_t wireSize(const CAbifEMailSubjectData&) { return kPabSubjectBytes; }
size_t wireSize(const CAbifEMailBodyData&) { return kPabBodyBytes; }
template <class G> size_t wireSize(const G& g) requires kIsGroup<G> { return groupBytes(memberSpan(g)); }

// A reader over a reply that refuses, rather than reads past, a short packet.
struct Reader {
    const BYTE* p;
    size_t length;
    size_t pos = 0;
    bool has(size_t n) const { return n <= length - pos; }
};

struct Item { BYTE kind, type; WORD first, count; };

bool readItem(Reader& r, Item& it) {
    if (!r.has(kPabItemBytes)) return false;
    const BYTE* h = r.p + r.pos;
    it = {h[0], h[1], get16(h + 2), get16(h + 4)};
    r.pos += kPabItemBytes;
    return true;
}

void putItem(BYTE* p, BYTE kind, BYTE type, WORD first, WORD count) {
    p[0] = kind;
    p[1] = type;
    put16(p + 2, first);
    put16(p + 4, count);
}

// count fixed-size records of one category; short data gives shortCode.
template <class T> DWORD takeFixed(Reader& r, CArray2<T>& dst, size_t count, size_t bytes, DWORD shortCode) {
    for (size_t i = 0; i < count; ++i) {
        if (!r.has(bytes)) return shortCode;
        T rec{};
        decode(r.p + r.pos, rec);
        r.pos += bytes;
        if (DWORD rc = dst.Add(rec)) return rc;
    }
    return ABIF_OK;
}

template <class G> DWORD takeGroups(Reader& r, CArray2<G>& dst, size_t count, size_t maxMembers, DWORD shortCode) {
    for (size_t i = 0; i < count; ++i) {
        if (!r.has(kPabGroupFixedBytes)) return shortCode;
        G rec{};
        decodeHead(r.p + r.pos, rec);
        if (rec.MemberCount > maxMembers) return ABIF_E_REPLY;
        if (!r.has(groupBytes(rec.MemberCount))) return shortCode;
        for (size_t m = 0; m < rec.MemberCount; ++m) rec.Members[m] = get16(r.p + r.pos + kPabGroupFixedBytes + 2 * m);
        r.pos += groupBytes(rec.MemberCount);
        if (DWORD rc = dst.Add(rec)) return rc;
    }
    return ABIF_OK;
}

// Kind 1 items of types 0-6 into the container. A device reply carries one text whatever its
// item says; a request (a backup's) as many as its item counts, none for an empty book.
enum class TextCount { One, AsItemSays };
DWORD takeRecords(Reader& r, CAbifData& d, BYTE type, size_t count, DWORD shortCode,
                  TextCount texts = TextCount::One) {
    const size_t textRecords = texts == TextCount::One ? 1 : count;
    switch (type) {
    case PabTypeEMail: return takeFixed(r, d.eMail, count, kPabEMailBytes, shortCode);
    case PabTypeEMailGroup: return takeGroups(r, d.eMailGroup, count, kMaxEMailMembers, shortCode);
    case PabTypeServer: return takeFixed(r, d.server, count, kPabServerBytes, shortCode);
    case PabTypeFax: return takeFixed(r, d.fax, count, kPabFaxBytes, shortCode);
    case PabTypeFaxGroup: return takeGroups(r, d.faxGroup, count, kMaxFaxMembers, shortCode);
    case PabTypeSubject: return takeFixed(r, d.subject, textRecords, kPabSubjectBytes, shortCode);
    case PabTypeBody: return takeFixed(r, d.body, textRecords, kPabBodyBytes, shortCode);
    default: return ABIF_E_FAILED;
    }
}

struct BookItems { BYTE types[2]; size_t n; };
BookItems itemsOf(PabBook b) {
    switch (b) {
    case PabBook::EMail: return {{PabTypeEMail, PabTypeEMailGroup}, 2};
    case PabBook::Fax: return {{PabTypeFax, PabTypeFaxGroup}, 2};
    case PabBook::Server: return {{PabTypeServer, 0}, 1};
    case PabBook::Subject: return {{PabTypeSubject, 0}, 1};
    case PabBook::Body: return {{PabTypeBody, 0}, 1};
    }
    return {{0, 0}, 0};
}

DWORD startPacket(std::vector<BYTE>& out, size_t bytes, WORD items, const PabCredentials& cred) {
    try {
        out.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return ABIF_E_MEMORY;
    }
    return CPabData::MakePABHeader1(items, cred, out.data());
}

// Items of a category write: header, then each record; returns the bytes used. Every text cut to
// fit its wire field has its warning line; the first is kept in cut.
template <class T> size_t writeItem(BYTE* p, BYTE type, const CArray2<T>& a, PabTextCut& cut) {
    putItem(p, PabKindRecords, type, 0, WORD(a.count()));
    size_t o = kPabItemBytes;
    for (const T& r : a.all()) {
        const int field = encode(r, p + o);
        if (field >= 0) {
            // The text itself stays out of the log: it may be a password.
            DebugLog::Warn(LogDevice, "CPabData::MakeWriteRequest: record %u of type %u: field %d cut to fit the device\n",
                           unsigned(slotOf(r)), unsigned(type), field);
            if (!cut.any) cut = {true, type, BYTE(field), slotOf(r)};
        }
        o += wireSize(r);
    }
    return o;
}

template <class T> size_t recordBytes(const CArray2<T>& a) {
    size_t n = 0;
    for (const T& r : a.all()) n += wireSize(r);
    return n;
}

template <class G> bool groupsFit(const CArray2<G>& a) {
    for (const G& g : a.all()) {
        if (!memberCountFits(g)) return false;
    }
    return true;
}

}  // namespace

int ScrambleHeaderWord(const BYTE* in, LONG inLength, BYTE* out, LONG* written, LONG capacity, const BYTE key[4]) {
    if (!in || !out || !written) return -1;
    *written = 0;
    if (inLength <= 0 || capacity <= 0) return -2;
    LONG i = 0;
    for (; i + 4 <= inLength; i += 4) {
        if (i + 4 > capacity) return -3;
        for (int k = 0; k < 4; ++k) out[i + k] = BYTE(in[i + k] ^ key[k]);
        *written = i + 4;
    }
    if (i < inLength) {
        if (inLength > capacity) return -3;
        for (LONG k = 0; i + k < inLength; ++k) out[i + k] = BYTE(in[i + k] ^ key[k]);
        *written = inLength;
    }
    return 0;
}

DWORD CPabData::MakePABHeader1(WORD itemCount, const PabCredentials& cred, BYTE* packet) {
    put16(packet, itemCount);
    put16(packet + 2, 0);
    put16(packet + 4, cred.lockKind);
    const BYTE plain[4] = {0, 0, BYTE(cred.passcode >> 8), BYTE(cred.passcode)};
    LONG written = 0;
    const int rc = ScrambleHeaderWord(plain, 4, packet + 6, &written, 4, cred.scrambleKey);
    if (rc != 0 || written != 4) {
        // Neither the passcode nor its scrambled form is ever logged.
        DebugLog::Error(LogDevice, "CPabData::MakePABHeader1: ScrambleHeaderWord() failed(%d)\n", rc);
        return ABIF_E_FAILED;
    }
    return ABIF_OK;
}

DWORD CPabData::MakeLockQuery(std::vector<BYTE>& out) { return MakePasscodeCheck(PabCredentials{}, out); }

DWORD CPabData::MakePasscodeCheck(const PabCredentials& cred, std::vector<BYTE>& out) {
    if (DWORD rc = startPacket(out, kPabHeadBytes + kPabItemBytes, 1, cred)) return rc;
    putItem(out.data() + kPabHeadBytes, PabKindRecords, PabTypeLock, 0, 0);
    return ABIF_OK;
}

DWORD CPabData::MakeLimitsQuery(const PabCredentials& cred, std::vector<BYTE>& out) {
    if (DWORD rc = startPacket(out, kPabHeadBytes + 5 * kPabItemBytes, 5, cred)) return rc;
    for (BYTE t = 0; t < 5; ++t) putItem(out.data() + kPabHeadBytes + t * kPabItemBytes, PabKindLimits, t, 0, 0);
    return ABIF_OK;
}

DWORD CPabData::MakeReadRequest(PabBook book, const PabDeviceLimits& s, const PabCredentials& cred,
                                std::vector<BYTE>& out) {
    const BookItems it = itemsOf(book);
    if (DWORD rc = startPacket(out, kPabHeadBytes + it.n * kPabItemBytes, WORD(it.n), cred)) return rc;
    BYTE* p = out.data() + kPabHeadBytes;
    switch (book) {
    case PabBook::EMail:
        putItem(p, PabKindRecords, PabTypeEMail, 1, s.maxEMail);
        putItem(p + kPabItemBytes, PabKindRecords, PabTypeEMailGroup, 1, s.maxEMailGroup);
        break;
    case PabBook::Fax:
        putItem(p, PabKindRecords, PabTypeFax, 1, s.maxFax);
        putItem(p + kPabItemBytes, PabKindRecords, PabTypeFaxGroup, 1, s.maxFaxGroup);
        break;
    case PabBook::Server: putItem(p, PabKindRecords, PabTypeServer, 1, s.maxServerAddress); break;
    case PabBook::Subject: putItem(p, PabKindRecords, PabTypeSubject, 0, s.maxEMailSubject); break;
    case PabBook::Body: putItem(p, PabKindRecords, PabTypeBody, 0, s.maxEMailBody); break;
    }
    return ABIF_OK;
}

size_t CPabData::ReadReplyCapacity(PabBook book, const PabDeviceLimits& s) {
    switch (book) {
    case PabBook::EMail: return 22 + kPabEMailBytes * s.maxEMail + groupBytes(s.maxEMail) * s.maxEMailGroup;
    case PabBook::Fax: return 22 + kPabFaxBytes * s.maxFax + groupBytes(s.maxFax) * s.maxFaxGroup;
    case PabBook::Server: return 16 + kPabServerBytes * s.maxServerAddress;
    case PabBook::Subject: return 16 + kPabSubjectBytes * s.maxEMailSubject;
    case PabBook::Body: return 16 + kPabBodyBytes * s.maxEMailBody;
    }
    return 0;
}

DWORD CPabData::MakeWriteRequest(PabBook book, const CAbifData& d, const PabCredentials& cred, std::vector<BYTE>& out,
                                 PabTextCut* cutOut) {
    PabTextCut ignored;
    PabTextCut& cut = cutOut ? *cutOut : ignored;
    const BookItems it = itemsOf(book);
    size_t tableBytes = 0, needed = 0;
    // The device's length rule assumes groups no larger than the entry count; a request is
    // sized to hold every record whatever its groups hold.
    switch (book) {
    case PabBook::EMail:
        if (!groupsFit(d.eMailGroup)) return ABIF_E_FAILED;
        tableBytes = 22 + kPabEMailBytes * d.eMail.count() + groupBytes(d.eMail.count()) * d.eMailGroup.count();
        needed = 22 + recordBytes(d.eMail) + recordBytes(d.eMailGroup);
        break;
    case PabBook::Fax:
        if (!groupsFit(d.faxGroup)) return ABIF_E_FAILED;
        tableBytes = 22 + kPabFaxBytes * d.fax.count() + groupBytes(d.fax.count()) * d.faxGroup.count();
        needed = 22 + recordBytes(d.fax) + recordBytes(d.faxGroup);
        break;
    case PabBook::Server: tableBytes = needed = 16 + recordBytes(d.server); break;
    case PabBook::Subject: tableBytes = needed = 16 + recordBytes(d.subject); break;
    case PabBook::Body: tableBytes = needed = 16 + recordBytes(d.body); break;
    }
    if (DWORD rc = startPacket(out, std::max(tableBytes, needed), WORD(it.n), cred)) return rc;
    BYTE* p = out.data() + kPabHeadBytes;
    switch (book) {
    case PabBook::EMail:
        p += writeItem(p, PabTypeEMail, d.eMail, cut);
        writeItem(p, PabTypeEMailGroup, d.eMailGroup, cut);
        break;
    case PabBook::Fax:
        p += writeItem(p, PabTypeFax, d.fax, cut);
        writeItem(p, PabTypeFaxGroup, d.faxGroup, cut);
        break;
    case PabBook::Server: writeItem(p, PabTypeServer, d.server, cut); break;
    case PabBook::Subject: writeItem(p, PabTypeSubject, d.subject, cut); break;
    case PabBook::Body: writeItem(p, PabTypeBody, d.body, cut); break;
    }
    return ABIF_OK;
}

DWORD CPabData::CheckLimits(PabBook book, const PabDeviceLimits& s, const CAbifData& d) {
    bool fits = false;
    switch (book) {
    case PabBook::EMail: fits = d.eMail.count() <= s.maxEMail && d.eMailGroup.count() <= s.maxEMailGroup; break;
    case PabBook::Fax: fits = d.fax.count() <= s.maxFax && d.faxGroup.count() <= s.maxFaxGroup; break;
    case PabBook::Server: fits = d.server.count() <= s.maxServerAddress; break;
    case PabBook::Subject: fits = d.subject.count() <= s.maxEMailSubject; break;
    case PabBook::Body: fits = d.body.count() <= s.maxEMailBody; break;
    }
    return fits ? ABIF_OK : ABIF_E_LIMIT;
}

DWORD CPabData::MakeDeleteRequest(PabBook book, const PabDeviceLimits& s, const CAbifData& d,
                                  const PabCredentials& cred, std::vector<BYTE>& out) {
    struct List { BYTE type; std::vector<WORD> ids; };
    List lists[2];
    size_t n = 0;
    auto freeOf = [&](const auto& arr, BYTE type, WORD limit) -> DWORD {
        if (arr.count() > limit) return ABIF_E_LIMIT;
        lists[n].type = type;
        try {
            arr.FindFreeIds(lists[n].ids, size_t(limit - arr.count()), limit);
        } catch (const std::bad_alloc&) {
            return ABIF_E_MEMORY;
        }
        // Repeated numbers leave fewer free ones; the item still says the count it carries.
        ++n;
        return ABIF_OK;
    };
    DWORD rc = ABIF_OK;
    switch (book) {
    case PabBook::EMail:
        if ((rc = freeOf(d.eMail, PabTypeEMail, s.maxEMail)) || (rc = freeOf(d.eMailGroup, PabTypeEMailGroup, s.maxEMailGroup)))
            return rc;
        break;
    case PabBook::Fax:
        if ((rc = freeOf(d.fax, PabTypeFax, s.maxFax)) || (rc = freeOf(d.faxGroup, PabTypeFaxGroup, s.maxFaxGroup)))
            return rc;
        break;
    case PabBook::Server:
        if ((rc = freeOf(d.server, PabTypeServer, s.maxServerAddress))) return rc;
        break;
    default: return ABIF_E_FAILED;
    }
    size_t bytes = kPabHeadBytes;
    for (size_t i = 0; i < n; ++i) bytes += kPabItemBytes + 2 * lists[i].ids.size();
    if ((rc = startPacket(out, bytes, WORD(n), cred))) return rc;
    BYTE* p = out.data() + kPabHeadBytes;
    for (size_t i = 0; i < n; ++i) {
        putItem(p, PabKindDelete, lists[i].type, 0, WORD(lists[i].ids.size()));
        p += kPabItemBytes;
        for (WORD id : lists[i].ids) put16(p, id), p += 2;
    }
    return ABIF_OK;
}

DWORD CPabData::ParseLockReply(const BYTE* packet, size_t length, bool askPanel, WORD& lockKind) {
    Reader r{packet, length};
    Item it{};
    if (!r.has(kPabHeadBytes) || get16(packet) != 1) return ABIF_E_REPLY;
    r.pos = kPabHeadBytes;
    if (!readItem(r, it) || it.kind != PabKindRecords || it.type != PabTypeLock || !r.has(kPabLockDataBytes))
        return ABIF_E_REPLY;
    const BYTE* data = packet + r.pos;
    lockKind = askPanel ? (data[0] ? PabLockPanel : PabLockNone) : (data[1] ? PabLockScanFax : PabLockNone);
    return ABIF_OK;
}

DWORD CPabData::ParseLimitsReply(const BYTE* packet, size_t length, PabDeviceLimits& device) {
    Reader r{packet, length};
    if (!r.has(kPabHeadBytes) || get16(packet) != 5) return ABIF_E_REPLY;
    r.pos = kPabHeadBytes;
    WORD limits[5];
    for (BYTE t = 0; t < 5; ++t) {
        Item it{};
        if (!readItem(r, it) || it.kind != PabKindLimits || it.type != t || !r.has(kPabLimitDataBytes))
            return ABIF_E_REPLY;
        limits[t] = get16(packet + r.pos);
        r.pos += kPabLimitDataBytes;
    }
    device.maxEMail = limits[PabTypeEMail];
    device.maxEMailGroup = limits[PabTypeEMailGroup];
    device.maxServerAddress = limits[PabTypeServer];
    device.maxFax = limits[PabTypeFax];
    device.maxFaxGroup = limits[PabTypeFaxGroup];
    device.maxEMailSubject = device.maxEMailBody = 1;
    return ABIF_OK;
}

DWORD CPabData::ParseBookReply(PabBook book, CAbifData& d, const BYTE* packet, size_t length) {
    const BookItems want = itemsOf(book);
    Reader r{packet, length};
    if (!r.has(kPabHeadBytes) || get16(packet) != want.n) return ABIF_E_REPLY;
    r.pos = kPabHeadBytes;
    for (size_t i = 0; i < want.n; ++i) {
        Item it{};
        if (!readItem(r, it) || it.kind != PabKindRecords || it.type != want.types[i]) return ABIF_E_REPLY;
        if (DWORD rc = takeRecords(r, d, it.type, it.count, ABIF_E_REPLY)) return rc;
    }
    return ABIF_OK;
}

DWORD CPabData::ParseReadReply(CAbifData& d, const BYTE* packet, size_t length) {
    Reader r{packet, length};
    if (!r.has(kPabHeadBytes)) return ABIF_E_FORMAT;
    const WORD items = get16(packet);
    r.pos = kPabHeadBytes;
    for (WORD i = 0; i < items; ++i) {
        Item it{};
        if (!readItem(r, it)) return ABIF_E_FORMAT;
        if (it.kind == PabKindRecords) {
            if (it.type == PabTypeLock) {
                if (!r.has(kPabLockDataBytes)) return ABIF_E_FORMAT;
                r.pos += kPabLockDataBytes;
            } else if (DWORD rc = takeRecords(r, d, it.type, it.count, ABIF_E_FORMAT, TextCount::AsItemSays)) {
                return rc;
            }
        } else if (it.kind == PabKindLimits) {
            if (!r.has(kPabLimitDataBytes)) return ABIF_E_FORMAT;
            r.pos += kPabLimitDataBytes;
        } else if (it.kind == PabKindDelete) {
            if (it.type > PabTypeFaxGroup) return ABIF_E_FAILED;
            if (!r.has(2 * size_t(it.count))) return ABIF_E_FORMAT;
            r.pos += 2 * size_t(it.count);
        }
    }
    return ABIF_OK;
}

}  // namespace abif
