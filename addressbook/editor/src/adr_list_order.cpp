// The entry list's row order and matching.
#include "adr_list_order.h"

#include "adr_dlg_member.h"
#include "contactbook_resource.h"

#include <windows.h>

namespace {

// Column ids of the list (their titles are the strings 61213 + id).
enum : WORD {
    kColType = 0, kColKind = 1, kColId = 2, kColName = 3, kColInfo = 4, kColUpdated = 5, kColPhone = 6,
    kColEmail = 7, kColServerType = 8, kColServer = 9, kColShare = 10, kColPath = 11, kColLogin = 12,
    kColPort = 13, kColCompany = 14, kColNote = 15,
};

WORD CategoryOf(DWORD key) { return WORD(key >> 16); }
WORD IdOf(DWORD key) { return WORD(key & 0xFFFF); }

int Rank(DWORD key) {
    switch (CategoryOf(key)) {
    case ADR_AIOEMAIL_MEMBER:
    case ADR_AIOEMAIL_GROUP: return 1;
    case ADR_AIOSERVER_MEMBER: return 2;
    case ADR_PCFAX_MEMBER:
    case ADR_PCFAX_GROUP: return 3;
    default: return 0;
    }
}

template <class T> int Order(T a, T b) { return a < b ? -1 : a > b ? 1 : 0; }

uint64_t Updated(const CAdrData& data, DWORD key) {
    if (CategoryOf(key) == ADR_PCFAX_MEMBER)
        if (const CAdrMemberPcFax* e = data.m_mapPcFax.Find(IdOf(key))) return uint64_t(e->m_tUpdated);
    if (CategoryOf(key) == ADR_PCFAX_GROUP)
        if (const CAdrGroupPcFax* g = data.m_mapPcFaxGroup.Find(IdOf(key))) return uint64_t(g->m_tUpdated);
    return 0;
}

WORD Port(const CAdrData& data, DWORD key) {
    if (CategoryOf(key) != ADR_AIOSERVER_MEMBER) return 0;
    const CAdrMemberAioServer* s = data.m_mapAioServer.Find(IdOf(key));
    return s ? WORD(s->m_nPort) : 0;
}

WCHAR Upper(WCHAR c) { return c >= 'a' && c <= 'z' ? WCHAR(c - 'a' + 'A') : c; }

CString Folded(const CString& s, BOOL matchCase) {
    if (matchCase) return s;
    CString out = s;
    for (int i = 0; i < out.GetLength(); ++i) out.SetAt(i, Upper(out[i]));
    return out;
}

bool StartsWith(const CString& text, const CString& word) { return text.Left(word.GetLength()) == word; }
bool EndsWith(const CString& text, const CString& word) {
    return text.GetLength() >= word.GetLength() && text.Right(word.GetLength()) == word;
}

}  // namespace

CString AdrGetSortText(const CAdrData& data, WORD column, DWORD key) {
    const WORD id = IdOf(key);
    switch (CategoryOf(key)) {
    case ADR_AIOFAX_MEMBER:
        if (const CAdrMemberAioFax* e = data.m_mapAioFax.Find(id)) {
            if (column == kColName) return e->GetName();
            if (column == kColInfo || column == kColPhone) return e->GetNumber();
        }
        break;
    case ADR_AIOEMAIL_MEMBER:
        if (const CAdrMemberAioEmail* e = data.m_mapAioEmail.Find(id)) {
            if (column == kColName) return e->GetName();
            if (column == kColInfo || column == kColEmail) return e->GetAddress();
        }
        break;
    case ADR_AIOSERVER_MEMBER:
        if (const CAdrMemberAioServer* s = data.m_mapAioServer.Find(id)) {
            switch (column) {
            case kColName: return s->GetName();
            case kColInfo:
            case kColServer: return s->GetServer();
            case kColServerType: return s->GetServerTypeText();
            case kColShare: return s->GetShareName();
            case kColPath: return s->GetPath();
            case kColLogin: return s->GetLoginName();
            default: break;
            }
        }
        break;
    case ADR_PCFAX_MEMBER:
        if (const CAdrMemberPcFax* e = data.m_mapPcFax.Find(id)) {
            switch (column) {
            case kColName: return e->GetName();
            case kColInfo:
            case kColPhone: return e->GetNumber();
            case kColCompany: return e->GetCompany();
            case kColNote: return e->GetNote();
            default: break;
            }
        }
        break;
    case ADR_AIOFAX_GROUP:
    case ADR_AIOEMAIL_GROUP:
    case ADR_PCFAX_GROUP: {
        const CAdrGroup* g = CategoryOf(key) == ADR_AIOFAX_GROUP    ? static_cast<const CAdrGroup*>(data.m_mapAioFaxGroup.Find(id))
                             : CategoryOf(key) == ADR_AIOEMAIL_GROUP ? static_cast<const CAdrGroup*>(data.m_mapAioEmailGroup.Find(id))
                                                                     : static_cast<const CAdrGroup*>(data.m_mapPcFaxGroup.Find(id));
        if (g && column == kColName) return g->GetName();
        if (g && column == kColInfo) return g->GetMemberCountText();
        break;
    }
    default: break;
    }
    return CString();
}

int AdrCompareRows(DWORD key1, DWORD key2, const AdrRowSortContext& context) {
    if (!context.data || context.columnId > kColNote) return 0;
    const CAdrData& data = *context.data;
    int r = 0;
    switch (context.columnId) {
    case kColType: r = Order(Rank(key1), Rank(key2)); break;
    case kColKind: r = Order(key1 > 0x00FFFFFF ? 1 : 0, key2 > 0x00FFFFFF ? 1 : 0); break;
    case kColId: {
        // PC-fax rows show no id: they sort as 0.
        auto id = [](DWORD key) -> unsigned {
            return CategoryOf(key) == ADR_PCFAX_MEMBER || CategoryOf(key) == ADR_PCFAX_GROUP ? 0u : IdOf(key);
        };
        r = Order(id(key1), id(key2));
        break;
    }
    case kColUpdated: r = Order(Updated(data, key1), Updated(data, key2)); break;
    case kColPort: r = Order(Port(data, key1), Port(data, key2)); break;
    default:
        r = AdrCompareNames(AdrGetSortText(data, context.columnId, key1), AdrGetSortText(data, context.columnId, key2));
        break;
    }
    return context.ascending ? r : -r;
}

int CALLBACK AdrCompareRowsCallback(LPARAM key1, LPARAM key2, LPARAM context) {
    const auto* c = reinterpret_cast<const AdrRowSortContext*>(context);
    return c ? AdrCompareRows(DWORD(key1), DWORD(key2), *c) : 0;
}

std::vector<CString> AdrSplitWords(const CString& text) {
    std::vector<CString> words;
    CString word;
    for (int i = 0; i <= text.GetLength(); ++i) {
        if (i == text.GetLength() || text[i] == ' ') {
            if (!word.IsEmpty()) words.push_back(word);
            word.Empty();
        } else {
            word += text[i];
        }
    }
    return words;
}

BOOL AdrMatchRowTexts(const std::vector<CString>& rawTexts, const std::vector<CString>& rawWords, int kind, BOOL matchCase) {
    std::vector<CString> texts, words;
    for (const CString& t : rawTexts) texts.push_back(Folded(t, matchCase));
    for (const CString& w : rawWords) words.push_back(Folded(w, matchCase));
    auto inAny = [&](const CString& word, auto&& test) {
        for (const CString& t : texts)
            if (test(t, word)) return true;
        return false;
    };
    auto contains = [](const CString& t, const CString& w) { return t.Find(w) >= 0; };
    switch (kind) {
    case ADR_SEARCH_ANY:
        for (const CString& w : words)
            if (inAny(w, contains)) return TRUE;
        return FALSE;
    case ADR_SEARCH_ALL:
        for (const CString& w : words)
            if (!inAny(w, contains)) return FALSE;
        return TRUE;
    case ADR_SEARCH_NONE:
        for (const CString& w : words)
            if (inAny(w, contains)) return FALSE;
        return TRUE;
    case ADR_SEARCH_START:
        for (const CString& w : words)
            if (inAny(w, StartsWith)) return TRUE;
        return FALSE;
    case ADR_SEARCH_END:
        for (const CString& w : words)
            if (inAny(w, EndsWith)) return TRUE;
        return FALSE;
    default: return FALSE;
    }
}

int AdrSearchRows(int rowCount, int selected, const SearchRequest& request,
                  const std::function<std::vector<CString>(int)>& texts) {
    if (request.text.IsEmpty()) return -1;
    const std::vector<CString> words = AdrSplitWords(request.text);
    const int start = request.fromStart ? 0 : selected + 1;
    auto test = [&](int row) { return AdrMatchRowTexts(texts(row), words, request.kind, request.matchCase) != 0; };
    if (request.down) {
        for (int row = start; row < rowCount; ++row)
            if (test(row)) return row;
        return -1;
    }
    // Upward: the row above the selected one first; from the start, the last row.
    for (int row = start > 0 ? start - 2 : rowCount - 1; row >= 0; --row)
        if (test(row)) return row;
    return -1;
}

int AdrTypeAheadFind(int rowCount, const CString& typed, const std::function<CString(int)>& sortColumnText) {
    const std::vector<CString> word{typed};
    for (int row = 0; row < rowCount; ++row)
        if (AdrMatchRowTexts({sortColumnText(row)}, word, ADR_SEARCH_START, FALSE)) return row;
    return -1;
}

BOOL CAdrTypeAhead::OnChar(HWND window, UINT ch) {
    if (ch < 32 || ch > 127) return FALSE;
    if (::SetTimer(window, kTimerId, kWindowMs, nullptr)) {
        m_strTypeAhead += WCHAR(ch);
    } else {
        m_strTypeAhead.Empty();
    }
    return TRUE;
}

void CAdrTypeAhead::OnBackspace() {
    if (!m_strTypeAhead.IsEmpty()) m_strTypeAhead = m_strTypeAhead.Left(m_strTypeAhead.GetLength() - 1);
}

BOOL CAdrTypeAhead::OnTimer(HWND window, UINT_PTR id) {
    if (id != kTimerId) return FALSE;
    m_strTypeAhead.Empty();
    (void)::KillTimer(window, kTimerId);
    return TRUE;
}
