// The character rules and the standard messages of the editors.
#include "adr_check.h"

#include "contactbook_resource.h"

#include <afxwin.h>

#include <cwchar>

namespace {

bool InClass(WCHAR c, int charClass) {
    const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
    switch (charClass) {
    case ADR_CHARS_PRINTABLE: return c >= 32 && c <= 126;
    case ADR_CHARS_PRINTABLE_LF: return (c >= 32 && c <= 126) || c == 10;
    case ADR_CHARS_LETTERS: return upper || lower;
    case ADR_CHARS_DIGITS: return digit;
    case ADR_CHARS_ALPHANUMERIC: return upper || lower || digit;
    default: return true;
    }
}

CString Loaded(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

}  // namespace

BOOL CheckAllowedChars(LPCWSTR text, LPCWSTR extra, int charClass) {
    if (!text) return TRUE;
    for (; *text; ++text) {
        if (InClass(*text, charClass)) continue;
        bool listed = false;
        for (LPCWSTR e = extra; e && *e && !listed; ++e) listed = *e == *text;
        if (!listed) return FALSE;
    }
    return TRUE;
}

CString AdrIdRangeText(int maximum) {
    CString value, range;
    value.Format(UINT(IDS_VALUE_ILLEGAL), Loaded(IDS_FIELD_ID).GetString());
    range.Format(UINT(IDS_ID_RANGE), 1, maximum);
    return value + WTEXT("\n") + range;
}

CString AdrInvalidCharsText(UINT fieldNameId, UINT hintId) {
    CString text;
    text.Format(UINT(IDS_INVALID_CHARS), Loaded(fieldNameId).GetString());
    return text + WTEXT("\n") + Loaded(hintId);
}

CString AdrFillInText(const UINT* fieldNameIds, int count) {
    CString text = Loaded(IDS_FILL_IN) + WTEXT("\n\n");
    for (int i = 0; i < count; ++i) text += Loaded(fieldNameIds[i]) + WTEXT("\n");
    return text;
}

void ShowIdRangeMessage(int maximum) { AfxMessageBox(AdrIdRangeText(maximum), MB_OK, 0); }
void ShowInvalidCharsMessage(UINT fieldNameId, UINT hintId) {
    AfxMessageBox(AdrInvalidCharsText(fieldNameId, hintId), MB_OK, 0);
}
void ShowFillInMessage(const UINT* fieldNameIds, int count) {
    AfxMessageBox(AdrFillInText(fieldNameIds, count), MB_OK, 0);
}

BOOL AdrIdTextInRange(LPCWSTR text, int maximum) {
    // Digits only make a number; anything else reads as 0, which no range holds.
    unsigned long value = 0;
    bool digits = text && *text;
    for (LPCWSTR p = text; digits && *p; ++p) {
        if (*p < '0' || *p > '9') digits = false;
        else if (value < 100000) value = value * 10 + unsigned(*p - '0');
    }
    if (!digits) value = 0;
    return value >= 1 && value <= unsigned(maximum);
}

const AdrFieldRule kAdrFieldRules[] = {
    {ADR_AIOFAX_MEMBER, WTEXT("name"), 0, WTEXT(""), IDS_FIELD_NAME, IDS_HINT_PRINTABLE},
    {ADR_AIOFAX_MEMBER, WTEXT("number"), 3, WTEXT("*#:=-"), IDS_FIELD_PHONE, IDS_HINT_NUMBER},
    {ADR_AIOEMAIL_MEMBER, WTEXT("name"), 0, WTEXT(""), IDS_FIELD_NAME, IDS_HINT_PRINTABLE},
    {ADR_AIOEMAIL_MEMBER, WTEXT("address"), 4, WTEXT("@.-_"), IDS_FIELD_EMAIL, IDS_HINT_EMAIL},
    {ADR_AIOSERVER_MEMBER, WTEXT("name"), 0, WTEXT(""), IDS_FIELD_NAME, IDS_HINT_PRINTABLE},
    {ADR_AIOSERVER_MEMBER, WTEXT("server"), 4, WTEXT(".-:"), IDS_FIELD_SERVER, IDS_HINT_SERVER},
    {ADR_AIOSERVER_MEMBER, WTEXT("share"), 0, WTEXT(""), IDS_FIELD_SHARE_NAME, IDS_HINT_PRINTABLE},
    {ADR_AIOSERVER_MEMBER, WTEXT("path"), 0, WTEXT(""), IDS_FIELD_PATH, IDS_HINT_PRINTABLE},
    {ADR_AIOSERVER_MEMBER, WTEXT("login"), 0, WTEXT(""), IDS_FIELD_LOGIN_NAME, IDS_HINT_PRINTABLE},
    {ADR_AIOSERVER_MEMBER, WTEXT("password"), 0, WTEXT(""), IDS_FIELD_LOGIN_PASSWORD, IDS_HINT_PRINTABLE},
    {ADR_PCFAX_MEMBER, WTEXT("name"), 0, WTEXT(""), IDS_FIELD_NAME, IDS_HINT_PRINTABLE},
    {ADR_PCFAX_MEMBER, WTEXT("number"), 3, WTEXT("*#:=-"), IDS_FIELD_PHONE, IDS_HINT_NUMBER},
    {ADR_AIOFAX_GROUP, WTEXT("name"), 0, WTEXT(""), IDS_FIELD_GROUP_NAME, IDS_HINT_PRINTABLE},
    {ADR_AIOEMAIL_GROUP, WTEXT("name"), 0, WTEXT(""), IDS_FIELD_GROUP_NAME, IDS_HINT_PRINTABLE},
    {ADR_PCFAX_GROUP, WTEXT("name"), 0, WTEXT(""), IDS_FIELD_GROUP_NAME, IDS_HINT_PRINTABLE},
    {ADR_SUBCOMM, WTEXT("subject"), 0, WTEXT(""), IDS_FIELD_SUBJECT, IDS_HINT_PRINTABLE},
    {ADR_SUBCOMM, WTEXT("body"), 1, WTEXT(""), IDS_FIELD_BODY, IDS_HINT_PRINTABLE},
    {0, WTEXT("share"), 0, WTEXT(""), IDS_FIELD_SHARE_NAME, IDS_HINT_PRINTABLE},
    {0, WTEXT("login"), 0, WTEXT(""), IDS_FIELD_LOGIN_NAME, IDS_HINT_PRINTABLE},
    {0, WTEXT("password"), 0, WTEXT(""), IDS_FIELD_LOGIN_PASSWORD, IDS_HINT_PRINTABLE},
};
const int kAdrFieldRuleCount = int(sizeof kAdrFieldRules / sizeof kAdrFieldRules[0]);

const AdrFieldRule* AdrFindFieldRule(WORD category, LPCWSTR field) {
    for (const AdrFieldRule& rule : kAdrFieldRules)
        if (rule.category == category && CString(rule.field) == field) return &rule;
    return nullptr;
}

BOOL AdrCheckField(const AdrFieldRule& rule, LPCWSTR text) {
    if (CheckAllowedChars(text, rule.extra, rule.charClass)) return TRUE;
    ShowInvalidCharsMessage(rule.nameId, rule.hintId);
    return FALSE;
}

UINT AdrCheckServerPort(short serverType, int port) {
    const bool high = port >= 5000 && port <= 65535;
    if (serverType == ADR_SERVER_SMB) return port == 139 || high ? 0 : IDS_PORT_SMB;
    return port == 21 || high ? 0 : IDS_PORT_FTP;
}
