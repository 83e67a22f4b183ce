// The quick-setting file "Data.dat": the scan user and the shared-folder records of the SMB
// quick setting, each block's length and plaintext enciphered with Blowfish through bookport.
#pragma once

#include <afxwin.h>

#include <memory>
#include <string>
#include <vector>

#include "adr_data.h"

// bookport's cipher and the key, bound by name from the module as the program binds it.
class CCbkQuickCipher {
public:
    CCbkQuickCipher() = default;
    CCbkQuickCipher(const CCbkQuickCipher&) = delete;
    CCbkQuickCipher& operator=(const CCbkQuickCipher&) = delete;
    ~CCbkQuickCipher();
    // Loads bookport and takes the key (QuickSettingKey); FALSE when the module or an export is missing.
    BOOL Load();
    LONG Encode(BYTE* out, const BYTE* in, LONG length) const;
    void Decode(BYTE* out, const BYTE* in, LONG length) const;

private:
    HMODULE m_module = nullptr;
    LONG(WINAPI* m_encode)(const BYTE*, LONG, BYTE*, const BYTE*, LONG) = nullptr;
    DWORD(WINAPI* m_decode)(const BYTE*, LONG, BYTE*, const BYTE*, LONG) = nullptr;
    std::string m_key;  // the key text in the ANSI code page and its zero byte
};

// The key text: HKCU "Software\Corvane\Contact Ledger" QuickSettingKey, else "PegHorn". It only
// keeps the file from being read at a glance: anyone with the program can decipher it.
CString QuickSettingKey();

struct CCbkQuickSettings {
    BYTE m_bScanUserCreated = 0;
    CString m_strScanUser;
    CString m_strScanPassword;
    std::vector<std::unique_ptr<CAdrShareData>> m_records;
};

enum class CbkQuickRead {
    Missing,       // no file
    Loaded,
    WrongVersion,  // another version's file: deleted
    Defect,        // a block, length or text runs past the file or its buffer: refused, the file kept
};

// Reads the file whole into `out` (left empty unless Loaded).
CbkQuickRead ReadQuickSettingFile(LPCWSTR path, const CCbkQuickCipher& cipher, CCbkQuickSettings& out);
// Writes the header and one block per record with a server id and a share name, whole or not
// at all (a new file put in the old one's place), making the folder and its parents first.
BOOL WriteQuickSettingFile(LPCWSTR folder, LPCWSTR path, const CCbkQuickCipher& cipher, const CCbkQuickSettings& settings);
// The same reading over bytes already in memory (the fuzz target's road into the reader).
CbkQuickRead ParseQuickSettingBytes(const BYTE* bytes, size_t size, const CCbkQuickCipher& cipher, CCbkQuickSettings& out);
