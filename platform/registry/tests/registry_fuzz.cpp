// libFuzzer entry of the registry's reading side over what a store may hold: the input is a
// list of steps that fill a key below HKEY_CURRENT_USER, through the calls (keys, and values of
// any type and bytes, wide and ANSI) and, as a damaged store would hold them, as rows written
// straight into the store's tables (names of any bytes, a folded name that is not the name's,
// any type, a key moved under another). Then every key is read through every reading call,
// into buffers of exactly the sizes the calls report and of fewer, and the key is deleted
// with its tree (scripts/fuzz-registry.sh).
#include <windows.h>
#include <winreg.h>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/plat.h"

namespace {

const WCHAR kRoot[] = u"Software\\Fuzz";

// The store's own file through a second connection, and what it held before any input: rows
// past those are the inputs' and go with each input.
struct Raw {
    sqlite3* db = nullptr;
    int64_t keys = 0, vals = 0;
};

int64_t scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    int64_t v = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
}

Raw& raw() {
    static Raw r = [] {
        Raw out;
        HKEY made = nullptr;
        // The store exists once a call made a key.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr) ==
            ERROR_SUCCESS)
            RegCloseKey(made);
        const std::string path = (plat::hostRoot() / "registry.db").string();
        if (sqlite3_open_v2(path.c_str(), &out.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) __builtin_trap();
        sqlite3_busy_timeout(out.db, 10000);
        // This connection's own commits (the damaged rows, the input's rows taken away) need not
        // reach the disk: at SQLite's default every one waited for a sync of the journal, most
        // of an input's time on a machine whose disk others keep busy.
        if (sqlite3_exec(out.db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK) __builtin_trap();
        out.keys = scalar(out.db, "SELECT ifnull(max(id), 0) FROM keys");
        out.vals = scalar(out.db, "SELECT ifnull(max(rowid), 0) FROM vals");
        return out;
    }();
    return r;
}

class Steps {
public:
    Steps(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool more() const { return p_ < end_; }
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    DWORD dword() {
        DWORD v = 0;
        for (int i = 0; i < 4; ++i) v |= DWORD(byte()) << (8 * i);
        return v;
    }
    // A length byte, then that many bytes (fewer at the input's end).
    std::vector<BYTE> bytes(size_t most) {
        size_t n = byte();
        if (n > most) n = most;
        if (n > size_t(end_ - p_)) n = size_t(end_ - p_);
        std::vector<BYTE> out(p_, p_ + n);
        p_ += n;
        return out;
    }
    std::u16string text() {
        const std::vector<BYTE> b = bytes(80);
        std::u16string out;
        for (size_t i = 0; i + 1 < b.size(); i += 2) out += char16_t(b[i] | (b[i + 1] << 8));
        return out;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

void rawRow(const char* sql, const std::vector<int64_t>& numbers, const std::vector<std::vector<BYTE>>& blobs) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(raw().db, sql, -1, &s, nullptr) != SQLITE_OK) return;
    int at = 1;
    for (int64_t n : numbers) sqlite3_bind_int64(s, at++, n);
    static const BYTE none = 0;
    for (const auto& b : blobs) sqlite3_bind_blob(s, at++, b.empty() ? &none : b.data(), int(b.size()), SQLITE_TRANSIENT);
    (void)sqlite3_step(s);  // a row the table's own rules refuse is no row
    sqlite3_finalize(s);
}

// A key id among the newest, by the step's byte.
int64_t newest(uint8_t back) { return scalar(raw().db, "SELECT ifnull(max(id), 0) FROM keys") - back % 4; }

void fill(HKEY root, Steps& in) {
    std::vector<HKEY> keys{root};
    for (int step = 0; in.more() && step < 64; ++step) {
        const uint8_t op = in.byte();
        HKEY at = keys[in.byte() % keys.size()];
        switch (op % 6) {
        case 0: {
            HKEY made = nullptr;
            const std::u16string name = in.text();
            if (RegCreateKeyExW(at, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr) == ERROR_SUCCESS)
                keys.push_back(made);
            break;
        }
        case 1: {
            const std::u16string name = in.text();
            const DWORD type = in.dword();
            const std::vector<BYTE> value = in.bytes(255);
            (void)RegSetValueExW(at, name.c_str(), 0, type, value.empty() ? nullptr : value.data(), DWORD(value.size()));
            break;
        }
        case 2: {
            std::vector<BYTE> name = in.bytes(40);
            name.push_back(0);
            const DWORD type = in.byte() % 12;
            const std::vector<BYTE> value = in.bytes(255);
            (void)RegSetValueExA(at, reinterpret_cast<const char*>(name.data()), 0, type,
                                 value.empty() ? nullptr : value.data(), DWORD(value.size()));
            break;
        }
        case 3: {  // a key row: parent, name, folded name, written time
            const int64_t parent = newest(in.byte());
            const std::vector<BYTE> name = in.bytes(80), folded = in.bytes(80);
            rawRow("INSERT INTO keys(parent, written, name, folded) VALUES(?1, ?2, ?3, ?4)",
                   {parent, int64_t(in.dword())}, {name, folded});
            break;
        }
        case 4: {  // a value row: key, type, name, folded name, data
            const int64_t key = newest(in.byte());
            const int64_t type = int64_t(int32_t(in.dword()));
            const std::vector<BYTE> name = in.bytes(80), folded = in.bytes(80), value = in.bytes(255);
            rawRow("INSERT INTO vals(key, type, name, folded, data) VALUES(?1, ?2, ?3, ?4, ?5)", {key, type},
                   {name, folded, value});
            break;
        }
        case 5: {  // one of the input's keys moved under another key, itself or one below it
            const int64_t key = newest(in.byte()), parent = newest(in.byte());
            if (key > raw().keys) rawRow("UPDATE keys SET parent = ?2 WHERE id = ?1", {key, parent}, {});
            break;
        }
        }
    }
    for (size_t i = 1; i < keys.size(); ++i) RegCloseKey(keys[i]);
}

void readValues(HKEY key, DWORD count) {
    // Room for the longest name a value may have, set aside once: clearing it at every value
    // took a tenth of the run.
    static std::vector<WCHAR> name(16384);
    for (DWORD i = 0; i < count && i < 64; ++i) {
        DWORD nameChars = 0, type = 0, bytes = 0;
        // The sizes first, then buffers of exactly those sizes.
        nameChars = DWORD(name.size());
        if (RegEnumValueW(key, i, name.data(), &nameChars, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) continue;
        std::vector<WCHAR> exactName(nameChars + 1);
        std::vector<BYTE> data(bytes);
        DWORD n = nameChars + 1, b = bytes;
        (void)RegEnumValueW(key, i, exactName.data(), &n, nullptr, &type, data.empty() ? nullptr : data.data(), &b);
        std::vector<BYTE> fewer(bytes / 2);
        b = DWORD(fewer.size());
        n = nameChars + 1;
        (void)RegEnumValueW(key, i, exactName.data(), &n, nullptr, &type, fewer.empty() ? nullptr : fewer.data(), &b);
        const std::u16string valueName(name.data(), nameChars);
        for (DWORD flags : {DWORD(RRF_RT_ANY), DWORD(RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_RT_REG_MULTI_SZ),
                            DWORD(RRF_RT_ANY | RRF_NOEXPAND), DWORD(RRF_RT_DWORD), DWORD(RRF_RT_QWORD)}) {
            DWORD size = 0;
            if (RegGetValueW(key, nullptr, valueName.c_str(), flags, &type, nullptr, &size) != ERROR_SUCCESS) continue;
            std::vector<BYTE> got(size);
            (void)RegGetValueW(key, nullptr, valueName.c_str(), flags, &type, got.empty() ? nullptr : got.data(), &size);
        }
        DWORD size = 0;
        if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::vector<BYTE> got(size);
            (void)RegQueryValueExW(key, valueName.c_str(), nullptr, &type, got.empty() ? nullptr : got.data(), &size);
        }
        // The ANSI forms, which convert the names and the text values.
        std::vector<char> ansiName(512);
        DWORD ansiChars = DWORD(ansiName.size());
        size = 0;
        if (RegEnumValueA(key, i, ansiName.data(), &ansiChars, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::vector<BYTE> got(size);
            ansiChars = DWORD(ansiName.size());
            (void)RegEnumValueA(key, i, ansiName.data(), &ansiChars, nullptr, &type, got.empty() ? nullptr : got.data(), &size);
            std::vector<BYTE> again(size);
            DWORD againSize = size;
            (void)RegQueryValueExA(key, ansiName.data(), nullptr, &type, again.empty() ? nullptr : again.data(), &againSize);
        }
    }
}

void readKey(HKEY key, int depth) {
    DWORD subkeys = 0, maxSubkey = 0, maxClass = 0, values = 0, maxName = 0, maxData = 0, security = 0;
    FILETIME written{};
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, &maxClass, &values, &maxName, &maxData,
                         &security, &written) != ERROR_SUCCESS)
        return;
    DWORD subkeysA = 0, maxSubkeyA = 0;
    (void)RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeysA, &maxSubkeyA, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr);
    readValues(key, values);
    for (DWORD i = 0; i < subkeys && i < 32; ++i) {
        std::vector<WCHAR> name(maxSubkey + 1);
        DWORD chars = DWORD(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &chars, nullptr, nullptr, nullptr, &written) != ERROR_SUCCESS) continue;
        WCHAR small[3];
        DWORD smallChars = 3;
        (void)RegEnumKeyExW(key, i, small, &smallChars, nullptr, nullptr, nullptr, nullptr);
        char ansi[8];
        DWORD ansiChars = sizeof ansi;
        (void)RegEnumKeyExA(key, i, ansi, &ansiChars, nullptr, nullptr, nullptr, nullptr);
        HKEY sub = nullptr;
        if (depth < 6 && RegOpenKeyExW(key, std::u16string(name.data(), chars).c_str(), 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            readKey(sub, depth + 1);
            RegCloseKey(sub);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x8000) return 0;
    Raw& store = raw();
    HKEY root = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr) != ERROR_SUCCESS)
        __builtin_trap();
    Steps in(data, size);
    fill(root, in);
    readKey(root, 0);
    RegCloseKey(root);
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
    // What the input put into the store goes, whatever the calls made of it.
    const std::string vals = "DELETE FROM vals WHERE rowid > " + std::to_string(store.vals);
    const std::string keys = "DELETE FROM keys WHERE id > " + std::to_string(store.keys);
    if (sqlite3_exec(store.db, vals.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(store.db, keys.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        __builtin_trap();
    return 0;
}
