// Data.dat: blocks of an 8-byte enciphered length and a padded enciphered plaintext of at most
// 1000 bytes; texts as a 32-bit byte count and the ANSI text with its zero byte.
#include "cbk_quick_file.h"

#include <imagehlp.h>
#include <winreg.h>

#include <algorithm>
#include <cstring>

#include "wtext.h"

namespace {

constexpr size_t kBlockRoom = 1000;
constexpr char kVersion[] = "Ver1.0.0";
constexpr char kDefaultKey[] = "PegHorn";

std::string Ansi(const CString& text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.GetString(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string(1, '\0');
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.GetString(), -1, out.data(), n, nullptr, nullptr);
    return out;  // with its zero byte
}

CString Wide(const char* text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return CString();
    std::vector<WCHAR> out(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    return CString(out.data());
}

// A plaintext being read: every field must lie inside it.
class Reader {
public:
    Reader(const BYTE* p, size_t n) : p_(p), n_(n) {}
    bool Byte(BYTE& v) { return Take(&v, 1); }
    bool Word(WORD& v) { return Take(&v, 2); }
    bool Text(CString& v) {
        DWORD count = 0;
        if (!Take(&count, 4) || count > n_ - at_) return false;
        if (count == 0) {
            v = CString();
            return true;
        }
        // The count includes the zero byte; a text without one is no text.
        if (p_[at_ + count - 1] != 0) return false;
        v = Wide(reinterpret_cast<const char*>(p_ + at_));
        at_ += count;
        return true;
    }
    bool RawText(std::string& v) {
        DWORD count = 0;
        if (!Take(&count, 4) || count > n_ - at_) return false;
        v.assign(reinterpret_cast<const char*>(p_ + at_), count);
        at_ += count;
        return true;
    }

private:
    bool Take(void* out, size_t k) {
        if (k > n_ - at_) return false;
        std::memcpy(out, p_ + at_, k);
        at_ += k;
        return true;
    }
    const BYTE* p_;
    size_t n_;
    size_t at_ = 0;
};

class Writer {
public:
    bool Byte(BYTE v) { return Put(&v, 1); }
    bool Word(WORD v) { return Put(&v, 2); }
    bool Text(const std::string& withZero) {
        const DWORD count = DWORD(withZero.size());
        return Put(&count, 4) && Put(withZero.data(), withZero.size());
    }
    bool Text(const CString& v) { return Text(Ansi(v)); }
    const std::vector<BYTE>& Bytes() const { return b_; }

private:
    bool Put(const void* p, size_t k) {
        if (b_.size() + k > kBlockRoom) return false;
        b_.insert(b_.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + k);
        return true;
    }
    std::vector<BYTE> b_;
};

// One block of the bytes at `at`: false for a defect (anything that runs past the bytes or
// the block's buffer).
bool ReadBlock(const BYTE* bytes, size_t size, size_t& at, const CCbkQuickCipher& cipher, std::vector<BYTE>& plain) {
    if (size - at < 8) return false;
    BYTE head[8];
    cipher.Decode(head, bytes + at, 4);
    at += 8;
    DWORD length = 0;
    std::memcpy(&length, head, 4);
    if (length > kBlockRoom) return false;
    const size_t padded = (size_t(length) + 7) & ~size_t(7);
    if (size - at < padded) return false;
    std::vector<BYTE> clear(padded + 8, 0);
    if (padded) cipher.Decode(clear.data(), bytes + at, LONG(length));
    at += padded;
    plain.assign(clear.begin(), clear.begin() + long(length));
    return true;
}

bool AppendBlock(std::string& file, const std::vector<BYTE>& plain, const CCbkQuickCipher& cipher) {
    const DWORD length = DWORD(plain.size());
    BYTE lengthBytes[8] = {};
    std::memcpy(lengthBytes, &length, 4);
    BYTE head[16] = {};
    if (cipher.Encode(head, lengthBytes, 4) != 8) return false;
    file.append(reinterpret_cast<const char*>(head), 8);
    const size_t padded = (plain.size() + 7) & ~size_t(7);
    std::vector<BYTE> in(plain), out(padded + 8, 0);
    in.resize(padded + 8, 0);
    if (padded && cipher.Encode(out.data(), in.data(), LONG(length)) != LONG(padded)) return false;
    file.append(reinterpret_cast<const char*>(out.data()), padded);
    return true;
}

}  // namespace

CCbkQuickCipher::~CCbkQuickCipher() {
    if (m_module) FreeLibrary(m_module);
}

BOOL CCbkQuickCipher::Load() {
    if (!m_module) m_module = LoadLibraryW(WTEXT("bookport.dll"));
    if (!m_module) return FALSE;
    m_encode = reinterpret_cast<decltype(m_encode)>(reinterpret_cast<void*>(GetProcAddress(m_module, "Abif_Encode")));
    m_decode = reinterpret_cast<decltype(m_decode)>(reinterpret_cast<void*>(GetProcAddress(m_module, "Abif_Decode")));
    m_key = Ansi(QuickSettingKey());
    return m_encode && m_decode;
}

LONG CCbkQuickCipher::Encode(BYTE* out, const BYTE* in, LONG length) const {
    return m_encode(reinterpret_cast<const BYTE*>(m_key.data()), LONG(m_key.size()), out, in, length);
}

void CCbkQuickCipher::Decode(BYTE* out, const BYTE* in, LONG length) const {
    m_decode(reinterpret_cast<const BYTE*>(m_key.data()), LONG(m_key.size()), out, in, length);
}

CString QuickSettingKey() {
    WCHAR key[64] = {};
    DWORD bytes = sizeof key;
    if (RegGetValueW(HKEY_CURRENT_USER, WTEXT("Software\\Corvane\\Contact Ledger"), WTEXT("QuickSettingKey"),
                     RRF_RT_REG_SZ, nullptr, key, &bytes) == ERROR_SUCCESS &&
        key[0])
        return CString(key);
    return Wide(kDefaultKey);
}

CbkQuickRead ParseQuickSettingBytes(const BYTE* bytes, size_t size, const CCbkQuickCipher& cipher, CCbkQuickSettings& out) {
    out = CCbkQuickSettings();
    size_t at = 0;
    std::vector<BYTE> plain;
    if (!ReadBlock(bytes, size, at, cipher, plain)) return CbkQuickRead::Defect;
    Reader header(plain.data(), plain.size());
    std::string version;
    if (!header.RawText(version)) return CbkQuickRead::Defect;
    if (version != std::string(kVersion, sizeof kVersion)) return CbkQuickRead::WrongVersion;
    CCbkQuickSettings read;
    WORD count = 0;
    if (!header.Byte(read.m_bScanUserCreated) || !header.Text(read.m_strScanUser) ||
        !header.Text(read.m_strScanPassword) || !header.Word(count))
        return CbkQuickRead::Defect;
    for (WORD i = 0; i < count; ++i) {
        if (!ReadBlock(bytes, size, at, cipher, plain)) return CbkQuickRead::Defect;
        Reader r(plain.data(), plain.size());
        auto record = std::make_unique<CAdrShareData>();
        if (!r.Byte(record->m_bShared) || !r.Byte(record->m_bAutoShare) || !r.Word(record->m_wServerId) ||
            !r.Text(record->m_strComputer) || !r.Text(record->m_strPath) || !r.Text(record->m_strShareName) ||
            !r.Text(record->m_strFolder) || !r.Text(record->m_strLoginName) || !r.Text(record->m_strPassword))
            return CbkQuickRead::Defect;
        read.m_records.push_back(std::move(record));
    }
    out = std::move(read);
    return CbkQuickRead::Loaded;
}

CbkQuickRead ReadQuickSettingFile(LPCWSTR path, const CCbkQuickCipher& cipher, CCbkQuickSettings& out) {
    out = CCbkQuickSettings();
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND ? CbkQuickRead::Missing
                                                                                                : CbkQuickRead::Defect;
    std::vector<BYTE> bytes;
    BYTE chunk[4096];
    DWORD got = 0;
    bool ok = true;
    // The file is small (at most a header and 32 records); a longer one holds nothing more we read.
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != FALSE) && got && bytes.size() < (1u << 20))
        bytes.insert(bytes.end(), chunk, chunk + got);
    CloseHandle(file);
    if (!ok) return CbkQuickRead::Defect;
    const CbkQuickRead result = ParseQuickSettingBytes(bytes.data(), bytes.size(), cipher, out);
    if (result == CbkQuickRead::WrongVersion) DeleteFileW(path);
    return result;
}

BOOL WriteQuickSettingFile(LPCWSTR folder, LPCWSTR path, const CCbkQuickCipher& cipher, const CCbkQuickSettings& settings) {
    if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) {
        std::string ansi = Ansi(CString(folder));
        ansi.pop_back();
        if (ansi.empty() || ansi.back() != '\\') ansi += '\\';
        if (!MakeSureDirectoryPathExists(ansi.c_str())) return FALSE;
    }
    std::vector<const CAdrShareData*> kept;
    for (const auto& r : settings.m_records)
        if (r && r->m_wServerId != 0 && !r->m_strShareName.IsEmpty()) kept.push_back(r.get());
    if (kept.size() > 0xFFFF) return FALSE;
    std::string file;
    Writer header;
    if (!header.Text(std::string(kVersion, sizeof kVersion)) || !header.Byte(settings.m_bScanUserCreated) ||
        !header.Text(settings.m_strScanUser) || !header.Text(settings.m_strScanPassword) ||
        !header.Word(WORD(kept.size())) || !AppendBlock(file, header.Bytes(), cipher))
        return FALSE;
    for (const CAdrShareData* r : kept) {
        Writer w;
        if (!w.Byte(r->m_bShared) || !w.Byte(r->m_bAutoShare) || !w.Word(r->m_wServerId) || !w.Text(r->m_strComputer) ||
            !w.Text(r->m_strPath) || !w.Text(r->m_strShareName) || !w.Text(r->m_strFolder) ||
            !w.Text(r->m_strLoginName) || !w.Text(r->m_strPassword) || !AppendBlock(file, w.Bytes(), cipher))
            return FALSE;
    }
    // Whole or not at all: a new file beside the old, put in its place once written.
    const CString temporary = CString(path) + CString(WTEXT(".new"));
    HANDLE out = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return FALSE;
    DWORD written = 0;
    const BOOL wrote = WriteFile(out, file.data(), DWORD(file.size()), &written, nullptr) && written == file.size() &&
                       FlushFileBuffers(out);
    CloseHandle(out);
    if (!wrote || !MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary);
        return FALSE;
    }
    return TRUE;
}
