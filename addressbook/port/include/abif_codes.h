// bookport's result codes: 0 is success; every export that hands back no count, length or
// handle returns one of these (or a file layer or device library code passed through).
#pragma once

#include <windows.h>

constexpr DWORD ABIF_OK = 0;
constexpr DWORD ABIF_E_FAILED = 0x20000001;
constexpr DWORD ABIF_E_LIMIT = 0x20000002;
constexpr DWORD ABIF_E_PASSCODE = 0x20000003;
constexpr DWORD ABIF_E_CANCELLED = 0x20000004;
constexpr DWORD ABIF_E_INDEX = 0x20000005;
constexpr DWORD ABIF_E_NULL = 0x20000006;
constexpr DWORD ABIF_E_END = 0x20000007;
constexpr DWORD ABIF_E_FORMAT = 0x20000008;
constexpr DWORD ABIF_E_HANDLE = 0x2000000a;
constexpr DWORD ABIF_E_MEMORY = 0x2000000b;
constexpr DWORD ABIF_E_REPLY = 0x2000000c;
constexpr DWORD ABIF_E_NODEVLIB = 0x2000000d;
constexpr DWORD ABIF_E_INUSE = 0x2000000e;
constexpr DWORD ABIF_E_BUSY = 0x2000000f;
constexpr DWORD ABIF_E_DUPLICATE = 0x20000010;
constexpr DWORD ABIF_S_STATUS = 0x21000000;
constexpr DWORD ABIF_E_DEVICE = 0x22000000;

// Success with a notice the caller shows (0x24000000 and up): everything asked was done, and the
// user should know how.
constexpr DWORD ABIF_S_NOTICE = 0x24000000;
// Abif_Export: a text the ANSI code page cannot hold made the file UTF-8 with its byte-order mark.
constexpr DWORD ABIF_S_EXPORTED_UTF8 = ABIF_S_NOTICE | 0x1;
// AbifDevice_UpdateData, Abif_PabBackup: a text was cut to fit its field on the device (or in the
// backup's packets), its UTF-8 form being longer; the low bytes name the first such field.
constexpr DWORD ABIF_S_TEXT_CUT = ABIF_S_NOTICE | 0x10000;
// The notice of a cut text: the record type on the wire (0 e-mail entry, 1 e-mail group,
// 2 server destination, 3 fax entry, 4 fax group, 5 subject, 6 body) and the field's place in
// its wire record (an entry's name is 1).
constexpr DWORD AbifTextCutNotice(BYTE type, BYTE field) { return ABIF_S_TEXT_CUT | DWORD(type) << 8 | field; }
constexpr bool AbifIsNotice(DWORD code) { return (code & 0xFF000000) == ABIF_S_NOTICE; }
