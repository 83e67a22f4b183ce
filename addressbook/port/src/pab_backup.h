// The address book backup file (.qbk): a job for the device's download language whose data,
// enciphered, is the list of device packets that would put the book onto a device.
#pragma once

#include "abif_data.h"

#include <afx.h>

namespace abif {

constexpr size_t kBackupKeyBytes = 7;
// The key when the settings file names none. Obfuscation, not protection: the key ships with
// the library, and backups carry the server destinations' login passwords.
constexpr BYTE kDefaultBackupKey[kBackupKeyBytes] = {0x4B, 0x19, 0xD2, 0x7E, 0x05, 0xA8, 0x63};

// The key of backups: the settings file's [Backup] Key as 14 hexadecimal digits, else the
// built-in one.
void backupKey(BYTE key[kBackupKeyBytes]);

// The backup's buffered file: texts in the ANSI code page without line-end translation, lines
// read up to their line feed in pieces of 128 bytes, the carriage return kept.
class CPabFile : public CStdioFile {
public:
    void WriteString(LPCWSTR text) override;
};

class CPabUtil {
public:
    // Writes the backup of the container's device categories to a file made beside the path,
    // which replaces the path only once it is whole. 0, the text-cut notice when a text had to
    // be cut to its device field (the file written), or the file error's Windows error, or a
    // packet's code.
    [[nodiscard]] static DWORD DoBackup(LPCWSTR path, const CAbifData& data);
    // Replaces the container's records by the backup's once the whole file has read and checked
    // out; on any failure the container is as it was. 0, ABIF_E_FORMAT, ABIF_E_LIMIT,
    // ABIF_E_FAILED, ABIF_E_MEMORY or the file error's Windows error.
    [[nodiscard]] static DWORD DoRestore(LPCWSTR path, CAbifData& data);
};

}  // namespace abif
