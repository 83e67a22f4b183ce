// The device mode's private blocks kept outside it: the NDEV001 block (the device settings,
// `NdevData`), the TMBINFO block (tray and media information) and the DFAX001 block (direct-fax
// recipients), framed with their tags and stored in the printer's data, under the per-printer
// user key, or in a plain file.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"

inline constexpr DWORD kBlockTagBytes = 16;
inline constexpr DWORD kNdevHeadBytes = 24;
inline constexpr DWORD kTmbHeadBytes = 20;
inline constexpr DWORD kNdevVersion = 20752;
inline constexpr DWORD kDfaxHeadBytes = 1442;
inline constexpr DWORD kDfaxEntryBytes = 742;
inline constexpr DWORD kDfaxMaxEntries = 86;  // its length travels in 16 bits

// Storage kinds: the printer's data, or the per-printer user key.
inline constexpr int kStorePrinterData = 2, kStoreUserKey = 3;

// Through the per-printer user key: `<sizeName>` as REG_DWORD, then `<name>` as REG_BINARY.
[[nodiscard]] int UserReg_WriteSized(HANDLE printer, DddHandle* description, const void* data, DWORD size, LPCWSTR name,
                       LPCWSTR sizeName);
// A new block of the stored size with the stored bytes; 1/0. A size value that is not 4 bytes
// or a blob of another length than it states is refused.
[[nodiscard]] int UserReg_ReadSized(HANDLE printer, DddHandle* description, void** data, DWORD* size, LPCWSTR name,
                      LPCWSTR sizeName);

// Each checks the block at *cursor within *remaining bytes, copies it out and moves past it.
// The NDEV001 block's data goes into the 3884-byte `ndevOut`; an older version is laid over the
// printer's defaults (refused without a printer). A block larger than its room is refused.
[[nodiscard]] int NdevBlock_Parse(const BYTE** cursor, DWORD* remaining, BYTE* ndevOut, HANDLE printer);
[[nodiscard]] int TmbBlock_Parse(const BYTE** cursor, DWORD* remaining, void** tmbOut, DWORD* tmbSize);
// The DFAX001 block must take exactly the bytes that remain.
[[nodiscard]] int DfaxBlock_Parse(const BYTE** cursor, DWORD* remaining, void** dfaxOut);

[[nodiscard]] int NdevBlock_Store(HANDLE printer, DddHandle* description, int kind, const void* dfax, WORD dfaxLen,
                    const BYTE* ndev, DWORD ndevLen);
[[nodiscard]] int NdevBlock_Load(HANDLE printer, DddHandle* description, int kind, void** dfaxOut, BYTE* ndevOut);
[[nodiscard]] int TmbBlock_Store(HANDLE printer, DddHandle* description, int kind, const void* tmb, DWORD tmbLen);
[[nodiscard]] int TmbBlock_Load(HANDLE printer, DddHandle* description, int kind, void** tmbOut, DWORD* tmbSize);

// The file must exist; it is rewritten as NDEV001, TMBINFO and the DFAX001 block when given.
[[nodiscard]] int PrivBlocks_WriteFile(LPCWSTR path, const void* dfax, WORD dfaxLen, const BYTE* ndev, DWORD ndevLen,
                         const void* tmb, DWORD tmbLen);
[[nodiscard]] int PrivBlocks_ReadFile(LPCWSTR path, void** dfaxOut, BYTE* ndevOut, void** tmbOut, DWORD* tmbSize);
// A path takes precedence over the kind. ndev is always 3884 bytes.
[[nodiscard]] int PrivBlocks_Save(HANDLE printer, DddHandle* description, LPCWSTR path, int kind, const void* dfax, WORD dfaxLen,
                    const BYTE* ndev, const void* tmb, DWORD tmbLen);
[[nodiscard]] int PrivBlocks_Load(HANDLE printer, DddHandle* description, LPCWSTR path, int kind, void** dfaxOut, BYTE* ndevOut,
                    void** tmbOut, DWORD* tmbSize);

// The chunked "FaxSendList" value: a DFAX001 block by itself (its older home).
[[nodiscard]] int FaxSendList_Save(HANDLE printer, const void* data, DWORD size);
[[nodiscard]] int FaxSendList_Load(HANDLE printer, void** data, DWORD* size);

// The description's default device settings for the printer, into 3884 bytes.
[[nodiscard]] int Ndev_LoadDefaults(HANDLE printer, BYTE* ndevOut);
