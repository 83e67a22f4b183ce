// The edit-field groups of the search dialogs.
#include "adc_fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace adc {

namespace {

constexpr int kIpFieldDigits = 3;
constexpr int kIpxNetworkDigits = 8;
constexpr int kIpxNodeDigits = 12;
constexpr WCHAR kMask = '*';


bool isDecimal(int c) { return c >= '0' && c <= '9'; }
bool isHex(int c) { return isDecimal(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool allOf(const char* text, bool (*is)(int)) {
    for (; *text; ++text)
        if (!is(static_cast<unsigned char>(*text))) return false;
    return true;
}

// An IP field while typing: empty, or a number below 256.
bool ipFieldAccepted(const char* text) { return allOf(text, isDecimal) && std::atoi(text) < 256; }

// Checks the field's new text; a refused one gives way to the last accepted text, the caret
// staying where the keystroke found it, with the system beep.
void examine(HWND dialog, int id, char* accepted, size_t size, bool (*ok)(const char*), bool& restoring) {
    if (restoring) return;
    char text[32] = {};
    GetDlgItemTextA(dialog, id, text, int(sizeof text));
    if (ok(text)) {
        copyText(accepted, text, size - 1);
        return;
    }
    HWND edit = GetDlgItem(dialog, id);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const size_t grown = std::strlen(text) > std::strlen(accepted) ? std::strlen(text) - std::strlen(accepted) : 0;
    const DWORD caret = start > grown ? DWORD(start - grown) : 0;
    restoring = true;
    SetDlgItemTextA(dialog, id, accepted);
    restoring = false;
    SendMessageW(edit, EM_SETSEL, caret, caret);
    MessageBeep(MB_OK);
}

void enableAll(HWND dialog, int first, int last, bool on) {
    for (int id = first; id <= last; ++id) EnableWindow(GetDlgItem(dialog, id), on);
}

void setUp(HWND dialog, int id, int limit, LONG style) {
    HWND edit = GetDlgItem(dialog, id);
    SetWindowLongW(edit, GWL_STYLE, GetWindowLongW(edit, GWL_STYLE) | style);
    SendMessageW(edit, EM_LIMITTEXT, WPARAM(limit), 0);
}

}  // namespace

// --- IpAddressFields ---

void IpAddressFields::enable(bool on) { enableAll(dialog_, kIdIpFirst, kIdIpFirst + 3, on); }

bool IpAddressFields::onChange(int id) {
    if (id < kIdIpFirst || id > kIdIpFirst + 3) return false;
    examine(dialog_, id, accepted_[id - kIdIpFirst], sizeof accepted_[0], ipFieldAccepted, restoring_);
    return true;
}

bool IpAddressFields::read(char* text, size_t size) const {
    int part[4];
    for (int i = 0; i < 4; ++i) {
        char field[8] = {};
        GetDlgItemTextA(dialog_, kIdIpFirst + i, field, int(sizeof field));
        if (!field[0] || !ipFieldAccepted(field)) return false;
        part[i] = std::atoi(field);
    }
    std::snprintf(text, size, "%d.%d.%d.%d", part[0], part[1], part[2], part[3]);
    return true;
}

void IpAddressFields::write(const char* text) {
    // Split at the three dots; a part that is no number 0-255 leaves its field empty.
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        const char* dot = std::strchr(p, '.');
        const size_t n = dot && i < 3 ? size_t(dot - p) : std::strlen(p);
        char field[8] = {};
        if (n <= size_t(kIpFieldDigits)) std::memcpy(field, p, n);
        if (!ipFieldAccepted(field)) field[0] = '\0';
        copyText(accepted_[i], field, sizeof accepted_[i] - 1);
        restoring_ = true;
        SetDlgItemTextA(dialog_, kIdIpFirst + i, field);
        restoring_ = false;
        p = dot && i < 3 ? dot + 1 : p + n;
    }
}

void IpAddressFields::initialise(HWND dialog, const char* text) {
    setWindow(dialog);
    for (int i = 0; i < 4; ++i) setUp(dialog, kIdIpFirst + i, kIpFieldDigits, ES_NUMBER);
    write(text);
}

// --- IpxAddressFields ---

void IpxAddressFields::enable(bool on) { enableAll(dialog_, kIdIpxNetwork, kIdIpxNode, on); }

bool IpxAddressFields::onChange(int id) {
    if (id != kIdIpxNetwork && id != kIdIpxNode) return false;
    examine(dialog_, id, accepted_[id - kIdIpxNetwork], sizeof accepted_[0],
            [](const char* t) { return allOf(t, isHex); }, restoring_);
    return true;
}

bool IpxAddressFields::read(char* text, size_t size) const {
    char network[16] = {}, node[16] = {};
    GetDlgItemTextA(dialog_, kIdIpxNetwork, network, int(sizeof network));
    GetDlgItemTextA(dialog_, kIdIpxNode, node, int(sizeof node));
    if (std::strlen(network) != size_t(kIpxNetworkDigits) || std::strlen(node) != size_t(kIpxNodeDigits) ||
        !allOf(network, isHex) || !allOf(node, isHex))
        return false;
    std::snprintf(text, size, "%s:%s", network, node);
    return true;
}

void IpxAddressFields::write(const char* text) {
    const char* colon = std::strchr(text, ':');
    char network[16] = {}, node[16] = {};
    if (colon && size_t(colon - text) <= size_t(kIpxNetworkDigits)) {
        std::memcpy(network, text, size_t(colon - text));
        copyText(node, colon + 1, size_t(kIpxNodeDigits));
    }
    const char* parts[] = {network, node};
    for (int i = 0; i < 2; ++i) {
        const char* shown = allOf(parts[i], isHex) ? parts[i] : "";
        copyText(accepted_[i], shown, sizeof accepted_[i] - 1);
        restoring_ = true;
        SetDlgItemTextA(dialog_, kIdIpxNetwork + i, shown);
        restoring_ = false;
    }
}

void IpxAddressFields::initialise(HWND dialog, const char* text) {
    setWindow(dialog);
    setUp(dialog, kIdIpxNetwork, kIpxNetworkDigits, ES_UPPERCASE);
    setUp(dialog, kIdIpxNode, kIpxNodeDigits, ES_UPPERCASE);
    write(text);
}

// --- CommunityField ---

void CommunityField::enable(bool on) { EnableWindow(GetDlgItem(dialog_, kIdCommunity), on); }

bool CommunityField::onChange(int id) {
    if (id != kIdCommunity) return false;
    HWND edit = GetDlgItem(dialog_, id);
    if (GetWindowTextLengthW(edit) == 0 && SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0) != 0) {
        SendMessageW(edit, EM_SETPASSWORDCHAR, 0, 0);
        InvalidateRect(edit, nullptr, TRUE);
    }
    return true;
}

bool CommunityField::read(char* text, size_t size) const {
    // At most the first 33 bytes are looked at: one more than a name may hold.
    char typed[kMaxCommunity + 2] = {};
    GetDlgItemTextA(dialog_, kIdCommunity, typed, int(sizeof typed));
    for (const char* p = typed; *p; ++p) {
        const BYTE c = BYTE(*p);
        const bool printable = c >= 32 && c <= 126;
        const bool katakana = c >= 0xA1 && c <= 0xDF;
        if (IsDBCSLeadByte(c) || !(printable || katakana)) return false;
    }
    typed[kMaxCommunity] = '\0';
    copyText(text, typed, size - 1);
    return true;
}

void CommunityField::write(const char* text) {
    HWND edit = GetDlgItem(dialog_, kIdCommunity);
    SendMessageW(edit, EM_SETPASSWORDCHAR, text[0] ? WPARAM(kMask) : 0, 0);
    SetDlgItemTextA(dialog_, kIdCommunity, text);
}

void CommunityField::initialise(HWND dialog, const char* text) {
    setWindow(dialog);
    copyText(opening_, text, sizeof opening_ - 1);
    SendMessageW(GetDlgItem(dialog, kIdCommunity), EM_LIMITTEXT, WPARAM(kMaxCommunity), 0);
    write(opening_);
}

void CommunityField::restore() { write(opening_); }

}  // namespace adc
