// CForms and CExtEscape.
#include "Forms.h"

#include <wingdi.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ZantoException.h"

namespace {

bool validHandle(HANDLE printer) { return printer != nullptr && printer != INVALID_HANDLE_VALUE; }

}  // namespace

CForms::CForms() : m_first(nullptr), m_count(0), m_sortedByName(false), m_sortedByIndex(false) {}

CForms::CForms(HANDLE printer, bool enumerate) : m_first(nullptr), m_queue(printer), m_count(0),
                                                 m_sortedByName(false), m_sortedByIndex(false) {
    if (enumerate) (void)EnumPrinterForms(printer);
}

CForms::CForms(const WCHAR* printerName, bool enumerate)
    : m_first(nullptr), m_count(0), m_sortedByName(false), m_sortedByIndex(false) {
    try {
        m_queue.CreateHandle(printerName);
        if (enumerate) (void)EnumPrinterForms();
    } catch (const ExceptionPrinterFailure&) {
        CleanUp();
    }
}

CForms::~CForms() { CleanUp(); }

unsigned short CForms::EnumPrinterForms() { return EnumPrinterForms(m_queue.GetPrinterHandle(false)); }

unsigned short CForms::EnumPrinterForms(HANDLE printer) {
    CleanUp();
    if (!validHandle(printer)) return 0;
    DWORD needed = 0, returned = 0;
    (void)EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
    if (needed == 0) return 0;
    std::vector<BYTE> buffer(needed);
    if (!EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned) || returned == 0) {
        CleanUp();
        return 0;
    }
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    m_count = static_cast<unsigned short>(returned);
    m_table.assign(m_count, _ZTO_FORM_INFO{});
    for (unsigned short i = 0; i < m_count; ++i) {
        _ZTO_FORM_INFO& record = m_table[i];
        record.index = static_cast<unsigned short>(i + 1);
        record.flags = forms[i].Flags;
        if (forms[i].pName != nullptr) {
            size_t length = 0;
            while (forms[i].pName[length] != 0 && length < 63) ++length;
            std::copy(forms[i].pName, forms[i].pName + length, record.name);
        }
        record.size = forms[i].Size;
        record.imageableArea = forms[i].ImageableArea;
    }
    m_first = m_table.data();
    m_sortedByIndex = true;
    m_sortedByName = false;
    return m_count;
}

unsigned short CForms::GetNumForms() const { return m_count; }
DWORD CForms::GetPrinterFormsDBSize() const { return DWORD(m_table.size() * sizeof(_ZTO_FORM_INFO)); }

namespace {

// Ordinal order of the 16-bit code units.
bool nameBefore(const WCHAR* a, const WCHAR* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return static_cast<unsigned short>(*a) < static_cast<unsigned short>(*b);
        if (*a == 0) return false;
    }
}

}  // namespace

const CForms::_ZTO_FORM_INFO* CForms::GetFormW(const WCHAR* name) {
    if (name == nullptr || m_table.empty()) return nullptr;
    if (!m_sortedByName) {
        std::sort(m_table.begin(), m_table.end(),
                  [](const _ZTO_FORM_INFO& a, const _ZTO_FORM_INFO& b) { return nameBefore(a.name, b.name); });
        m_sortedByName = true;
        m_sortedByIndex = false;
    }
    _ZTO_FORM_INFO key{};
    size_t length = 0;
    while (name[length] != 0 && length < 63) ++length;
    if (name[length] != 0) return nullptr;  // no stored name is longer
    std::copy(name, name + length, key.name);
    auto found = std::lower_bound(m_table.begin(), m_table.end(), key,
                                  [](const _ZTO_FORM_INFO& a, const _ZTO_FORM_INFO& b) { return nameBefore(a.name, b.name); });
    if (found == m_table.end() || nameBefore(key.name, found->name)) return nullptr;
    return &*found;
}

const CForms::_ZTO_FORM_INFO* CForms::GetFormW(unsigned short index) {
    if (m_table.empty()) return nullptr;
    if (!m_sortedByIndex) {
        std::sort(m_table.begin(), m_table.end(),
                  [](const _ZTO_FORM_INFO& a, const _ZTO_FORM_INFO& b) { return a.index < b.index; });
        m_sortedByIndex = true;
        m_sortedByName = false;
    }
    auto found = std::lower_bound(m_table.begin(), m_table.end(), index,
                                  [](const _ZTO_FORM_INFO& a, unsigned short i) { return a.index < i; });
    return found != m_table.end() && found->index == index ? &*found : nullptr;
}

bool CForms::DoesFormExist(HANDLE printer, const WCHAR* name) {
    if (!validHandle(printer) || name == nullptr) return false;
    DWORD needed = 0;
    (void)::GetFormW(printer, const_cast<LPWSTR>(name), 1, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    return ::GetFormW(printer, const_cast<LPWSTR>(name), 1, buffer.data(), needed, &needed) != FALSE;
}

bool CForms::DoesFormExist(const WCHAR* name) { return DoesFormExist(m_queue.GetPrinterHandle(false), name); }

bool CForms::AddFormW(HANDLE printer, FORM_INFO_1W* form) {
    return validHandle(printer) && form != nullptr && ::AddFormW(printer, 1, reinterpret_cast<LPBYTE>(form)) != FALSE;
}

bool CForms::AddFormW(FORM_INFO_1W* form) { return AddFormW(m_queue.GetPrinterHandle(false), form); }

void CForms::CleanUp() {
    m_table.clear();
    m_first = nullptr;
    m_count = 0;
    m_sortedByName = m_sortedByIndex = false;
}

CExtEscape::CExtEscape(HDC dc) : m_dc(dc), m_free(kDataBytes), m_pending(false), m_buffer(kDataBytes + 2, 0) {
    m_write = m_buffer.data() + 2;
}

CExtEscape::~CExtEscape() {
    if (m_pending) FlushBuffer();
}

void CExtEscape::SetHDC(HDC dc) { m_dc = dc; }

bool CExtEscape::SendBlockToBuffer(const unsigned char* data, unsigned length) {
    if (data == nullptr || m_dc == nullptr || m_buffer.empty()) return false;
    while (length > 0) {
        const unsigned now = std::min<unsigned>(length, unsigned(m_free));
        std::memcpy(m_write, data, now);
        data += now;
        length -= now;
        m_free -= now;
        m_pending = true;
        if (m_free == 0)
            FlushBuffer();
        else
            m_write += now;
    }
    return true;
}

bool CExtEscape::SendString(const char* text) {
    if (text == nullptr) return false;
    return SendBlockToBuffer(reinterpret_cast<const unsigned char*>(text), unsigned(std::strlen(text)));
}

bool CExtEscape::SendFormattedString(const char* format, ...) {
    if (format == nullptr) return false;
    size_t room = 2 * std::strlen(format) + 2;
    for (;;) {
        std::vector<char> text(room);
        va_list args;
        va_start(args, format);
        const int length = std::vsnprintf(text.data(), room, format, args);
        va_end(args);
        if (length < 0) return false;
        if (size_t(length) < room) return SendBlockToBuffer(reinterpret_cast<const unsigned char*>(text.data()), unsigned(length));
        room *= 2;
    }
}

void CExtEscape::FlushBuffer() {
    const DWORD used = kDataBytes - m_free;
    if (m_dc == nullptr || used == 0) return;
    const WORD count = static_cast<WORD>(used);
    std::memcpy(m_buffer.data(), &count, 2);
    (void)Escape(m_dc, PASSTHROUGH, 0, reinterpret_cast<LPCSTR>(m_buffer.data()), nullptr);
    m_write = m_buffer.data() + 2;
    m_free = kDataBytes;
    m_pending = false;
}
