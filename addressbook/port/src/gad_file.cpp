// The PC-fax book's format. Records are outside input: every field is read within its size and
// every separator checked, and a group of more members than its record holds is malformed.
#include "gad_file.h"

#include "abif_file_error.h"
#include "abif_l10n.h"
#include "abif_log.h"
#include "bookport_resource.h"

#include <algorithm>
#include <cstring>
#include <new>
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
    explicit Words(const std::vector<BYTE>& b) : bytes(b) {}
    // False at the end of the data.
    bool tryWord(WORD& w) {
        const size_t left = bytes.size() - pos;
        if (left == 0) return false;
        if (left < 2) throw Malformed{};
        w = WORD(bytes[pos] | (bytes[pos + 1] << 8));
        pos += 2;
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
    void raw(void* out, size_t n) {
        if (bytes.size() - pos < n) throw Malformed{};
        std::memcpy(out, bytes.data() + pos, n);
        pos += n;
    }

private:
    const std::vector<BYTE>& bytes;
    size_t pos = 0;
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

DWORD CGADFile::ParseBook(const std::vector<BYTE>& bytes, CAbifData& book, bool* headerGood) {
    if (headerGood) *headerGood = false;
    Words in(bytes);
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
    } catch (const Malformed&) {
        return ABIF_E_FORMAT;
    }
    if (headerGood) *headerGood = true;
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
                in.raw(&r.UpdatedOn, sizeof r.UpdatedOn);
                in.expect(kFieldEnd);
                in.text(r.Reserved, GAD_UNITS(r.Reserved));
                in.expect(kRecordEnd);
                if ((rc = book.myFax.Add(r))) break;
            } else if (type == kTypeGroup) {
                CAbifMyFaxGroupData g{};
                g.Id = in.word();
                in.expect(kFieldEnd);
                in.text(g.Name, GAD_UNITS(g.Name));
                in.raw(&g.UpdatedOn, sizeof g.UpdatedOn);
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

void (*gadRewriteHook)() = nullptr;

namespace {

constexpr ULONGLONG kWholeFile = 0xFFFFFFFF;

WString sidePath(LPCWSTR path) { return WString(path) + WTEXT("~"); }
WString pendingSidePath(LPCWSTR path) { return WString(path) + WTEXT("~new"); }

[[noreturn]] void throwLastError(LPCWSTR name) {
    const LONG os = LONG(GetLastError());
    throw CFileException(CFileException::OsErrorToException(os), os, name);
}

// The side copy's bytes; false when there is none.
bool readSide(LPCWSTR path, std::vector<BYTE>& bytes) {
    CGADFile side;
    CFileException e;
    const WString name = sidePath(path);
    if (!side.Open(name.c_str(), CFile::shareDenyNone | CFile::modeRead | CFile::typeBinary, &e)) {
        if (e.m_lOsError == ERROR_FILE_NOT_FOUND) return false;
        throw e;
    }
    bytes = side.ReadAll();
    return true;
}

}  // namespace

std::vector<BYTE> CGADFile::ReadAll() {
    std::vector<BYTE> bytes(size_t(GetLength()) + 1);
    for (;;) {
        Seek(0, begin);
        const UINT got = Read(bytes.data(), UINT(bytes.size()));
        if (got < bytes.size()) {
            bytes.resize(got);
            return bytes;
        }
        bytes.resize(bytes.size() * 2);  // grew since its length was taken
    }
}

BOOL CGADFile::OpenForWrite(LPCWSTR path, CFileException& e) {
    if (!Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyWrite | CFile::modeReadWrite, &e))
        return FALSE;
    try {
        std::vector<BYTE> pending;
        if (readSide(path, pending)) {
            rewrite(pending);
            DeleteFileW(sidePath(path).c_str());
        }
    } catch (const CFileException& failed) {
        Abort();
        e = failed;
        return FALSE;
    }
    return TRUE;
}

void CGADFile::WriteBook(const CAbifData& book) {
    const std::vector<BYTE> bytes = BookBytes(book);
    const LPCWSTR path = m_strFileName.c_str();
    const WString pending = pendingSidePath(path), side = sidePath(path);
    {
        CFile copy;
        CFileException e;
        if (!copy.Open(pending.c_str(), CFile::modeCreate | CFile::shareExclusive | CFile::modeWrite | CFile::typeBinary,
                       &e))
            throw e;
        copy.Write(bytes.data(), UINT(bytes.size()));
        copy.Flush();
        copy.Close();
    }
    if (!MoveFileExW(pending.c_str(), side.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throwLastError(side.c_str());
    rewrite(bytes);
    DeleteFileW(side.c_str());
}

void CGADFile::rewrite(const std::vector<BYTE>& bytes) {
    LockRange(0, kWholeFile);
    try {
        if (gadRewriteHook) gadRewriteHook();
        SetLength(0);
        Write(bytes.data(), UINT(bytes.size()));
        Flush();
    } catch (...) {
        UnlockFile(m_hFile, 0, 0, DWORD(kWholeFile), 0);
        throw;
    }
    UnlockRange(0, kWholeFile);
}

DWORD CGADUtil::Read(LPCWSTR path, CAbifData& book) {
    CGADFile f;
    CFileException e;
    if (!f.Open(path, CFile::shareDenyNone | CFile::modeRead | CFile::typeBinary, &e))
        return fileErrorResult(LogPcFaxBook, "CGADUtil::Read", e);
    try {
        // The file is read even when a side copy stands in for it: a writer's lock is met there.
        std::vector<BYTE> bytes = f.ReadAll();
        readSide(path, bytes);
        book.RemoveAll();
        return CGADFile::ParseBook(bytes, book);
    } catch (const CFileException& failed) {
        f.Abort();
        return fileErrorResult(LogPcFaxBook, "CGADUtil::Read", failed);
    }
}

DWORD CGADUtil::Write(LPCWSTR path, const CAbifData& book) {
    CGADFile f;
    CFileException e;
    if (!f.OpenForWrite(path, e)) return fileErrorResult(LogPcFaxBook, "CGADUtil::Write", e);
    try {
        f.WriteBook(book);
        f.Close();
        return ABIF_OK;
    } catch (const CFileException& failed) {
        f.Abort();
        return fileErrorResult(LogPcFaxBook, "CGADUtil::Write", failed);
    }
}

DWORD CGADUtil::Update(LPCWSTR path, const CAbifData& base, const CAbifData& edited, CAbifData& result, DWORD flags) {
    CGADFile f;
    CFileException e;
    if (!f.OpenForWrite(path, e)) return fileErrorResult(LogPcFaxBook, "CGADUtil::Update", e);
    try {
        const std::vector<BYTE> before = f.ReadAll();
        // A missing or empty file is an empty book; one that is there and does not read is kept.
        if (!before.empty()) {
            CAbifData current;
            if (DWORD rc = CGADFile::ParseBook(before, current)) return rc;
            if (!CAbifData::IsEqualCategory(base, current, AbifCategoryPcFax)) {
                if (flags & 0x20) {
                    if (L10NMessageBox(IDS_OVERWRITE_FILE, MB_OKCANCEL) != IDOK) return ABIF_E_CANCELLED;
                } else if (flags & 0x40) {
                    return ABIF_E_CANCELLED;
                }
            }
        }
        f.WriteBook(edited);
        const std::vector<BYTE> after = f.ReadAll();
        f.Close();
        result.RemoveAll();
        return CGADFile::ParseBook(after, result);
    } catch (const CFileException& failed) {
        f.Abort();
        return fileErrorResult(LogPcFaxBook, "CGADUtil::Update", failed);
    }
}

namespace {

// current with the additions appended under new Ids, groups naming their members' new Ids (a
// member that names no added entry is dropped: unchanged it would name another entry). 0 or
// ABIF_E_LIMIT.
DWORD merge(CAbifData& current, const CAbifData& additions) {
    const size_t had = size_t(current.myFax.count());
    DWORD entries = current.myFax.AppendWithNewIds(additions.myFax);
    std::vector<std::pair<WORD, WORD>> renamed;  // (Id among the additions, Id in the file)
    for (size_t i = had; i < size_t(current.myFax.count()); ++i)
        renamed.emplace_back(WORD(additions.myFax.at(i - had).Id), WORD(current.myFax.at(i).Id));
    CArray2<CAbifMyFaxGroupData> groups(kNoLimit);
    for (const CAbifMyFaxGroupData& g : additions.myFaxGroup.all()) {
        CAbifMyFaxGroupData copy = g;
        WORD kept = 0;
        for (size_t m = 0; m < memberSpan(g); ++m) {
            const auto hit = std::find_if(renamed.begin(), renamed.end(),
                                          [&](const auto& r) { return r.first == g.Members[m]; });
            if (hit != renamed.end()) copy.Members[kept++] = hit->second;
        }
        for (size_t m = kept; m < sizeof copy.Members / sizeof copy.Members[0]; ++m) copy.Members[m] = 0;
        copy.MemberCount = kept;
        if (DWORD rc = groups.Add(copy)) return rc;
    }
    const DWORD grouped = current.myFaxGroup.AppendWithNewIds(groups);
    return entries ? entries : grouped;
}

}  // namespace

DWORD CGADUtil::Add(LPCWSTR path, const CAbifData& additions) {
    CGADFile f;
    CFileException e;
    if (!f.OpenForWrite(path, e)) return fileErrorResult(LogPcFaxBook, "CGADUtil::Add", e);
    try {
        const std::vector<BYTE> bytes = f.ReadAll();
        if (bytes.empty()) {
            f.WriteBook(additions);
            f.Close();
            return ABIF_OK;
        }
        CAbifData current;
        if (CGADFile::ParseBook(bytes, current)) return ABIF_E_FORMAT;
        for (const CAbifMyFaxData& a : additions.myFax.all())
            for (const CAbifMyFaxData& c : current.myFax.all())
                if (textUnits(a.Name, c.Name, GAD_UNITS(a.Name) + 1) == 0 &&
                    textUnits(a.FaxNumber, c.FaxNumber, GAD_UNITS(a.FaxNumber) + 1) == 0)
                    return ABIF_E_DUPLICATE;
        const DWORD merged = merge(current, additions);
        f.WriteBook(current);
        f.Close();
        return merged;
    } catch (const CFileException& failed) {
        f.Abort();
        return fileErrorResult(LogPcFaxBook, "CGADUtil::Add", failed);
    }
}

CGADFile* CGADUtil::Lock(LPCWSTR path) {
    auto* f = new (std::nothrow) CGADFile;
    if (!f) return nullptr;
    CFileException e;
    if (!f->OpenForWrite(path, e)) {
        fileErrorResult(LogPcFaxBook, "CGADUtil::Lock", e);
        delete f;
        return nullptr;
    }
    return f;
}

void CGADUtil::Unlock(CGADFile* lock) {
    if (!lock) return;
    try {
        lock->Close();
    } catch (const CFileException&) {
        lock->Abort();
    }
    delete lock;
}

}  // namespace abif
