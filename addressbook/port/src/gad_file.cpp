// The PC-fax book's format. Records are outside input: every field is read within its size and
// every separator checked, and a group of more members than its record holds is malformed.
#include "gad_file.h"

#include "abif_file_error.h"
#include "abif_log.h"

#include <cstring>
#include <memory>
#include <string>

namespace abif {
namespace {

constexpr char kSignature[] = "CORVANE_AIO_ADDRESS_BOOK_1000";
constexpr size_t kSignatureUnits = sizeof kSignature - 1;
constexpr size_t kHeaderScanUnits = 256;
constexpr WORD kTypeEnd = 0;
constexpr WORD kTypeEntry = 1;
constexpr WORD kTypeGroup = 2;
constexpr WORD kFieldEnd = 3;
constexpr WORD kRecordEnd = 4;

struct Malformed {};

class Words {
public:
    explicit Words(CStdioFile& f) : file(f) {}
    // False at the end of the file.
    bool tryWord(WORD& w) {
        BYTE b[2];
        const UINT n = file.Read(b, 2);
        if (n == 0) return false;
        if (n != 2) throw Malformed{};
        w = WORD(b[0] | (b[1] << 8));
        return true;
    }
    WORD word() {
        WORD w;
        if (!tryWord(w)) throw Malformed{};
        return w;
    }
    void expect(WORD want) {
        if (word() != want) throw Malformed{};
    }
    // A text field of at most `max` units and its field end, stored with its terminator. The
    // record's fields may lie at odd offsets: units are written through bytes.
    void text(void* field, size_t max) {
        BYTE* out = static_cast<BYTE*>(field);
        std::memset(out, 0, 2 * (max + 1));
        for (size_t n = 0;; ++n) {
            const WORD w = word();
            if (w == kFieldEnd) return;
            if (n == max) throw Malformed{};
            out[2 * n] = BYTE(w);
            out[2 * n + 1] = BYTE(w >> 8);
        }
    }
    void bytes(void* out, size_t n) {
        if (file.Read(out, UINT(n)) != n) throw Malformed{};
    }

private:
    CStdioFile& file;
};

void putWord(std::vector<BYTE>& out, WORD w) {
    out.push_back(BYTE(w));
    out.push_back(BYTE(w >> 8));
}

// A text up to its terminator, at most max units, then the field end.
void putText(std::vector<BYTE>& out, const void* field, size_t max) {
    const BYTE* p = static_cast<const BYTE*>(field);
    for (size_t i = 0; i < max; ++i) {
        const WORD u = WORD(p[2 * i] | (p[2 * i + 1] << 8));
        if (!u) break;
        putWord(out, u);
    }
    putWord(out, kFieldEnd);
}

// A text field's room without its terminator; named by sizeof, since the packed fields cannot
// be bound to references.
#define GAD_UNITS(field) (sizeof(field) / sizeof(WCHAR) - 1)

}  // namespace

DWORD CGADFile::ReadHeader() {
    Seek(0, begin);
    Words in(*this);
    try {
        std::vector<WORD> text;
        for (;;) {
            const WORD w = in.word();
            if (w == kRecordEnd) break;
            if (text.size() == kHeaderScanUnits) throw Malformed{};
            text.push_back(w);
        }
        if (text.size() != kSignatureUnits) return ABIF_E_FORMAT;
        for (size_t i = 0; i < kSignatureUnits; ++i)
            if (text[i] != WORD(BYTE(kSignature[i]))) return ABIF_E_FORMAT;
        return ABIF_OK;
    } catch (const Malformed&) {
        return ABIF_E_FORMAT;
    }
}

DWORD CGADFile::ReadBook(CAbifData& book) {
    Words in(*this);
    DWORD rc = ABIF_OK;
    try {
        for (;;) {
            WORD type;
            if (!in.tryWord(type) || type == kTypeEnd) break;
            if (type == kTypeEntry) {
                CAbifMyFaxData r{};
                r.Id = in.word();
                in.expect(kFieldEnd);
                in.text(r.Name, GAD_UNITS(r.Name));
                in.text(r.FaxNumber, GAD_UNITS(r.FaxNumber));
                in.text(r.Company, GAD_UNITS(r.Company));
                in.text(r.Note, GAD_UNITS(r.Note));
                r.CommMode = BYTE(in.word());
                in.expect(kFieldEnd);
                in.bytes(&r.UpdatedOn, sizeof r.UpdatedOn);
                in.expect(kFieldEnd);
                in.text(r.Reserved, GAD_UNITS(r.Reserved));
                in.expect(kRecordEnd);
                if ((rc = book.myFax.Add(r))) break;
            } else if (type == kTypeGroup) {
                CAbifMyFaxGroupData g{};
                g.Id = in.word();
                in.expect(kFieldEnd);
                in.text(g.Name, GAD_UNITS(g.Name));
                in.bytes(&g.UpdatedOn, sizeof g.UpdatedOn);
                in.expect(kFieldEnd);
                g.MemberCount = in.word();
                in.expect(kFieldEnd);
                // The record has room for 30 members: more make the record malformed.
                if (!memberCountFits(g)) throw Malformed{};
                for (WORD i = 0; i < g.MemberCount; ++i) g.Members[i] = in.word();
                in.expect(kFieldEnd);
                in.expect(kRecordEnd);
                if ((rc = book.myFaxGroup.Add(g))) break;
            } else {
                rc = ABIF_E_FORMAT;
                break;
            }
        }
    } catch (const Malformed&) {
        rc = ABIF_E_FORMAT;
    }
    book.SortAll();
    return rc;
}

std::vector<BYTE> CGADFile::BookBytes(const CAbifData& book) {
    std::unique_ptr<CAbifData> holder;
    const CAbifData* sorted = CAbifData::SortedView(book, holder);
    if (!sorted) throw std::bad_alloc();
    std::vector<BYTE> out;
    for (size_t i = 0; i < kSignatureUnits; ++i) putWord(out, WORD(BYTE(kSignature[i])));
    putWord(out, kRecordEnd);
    for (const CAbifMyFaxData& r : sorted->myFax.all()) {
        putWord(out, kTypeEntry);
        putWord(out, r.Id);
        putWord(out, kFieldEnd);
        putText(out, r.Name, GAD_UNITS(r.Name));
        putText(out, r.FaxNumber, GAD_UNITS(r.FaxNumber));
        putText(out, r.Company, GAD_UNITS(r.Company));
        putText(out, r.Note, GAD_UNITS(r.Note));
        putWord(out, r.CommMode);
        putWord(out, kFieldEnd);
        const BYTE* updated = reinterpret_cast<const BYTE*>(&r.UpdatedOn);
        out.insert(out.end(), updated, updated + sizeof r.UpdatedOn);
        putWord(out, kFieldEnd);
        putText(out, r.Reserved, GAD_UNITS(r.Reserved));
        putWord(out, kRecordEnd);
    }
    for (const CAbifMyFaxGroupData& g : sorted->myFaxGroup.all()) {
        putWord(out, kTypeGroup);
        putWord(out, g.Id);
        putWord(out, kFieldEnd);
        putText(out, g.Name, GAD_UNITS(g.Name));
        const BYTE* updated = reinterpret_cast<const BYTE*>(&g.UpdatedOn);
        out.insert(out.end(), updated, updated + sizeof g.UpdatedOn);
        putWord(out, kFieldEnd);
        const size_t members = memberSpan(g);
        putWord(out, WORD(members));
        putWord(out, kFieldEnd);
        for (size_t i = 0; i < members; ++i) putWord(out, g.Members[i]);
        putWord(out, kFieldEnd);
        putWord(out, kRecordEnd);
    }
    return out;
}

DWORD CGADUtil::Read(LPCWSTR path, CAbifData& book) {
    CGADFile f;
    CFileException e;
    if (!f.Open(path, CFile::shareDenyNone | CFile::modeRead | CFile::typeBinary, &e))
        return fileErrorResult(LogPcFaxBook, "CGADUtil::Read", e);
    try {
        book.RemoveAll();
        if (DWORD rc = f.ReadHeader()) return rc;
        return f.ReadBook(book);
    } catch (const CFileException& failed) {
        f.Abort();
        return fileErrorResult(LogPcFaxBook, "CGADUtil::Read", failed);
    }
}

}  // namespace abif
