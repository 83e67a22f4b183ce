// The contact readers. Contacts are outside input: every property is taken only when its type
// is the one asked for, every list is walked with its path, and each interface and buffer is
// given back on the path that obtained it.
#include "mapi_ctrl.h"

#include "abif_entries.h"
#include "abif_file_error.h"
#include "abif_l10n.h"
#include "abif_log.h"
#include "bookport_resource.h"

#include <afxwin.h>
#include <winreg.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace abif {
namespace {

constexpr ULONG kTagSubject = 0x0E1D001F, kTagDisplayName = 0x3001001F, kTagCompany = 0x3A16001F,
                kTagComment = 0x3004001F, kTagPrimaryFax = 0x3A23001F, kTagBusinessFax = 0x3A24001F,
                kTagHomeFax = 0x3A25001F, kTagEMailAddress = 0x3003001F, kTagAddrType = 0x3002001F,
                kTagContactAddresses = 0x3A56101F, kTagContactAddrTypes = 0x3A54101F,
                kTagDefaultAddressIndex = 0x3A550003, kTagEntryId = 0x0FFF0102, kTagObjectType = 0x0FFE0003;

// The mail user's properties, in this order.
enum Prop : size_t {
    PSubject, PDisplayName, PCompany, PComment, PPrimaryFax, PBusinessFax, PHomeFax, PEMailAddress, PAddrType,
    PContactAddresses, PContactAddrTypes, PDefaultIndex, kPropCount
};
// Not const: the calls take the tag arrays as plain pointers.
SizedSPropTagArray(kPropCount, kUserTags) = {
    kPropCount,
    {kTagSubject, kTagDisplayName, kTagCompany, kTagComment, kTagPrimaryFax, kTagBusinessFax, kTagHomeFax,
     kTagEMailAddress, kTagAddrType, kTagContactAddresses, kTagContactAddrTypes, kTagDefaultAddressIndex}};
SizedSPropTagArray(3, kListColumns) = {3, {kTagDisplayName, kTagEntryId, kTagObjectType}};

constexpr HRESULT kUserCancel = HRESULT(0x80040113);
constexpr ULONG kAddressFlags = DIALOG_MODAL | AB_SELECTONLY;
constexpr ULONG kLogonFlags = MAPI_LOGON_UI | MAPI_EXTENDED | MAPI_USE_DEFAULT | MAPI_NO_MAIL;

// The property of that tag in the values, when one came back with the tag's own type.
const SPropValue* prop(const SPropValue* values, ULONG n, ULONG tag) {
    for (ULONG i = 0; values && i < n; ++i) {
        if (values[i].ulPropTag == tag) return &values[i];
    }
    return nullptr;
}

WString text(const SPropValue* v) { return v && v->Value.lpszW ? WString(v->Value.lpszW) : WString(); }

bool endsWith(const WString& s, const WString& tail) {
    return tail.size() <= s.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isText(const SPropValue* v, const WCHAR* want) { return v && v->Value.lpszW && WString(v->Value.lpszW) == want; }

std::vector<BYTE> idBytes(ULONG cb, LPENTRYID id) {
    const BYTE* p = reinterpret_cast<const BYTE*>(id);
    return p ? std::vector<BYTE>(p, p + cb) : std::vector<BYTE>();
}

// The mail user's records of the target, after the Part's rules for which numbers and addresses
// count.
class ContactImport {
public:
    ContactImport(const SPropValue* values, ULONG n, CAbifData& d, LONG& appended)
        : v(values), count(n), data(d), added(appended) {}

    const SPropValue* at(Prop p) const { return prop(v, count, kUserTags.aulPropTag[p]); }

    DWORD faxNumbers(int target, const WString& name) {
        const SPropValue* numbers[] = {at(PPrimaryFax), at(PBusinessFax), at(PHomeFax)};
        const SPropValue* addrType = at(PAddrType);
        if (addrType && !isText(addrType, WTEXT("FAX")) && at(PSubject) && !at(PContactAddresses)) return ABIF_OK;
        if (const SPropValue* mail = at(PEMailAddress)) {
            const WString address = text(mail);
            const size_t atSign = address.rfind(WCHAR('@'));
            if (atSign != WString::npos) {
                const WString tail = address.substr(atSign + 1);
                for (const SPropValue*& n : numbers) {
                    if (!n || !endsWith(tail, text(n))) continue;
                    for (const SPropValue*& other : numbers)
                        if (&other != &n) other = nullptr;
                    break;
                }
            }
        }
        const WString company = text(at(PCompany)), note = text(at(PComment));
        const int64_t now = nowSeconds();
        for (const SPropValue* n : numbers) {
            if (!n) continue;
            const DWORD rc = target == MapiToPcFax
                                 ? AddPcFaxEntry(data, name, text(n), at(PCompany) ? &company : nullptr,
                                                 at(PComment) ? &note : nullptr, now, &added)
                                 : AddFaxEntry(data, name, text(n), &added);
            if (rc) return rc;
        }
        return ABIF_OK;
    }

    DWORD eMailAddresses(const WString& name) {
        DWORD rc = ABIF_OK;
        WString defaultAddress;
        if (const SPropValue* list = at(PContactAddresses)) {
            const SPropValue* types = at(PContactAddrTypes);
            const SPropValue* index = at(PDefaultIndex);
            const SWStringArray& a = list->Value.MVszW;
            for (ULONG i = 0; rc == ABIF_OK && a.lppszW && i < a.cValues; ++i) {
                const WString address = a.lppszW[i] ? WString(a.lppszW[i]) : WString();
                if (index && LONG(i) == index->Value.l) defaultAddress = address;
                if (types) {
                    const SWStringArray& t = types->Value.MVszW;
                    if (!t.lppszW || i >= t.cValues || !t.lppszW[i] || WString(t.lppszW[i]) != WTEXT("SMTP")) continue;
                }
                rc = AddEMailEntry(data, name, address, &added);
            }
        }
        if (rc == ABIF_OK) {
            if (const SPropValue* mail = at(PEMailAddress)) {
                const SPropValue* addrType = at(PAddrType);
                const WString address = text(mail);
                const bool smtp = !addrType || isText(addrType, WTEXT("SMTP"));
                if (smtp && (defaultAddress.empty() || address != defaultAddress))
                    rc = AddEMailEntry(data, name, address, &added);
            }
        }
        return rc;
    }

private:
    const SPropValue* v;
    ULONG count;
    CAbifData& data;
    LONG& added;
};

const char* mapiName(ULONG tag) {
    struct Name {
        ULONG id;
        const char* name;
    };
    static const Name names[] = {
        {0x0E1D, "PR_NORMALIZED_SUBJECT"}, {0x0FF9, "PR_RECORD_KEY"}, {0x0FFE, "PR_OBJECT_TYPE"},
        {0x0FFF, "PR_ENTRYID"}, {0x3001, "PR_DISPLAY_NAME"}, {0x3002, "PR_ADDRTYPE"}, {0x3003, "PR_EMAIL_ADDRESS"},
        {0x3008, "PR_LAST_MODIFICATION_TIME"}, {0x300B, "PR_SEARCH_KEY"}, {0x3900, "PR_DISPLAY_TYPE"},
        {0x3A06, "PR_GIVEN_NAME"}, {0x3A11, "PR_SURNAME"}, {0x3A12, "PR_ORIGINAL_ENTRYID"},
        {0x3A13, "PR_ORIGINAL_DISPLAY_NAME"}, {0x3A16, "PR_COMPANY_NAME"}, {0x3A17, "PR_TITLE"},
        {0x3A20, "PR_TRANSMITABLE_DISPLAY_NAME"}, {0x3A24, "PR_BUSINESS_FAX_NUMBER"}, {0x3A25, "PR_HOME_FAX_NUMBER"},
        {0x3A26, "PR_COUNTRY"}, {0x3A27, "PR_LOCALITY"}, {0x3A28, "PR_STATE_OR_PROVINCE"},
        {0x3A40, "PR_SEND_RICH_INFO"}, {0x3A54, "PR_CONTACT_ADDRTYPES"}, {0x3A55, "PR_CONTACT_DEFAULT_ADDRESS_INDEX"},
        {0x3A56, "PR_CONTACT_EMAIL_ADDRESSES"},
    };
    const ULONG type = PROP_TYPE(tag) & ~ULONG(MV_FLAG);
    for (const Name& n : names) {
        if (n.id == PROP_ID(tag) && (type == PT_UNICODE || type == PT_STRING8 || n.id == 0x0FFE || n.id == 0x0FFF ||
                                     n.id == 0x0FF9 || n.id == 0x300B || n.id == 0x3008 || n.id == 0x3900 ||
                                     n.id == 0x3A12 || n.id == 0x3A40 || n.id == 0x3A55))
            return n.name;
    }
    return "---";
}

}  // namespace

DWORD CMapiCtrl::Import(HWND parent, LPCWSTR source, int target, CAbifData& container, LONG* total, LONG* skipped,
                        LONG* added) {
    m_hParent = parent;
    if (DWORD rc = Open(source)) {
        Close();
        return rc;
    }
    LPADRLIST list = nullptr;
    if (DWORD rc = SelectRecipients(&list)) {
        Close();
        return rc;
    }
    if (list) {
        CWaitCursor wait;
        const DWORD rc = ProcessAdrList(list, target, container);
        FreeAdrList(list);
        if (rc) {
            Close();
            return rc;
        }
    }
    if (DWORD rc = Close()) return rc;
    if (total) *total = m_total;
    if (skipped) *skipped = m_skipped;
    if (added) *added = m_added;
    return ABIF_OK;
}

DWORD CMapiCtrl::SelectRecipients(LPADRLIST* list) {
    *list = nullptr;
    if (!m_pAddrBook) return ABIF_E_FAILED;
    // The dialog's texts in the library's language, in the ANSI code page (no MAPI_UNICODE).
    std::string caption = ansiText(L10NLoadString(IDS_IMPORT_CAPTION));
    std::string wells = ansiText(L10NLoadString(IDS_IMPORT_WELLS));
    std::string field = ansiText(L10NLoadString(IDS_IMPORT_FIELD));
    std::string none;
    LPTSTR titles[1] = {reinterpret_cast<LPTSTR>(field.data())};
    ULONG classes[1] = {0};
    ADRPARM parm{};
    parm.ulFlags = kAddressFlags;
    parm.lpszCaption = reinterpret_cast<LPTSTR>(caption.data());
    parm.lpszNewEntryTitle = reinterpret_cast<LPTSTR>(none.data());
    parm.lpszDestWellsTitle = reinterpret_cast<LPTSTR>(wells.data());
    parm.cDestFields = 1;
    parm.nDestFieldFocus = 0;
    parm.lppszDestTitles = titles;
    parm.lpulDestComps = classes;
    ULONG_PTR ui = reinterpret_cast<ULONG_PTR>(m_hParent);
    const HRESULT hr = m_pAddrBook->Address(&ui, &parm, list);
    if (hr == kUserCancel) return ABIF_E_CANCELLED;
    if (FAILED(hr)) {
        DebugLog::Error(LogImport, "Address: %08x\n", unsigned(hr));
        return ABIF_E_FAILED;
    }
    return ABIF_OK;
}

DWORD CMapiCtrl::ProcessAdrList(LPADRLIST list, int target, CAbifData& container) {
    for (ULONG i = 0; i < list->cEntries; ++i) {
        const ADRENTRY& e = list->aEntries[i];
        const SPropValue* id = prop(e.rgPropVals, e.cValues, kTagEntryId);
        const SPropValue* type = prop(e.rgPropVals, e.cValues, kTagObjectType);
        DWORD rc = ABIF_OK;
        if (e.cValues == 0 || !id || !type) {
            ++m_total;
            ++m_skipped;
        } else if (ULONG(type->Value.l) == MAPI_MAILUSER) {
            rc = GetIndividualData(id->Value.bin.cb, reinterpret_cast<LPENTRYID>(id->Value.bin.lpb), target, container);
        } else if (ULONG(type->Value.l) == MAPI_DISTLIST) {
            rc = GetGroupData(id->Value.bin.cb, reinterpret_cast<LPENTRYID>(id->Value.bin.lpb), target, container);
        } else {
            ++m_total;
            ++m_skipped;
        }
        if (rc) return rc;
    }
    return ABIF_OK;
}

void CMapiCtrl::FreeAdrList(LPADRLIST list) {
    if (!list) return;
    for (ULONG i = 0; i < list->cEntries; ++i) FreeBuffer(list->aEntries[i].rgPropVals);
    FreeBuffer(list);
}

void CMapiCtrl::FreeRows(LPSRowSet rows) {
    if (!rows) return;
    for (ULONG i = 0; i < rows->cRows; ++i) FreeBuffer(rows->aRow[i].lpProps);
    FreeBuffer(rows);
}

DWORD CMapiCtrl::GetIndividualData(ULONG cb, LPENTRYID id, int target, CAbifData& container) {
    ++m_total;
    ULONG type = 0;
    LPUNKNOWN unknown = nullptr;
    HRESULT hr = m_pAddrBook->OpenEntry(cb, id, nullptr, 0, &type, &unknown);
    if (FAILED(hr) || !unknown) {
        ++m_skipped;
        DebugLog::Error(LogImport, "GetIndividualData:OpenEntry %08x\n", unsigned(hr));
        return ABIF_E_FAILED;
    }
    LPMAILUSER user = reinterpret_cast<LPMAILUSER>(unknown);
    DumpProps(user);
    ULONG n = 0;
    LPSPropValue values = nullptr;
    hr = user->GetProps(reinterpret_cast<LPSPropTagArray>(&kUserTags), 0, &n, &values);
    if (FAILED(hr)) {
        user->Release();
        ++m_skipped;
        DebugLog::Error(LogImport, "GetIndividualData:GetProps %08x\n", unsigned(hr));
        return ABIF_E_FAILED;
    }
    const LONG before = m_added;
    DWORD rc = ABIF_OK;
    ContactImport contact(values, n, container, m_added);
    const SPropValue* subject = contact.at(PSubject);
    const WString name = subject ? text(subject) : text(contact.at(PDisplayName));
    if (!name.empty()) {
        try {
            if (target == MapiToDeviceFaxPlain || target == MapiToPcFax || target == MapiToDeviceFax)
                rc = contact.faxNumbers(target, name);
            else if (target == MapiToDeviceEMail)
                rc = contact.eMailAddresses(name);
        } catch (const std::bad_alloc&) {
            rc = ABIF_E_MEMORY;
        }
    }
    FreeBuffer(values);
    user->Release();
    if (m_added == before) ++m_skipped;
    return rc;
}

DWORD CMapiCtrl::GetGroupData(ULONG cb, LPENTRYID id, int target, CAbifData& container) {
    const std::vector<BYTE> self = idBytes(cb, id);
    if (m_listPath.size() >= kMaxListDepth || std::find(m_listPath.begin(), m_listPath.end(), self) != m_listPath.end()) {
        ++m_total;
        ++m_skipped;
        return ABIF_OK;
    }
    ULONG type = 0;
    LPUNKNOWN unknown = nullptr;
    HRESULT hr = m_pAddrBook->OpenEntry(cb, id, nullptr, 0, &type, &unknown);
    if (FAILED(hr) || !unknown) {
        DebugLog::Error(LogImport, "GetGroupData:OpenEntry %08x\n", unsigned(hr));
        return ABIF_E_FAILED;
    }
    LPDISTLIST list = reinterpret_cast<LPDISTLIST>(unknown);
    LPMAPITABLE table = nullptr;
    hr = list->GetContentsTable(0, &table);
    if (SUCCEEDED(hr))
        hr = table->SetColumns(reinterpret_cast<LPSPropTagArray>(&kListColumns), 0);
    if (SUCCEEDED(hr)) hr = table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr);
    if (FAILED(hr)) {
        if (table) table->Release();
        list->Release();
        DebugLog::Error(LogImport, "GetGroupData:OpenEntry %08x\n", unsigned(hr));
        return ABIF_E_FAILED;
    }
    m_listPath.push_back(self);
    DWORD rc = ABIF_OK;
    for (;;) {
        LPSRowSet rows = nullptr;
        hr = table->QueryRows(1, 0, &rows);
        if (FAILED(hr)) {
            DebugLog::Error(LogImport, "GetGroupData:QueryRows %08x\n", unsigned(hr));
            rc = ABIF_E_FAILED;
            break;
        }
        if (!rows || rows->cRows == 0) {
            FreeRows(rows);
            break;
        }
        const SRow& row = rows->aRow[0];
        const SPropValue* memberId = prop(row.lpProps, row.cValues, kTagEntryId);
        const SPropValue* memberType = prop(row.lpProps, row.cValues, kTagObjectType);
        if (memberId && memberType && ULONG(memberType->Value.l) == MAPI_MAILUSER) {
            rc = GetIndividualData(memberId->Value.bin.cb, reinterpret_cast<LPENTRYID>(memberId->Value.bin.lpb), target,
                                   container);
        } else if (memberId && memberType && ULONG(memberType->Value.l) == MAPI_DISTLIST) {
            rc = GetGroupData(memberId->Value.bin.cb, reinterpret_cast<LPENTRYID>(memberId->Value.bin.lpb), target,
                              container);
        } else {
            ++m_total;
            ++m_skipped;
        }
        FreeRows(rows);
        if (rc) break;
    }
    m_listPath.pop_back();
    table->Release();
    list->Release();
    return rc;
}

void CMapiCtrl::DumpProps(LPMAILUSER user) {
    if (!DebugLog::Above(LogImport, 3)) return;
    LPSPropTagArray tags = nullptr;
    if (FAILED(user->GetPropList(0, &tags)) || !tags) return;
    ULONG n = 0;
    LPSPropValue values = nullptr;
    if (SUCCEEDED(user->GetProps(tags, 0, &n, &values)) && values) {
        DebugLog::Info(LogImport, "lpMailUser->GetProps\n");
        for (ULONG i = 0; i < n; ++i) {
            const SPropValue& v = values[i];
            const char* name = mapiName(v.ulPropTag);
            switch (PROP_TYPE(v.ulPropTag)) {
            case PT_LONG: DebugLog::Info(LogImport, "%08x(%s): %d\n", unsigned(v.ulPropTag), name, int(v.Value.l)); break;
            case PT_STRING8:
                DebugLog::Info(LogImport, "%08x(%s): [%s]\n", unsigned(v.ulPropTag), name, v.Value.lpszA ? v.Value.lpszA : "");
                break;
            case PT_UNICODE:
                DebugLog::Info(LogImport, "%08x(%s): [%s]\n", unsigned(v.ulPropTag), name,
                               ansiText(v.Value.lpszW ? WString(v.Value.lpszW) : WString()).c_str());
                break;
            case PT_MV_UNICODE:
                DebugLog::Info(LogImport, "%08x(%s): MV[%d]\n", unsigned(v.ulPropTag), name, int(v.Value.MVszW.cValues));
                for (ULONG k = 0; v.Value.MVszW.lppszW && k < v.Value.MVszW.cValues; ++k)
                    DebugLog::Info(LogImport, "  [%s]\n",
                                   ansiText(v.Value.MVszW.lppszW[k] ? WString(v.Value.MVszW.lppszW[k]) : WString()).c_str());
                break;
            default: DebugLog::Info(LogImport, "%08x(%s): ---\n", unsigned(v.ulPropTag), name); break;
            }
        }
        FreeBuffer(values);
    }
    FreeBuffer(tags);
}

CMapiXCtrl::~CMapiXCtrl() { Close(); }

void CMapiXCtrl::FreeBuffer(LPVOID buffer) {
    if (buffer && m_pFreeBuffer) m_pFreeBuffer(buffer);
}

bool CMapiXCtrl::LoadMapi() {
    if (m_hLib) return true;
    m_hLib = LoadLibraryW(WTEXT("MAPI32.DLL"));
    if (!m_hLib) return false;
    m_pInitialize = reinterpret_cast<LPMAPIINITIALIZE>(reinterpret_cast<void*>(GetProcAddress(m_hLib, "MAPIInitialize")));
    m_pLogonEx = reinterpret_cast<LPMAPILOGONEX>(reinterpret_cast<void*>(GetProcAddress(m_hLib, "MAPILogonEx")));
    m_pUninitialize =
        reinterpret_cast<LPMAPIUNINITIALIZE>(reinterpret_cast<void*>(GetProcAddress(m_hLib, "MAPIUninitialize")));
    m_pAllocateBuffer =
        reinterpret_cast<LPMAPIALLOCATEBUFFER>(reinterpret_cast<void*>(GetProcAddress(m_hLib, "MAPIAllocateBuffer")));
    m_pFreeBuffer = reinterpret_cast<LPMAPIFREEBUFFER>(reinterpret_cast<void*>(GetProcAddress(m_hLib, "MAPIFreeBuffer")));
    if (m_pInitialize && m_pLogonEx && m_pUninitialize && m_pAllocateBuffer && m_pFreeBuffer) return true;
    FreeLibrary(m_hLib);
    m_hLib = nullptr;
    m_pInitialize = nullptr;
    m_pLogonEx = nullptr;
    m_pUninitialize = nullptr;
    m_pAllocateBuffer = nullptr;
    m_pFreeBuffer = nullptr;
    return false;
}

bool CMapiXCtrl::Available() {
    if (GetProfileIntW(WTEXT("Mail"), WTEXT("MAPIX"), 0) != 1) return false;
    CMapiXCtrl probe;
    if (!probe.LoadMapi() || FAILED(probe.m_pInitialize(nullptr))) return false;
    probe.m_initialized = true;  // Close uninitialises and frees the library
    return true;
}

DWORD CMapiXCtrl::Open(LPCWSTR) {
    if (GetProfileIntW(WTEXT("Mail"), WTEXT("MAPIX"), 0) != 1) return ABIF_E_FAILED;
    if (!LoadMapi()) return ABIF_E_FAILED;
    if (FAILED(m_pInitialize(nullptr))) return ABIF_E_FAILED;
    m_initialized = true;
    const HRESULT hr = m_pLogonEx(reinterpret_cast<ULONG_PTR>(m_hParent), nullptr, nullptr, kLogonFlags, &m_pSession);
    if (hr == kUserCancel) return ABIF_E_CANCELLED;
    if (FAILED(hr) || !m_pSession) return ABIF_E_FAILED;
    if (FAILED(m_pSession->OpenAddressBook(reinterpret_cast<ULONG_PTR>(m_hParent), nullptr, 0, &m_pAddrBook)))
        return ABIF_E_FAILED;
    return ABIF_OK;
}

DWORD CMapiXCtrl::Close() {
    if (m_pAddrBook) {
        m_pAddrBook->Release();
        m_pAddrBook = nullptr;
    }
    if (m_pSession) {
        m_pSession->Logoff(reinterpret_cast<ULONG_PTR>(m_hParent), MAPI_LOGOFF_UI, 0);
        m_pSession->Release();
        m_pSession = nullptr;
    }
    if (m_initialized) {
        m_pUninitialize();
        m_initialized = false;
    }
    if (m_hLib) {
        FreeLibrary(m_hLib);
        m_hLib = nullptr;
        m_pFreeBuffer = nullptr;
    }
    return ABIF_OK;
}

CWabCtrl::~CWabCtrl() { Close(); }

void CWabCtrl::FreeBuffer(LPVOID buffer) {
    if (buffer && m_pWabObject) m_pWabObject->FreeBuffer(buffer);
}

bool CWabCtrl::LoadWab() {
    if (m_hLib) return true;
    WString path = WTEXT("WAB32.DLL");
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("Software\\Microsoft\\WAB\\DLLPath"), 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        WCHAR value[260] = {};  // 520 bytes
        DWORD type = 0, size = sizeof value - sizeof(WCHAR);
        if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS &&
            value[0]) {
            if (type == REG_EXPAND_SZ) {
                WCHAR expanded[MAX_PATH] = {};
                const DWORD n = ExpandEnvironmentStringsW(value, expanded, MAX_PATH);
                if (n == 0 || n > MAX_PATH) {
                    RegCloseKey(key);
                    return false;
                }
                path = expanded;
            } else {
                path = value;
            }
        }
        RegCloseKey(key);
    }
    m_hLib = LoadLibraryW(path.c_str());
    if (!m_hLib) return false;
    m_pWabOpen = reinterpret_cast<LPWABOPEN>(reinterpret_cast<void*>(GetProcAddress(m_hLib, "WABOpen")));
    if (!m_pWabOpen) {
        FreeLibrary(m_hLib);
        m_hLib = nullptr;
        return false;
    }
    return true;
}

DWORD CWabCtrl::Open(LPCWSTR source) {
    if (!LoadWab()) return ABIF_E_FAILED;
    std::string file = source ? ansiText(WString(source)) : std::string();
    if (file.size() > MAX_PATH) file.resize(MAX_PATH);
    WAB_PARAM param{};
    param.cbSize = sizeof param;
    param.hwnd = nullptr;
    param.szFileName = file.data();
    param.ulFlags = 0;
    if (FAILED(m_pWabOpen(&m_pAddrBook, &m_pWabObject, &param, 0))) return ABIF_E_FAILED;
    return ABIF_OK;
}

DWORD CWabCtrl::Close() {
    if (m_pAddrBook) {
        m_pAddrBook->Release();
        m_pAddrBook = nullptr;
    }
    if (m_pWabObject) {
        m_pWabObject->Release();
        m_pWabObject = nullptr;
    }
    if (m_hLib) {
        FreeLibrary(m_hLib);
        m_hLib = nullptr;
        m_pWabOpen = nullptr;
    }
    return ABIF_OK;
}

}  // namespace abif
