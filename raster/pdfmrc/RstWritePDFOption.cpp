// The PDF writer's options and the document information entries.
#include "RstWritePDFOption.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "OutputStorage.h"
#include "RstContext.h"
#include "RstStatus.h"

namespace {

constexpr int kMaxTextUnits = 128;

// One byte of a UTF-16 unit inside a literal string: the delimiters and the backslash are
// escaped, and so are CR and LF, since a reader turns an unescaped CR (or CR LF) into LF.
void put_escaped(std::string& out, unsigned char b) {
    switch (b) {
    case 0x28:
    case 0x29:
    case 0x5C:
        out += '\\';
        out += static_cast<char>(b);
        break;
    case 0x0D: out += "\\r"; break;
    case 0x0A: out += "\\n"; break;
    default: out += static_cast<char>(b);
    }
}

// The text in UTF-16 from the process code page, cut to at most 128 units on a character
// boundary; empty when the page cannot convert it.
std::vector<WCHAR> to_utf16(const std::string& text) {
    std::vector<WCHAR> units;
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return units;
    units.resize(static_cast<size_t>(needed));
    const int made = MultiByteToWideChar(CP_ACP, 0, text.data(), length, units.data(), needed);
    units.resize(made > 0 ? static_cast<size_t>(made) : 0);
    if (units.size() > kMaxTextUnits) {
        size_t keep = kMaxTextUnits;
        const WCHAR last = units[keep - 1];
        if (last >= 0xD800 && last <= 0xDBFF) --keep;
        units.resize(keep);
    }
    return units;
}

}  // namespace

void RstWritePDFOptionCore::set_rotation(unsigned degrees) { rotation = degrees % 360; }

RstPDFInfo::RstPDFInfo(const RstWritePDFSigOption* signing) {
    if (signing) this->signing = *signing;
}

std::string RstPDFInfo::utf16_bytes(const std::string& text) {
    std::string out;
    const std::vector<WCHAR> units = to_utf16(text);
    if (units.empty()) return out;
    out += '\xFE';
    out += '\xFF';
    for (WCHAR u : units) {
        out += static_cast<char>(u >> 8);
        out += static_cast<char>(u & 0xFF);
    }
    return out;
}

std::string RstPDFInfo::text_entry(const char* key, const std::string& text) {
    std::string out;
    if (!key || text.empty()) return out;
    const std::string bytes = utf16_bytes(text);
    out += key;
    out += " (";
    if (bytes.empty()) {
        // A text the code page cannot convert keeps an empty string, as it always has.
        out += "\xFE\xFF";
    }
    for (char b : bytes) put_escaped(out, static_cast<unsigned char>(b));
    out += ") \n";
    return out;
}

std::string RstPDFInfo::creator_text() const {
    std::string creator = std::string("RST") + rst_version();
    if (!application.empty()) creator += " - " + application;
    return creator;
}

std::string RstPDFInfo::date_text() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char text[64];
    std::snprintf(text, sizeof text, "D:%d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

void RstPDFInfo::make_creation_date() { creation_date = "/CreationDate (" + date_text() + ") \n"; }

std::string RstPDFInfo::entries() {
    std::string out = text_entry("/Author", author) + text_entry("/Subject", subject) +
                      text_entry("/Keywords", keywords) + text_entry("/Producer", producer) +
                      text_entry("/Creator", creator_text()) + text_entry("/Title", title);
    make_creation_date();
    return out + creation_date;
}

bool RstPDFInfo::write_entries(OutputStream& out) {
    const std::string bytes = entries();
    if (out.write(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size())) {
        rst_report(RST_ERROR_IO, "RstPDFInfo::write_entries()", this);
        return false;
    }
    return true;
}
