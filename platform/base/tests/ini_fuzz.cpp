// libFuzzer entry of the INI reader: the input is a profile file, read through every profile
// call (section names, each section's lines, each key's value as text and as a number, in the
// wide and the ANSI forms, into buffers that fit and buffers that cut), then written to: a key
// written into the file must read back as written (scripts/fuzz-ini.sh).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "win/plat.h"

namespace {

const WCHAR* const kFile = u"C:\\fuzz.ini";

// The list a profile call returns: null-separated, ended by an empty item.
std::vector<std::u16string> items(const std::vector<WCHAR>& buf, DWORD n) {
    std::vector<std::u16string> out;
    std::u16string cur;
    for (DWORD i = 0; i < n && i < buf.size(); ++i) {
        if (buf[i]) {
            cur += buf[i];
        } else {
            out.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

void readValues(const std::u16string& app) {
    for (DWORD room : {DWORD(3), DWORD(4096)}) {
        std::vector<WCHAR> keys(room);
        const DWORD n = GetPrivateProfileStringW(app.c_str(), nullptr, u"", keys.data(), room, kFile);
        if (n >= room) __builtin_trap();  // a list fits its buffer with its terminators
        if (room < 4096) continue;
        int asked = 0;
        for (const std::u16string& key : items(keys, n)) {
            if (++asked > 8) break;
            std::vector<WCHAR> value(5);
            const DWORD got = GetPrivateProfileStringW(app.c_str(), key.c_str(), u"-", value.data(), 5, kFile);
            if (got >= 5 || value[got] != 0) __builtin_trap();
            (void)GetPrivateProfileIntW(app.c_str(), key.c_str(), -1, kFile);
        }
    }
    std::vector<WCHAR> lines(64);
    (void)GetPrivateProfileSectionW(app.c_str(), lines.data(), DWORD(lines.size()), kFile);
    const std::string narrow = plat::toUtf8(app);
    std::vector<char> ansi(64);
    (void)GetPrivateProfileStringA(narrow.c_str(), nullptr, "", ansi.data(), DWORD(ansi.size()), "C:\\fuzz.ini");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    {
        std::ofstream out(plat::hostPath(kFile), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::vector<WCHAR> names(4096);
    const DWORD n = GetPrivateProfileSectionNamesW(names.data(), DWORD(names.size()), kFile);
    if (n >= names.size()) __builtin_trap();
    std::vector<WCHAR> cut(2);
    (void)GetPrivateProfileSectionNamesW(cut.data(), DWORD(cut.size()), kFile);
    int read = 0;
    for (const std::u16string& app : items(names, n)) {
        if (++read > 8) break;
        readValues(app);
    }
    // Written among whatever the file holds, the key reads back as written. Not asked of a file
    // without a byte-order mark that holds a zero byte: the reader takes such a file for UTF-16
    // by its bytes, and bytes the write adds to an ANSI one can make it look so.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool marked = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xEF\xBB\xBF");
    if (!WritePrivateProfileStringW(u"fuzz written", u"key", u"value", kFile)) return 0;
    WCHAR back[16] = {};
    if ((marked || bytes.find('\0') == std::string_view::npos) &&
        (GetPrivateProfileStringW(u"fuzz written", u"key", u"", back, 16, kFile) != 5 ||
         std::u16string(back) != u"value"))
        __builtin_trap();
    (void)DeleteFileW(kFile);
    return 0;
}
