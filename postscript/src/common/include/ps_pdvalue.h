// The per-printer values of the PostScript plug-ins: the printer's data, its "…Default"
// companions, the current user's entry of the printer in the registry and a built-in table of
// defaults, read and written through one accessor by data source, with the job account record,
// the printer id, the last classified port and the coding of stored passcodes.
#pragma once

#include <windows.h>

#include "wtext.h"
#include <winspool.h>

// Data sources of every read and write.
enum PdSource : DWORD {
    kPdDefault = 0,         // the built-in table; never written
    kPdPrinter = 1,         // the printer's data
    kPdUser = 2,            // the current user's entry, else as kPdPrinterDefault
    kPdPrinterDefault = 3,  // the printer's "<name>Default" value
    kPdReserved = 4,
};

// Capability bits ("OEMSupportCapability") the plug-ins test.
inline constexpr DWORD kCapDocumentMonitor = 0x2;
inline constexpr DWORD kCapConfigurationPage = 0x4;
inline constexpr DWORD kCapServerJobControl = 0x200;
inline constexpr DWORD kCapPortProtocol = 0x1000;
inline constexpr DWORD kCapCodedPasscodes = 0x10000;
inline constexpr DWORD kCapJobAccounting = 0x20000;
inline constexpr DWORD kCapAccountTool = 0x100000;
inline constexpr DWORD kCapFinishingPages = 0x200000;
inline constexpr DWORD kCapStatusMonitor = 0x1000000;

// "OEMEnableFunction" slot 1 switches.
inline constexpr DWORD kEnableMailConfirmation = 0x1;
inline constexpr DWORD kEnableAccountTool = 0x2;
inline constexpr DWORD kEnableStatusLink = 0x4;

inline constexpr DWORD kProtocolNetwork = 16;

// The job account record ("OEMJobAccountInfo"), texts with their terminators.
struct JobAccountInfo {
    DWORD flags;
    WCHAR userId[33];
    WCHAR accountId[33];
    WCHAR password[17];
    WCHAR chargeUserId[33];
    WCHAR chargePassword[17];
    WCHAR popupUserId[33];
    WCHAR popupAccountId[33];
    WCHAR popupPassword[17];
    WCHAR popupChargeUserId[33];
    WCHAR popupChargePassword[17];
};
inline constexpr DWORD kJobAccountDefaultFlags = 0x1C;
inline constexpr DWORD kJobAccountReadBytes = 2048;

class PrinterDataValue {
public:
    explicit PrinterDataValue(HANDLE printer) : printer_(printer) {}
    virtual ~PrinterDataValue() = default;
    PrinterDataValue(const PrinterDataValue&) = delete;
    PrinterDataValue& operator=(const PrinterDataValue&) = delete;

    // The value's bytes into the buffer by source (falling back as the source says); false for
    // a refused source, a buffer too small (logged, no fall-back) or no value anywhere. *type
    // and *got, when given, say what was read (REG_* and bytes).
    virtual BOOL Read(const WCHAR* name, void* buffer, DWORD size, DWORD source, DWORD* type = nullptr,
                      DWORD* got = nullptr);
    virtual BOOL HasCapability(DWORD mask);
    virtual BOOL IsFunctionEnabled(DWORD mask, DWORD slot, DWORD source);

    BOOL Write(const WCHAR* name, DWORD type, const void* data, DWORD size, DWORD source);

    // Texts (REG_SZ) and 32-bit values (REG_DWORD): a stored value of another type or size reads
    // as the default.
    BOOL GetText(const WCHAR* name, WCHAR* out, DWORD bytes, DWORD source);
    BOOL SetText(const WCHAR* name, const WCHAR* text, DWORD source);
    BOOL GetDword(const WCHAR* name, DWORD* out, DWORD source);
    BOOL SetDword(const WCHAR* name, DWORD value, DWORD source);
    // Passcodes ("OEMSecurePrintPIN", "OEMJobOwnerPassword"): coded in the store when the model
    // has kCapCodedPasscodes.
    BOOL GetSecret(const WCHAR* name, WCHAR* out, DWORD bytes, DWORD source);
    BOOL SetSecret(const WCHAR* name, const WCHAR* text, DWORD source);

    // How the job owner is given: 2 when nothing can be read, the default table's 7 when the
    // printer has no value.
    DWORD GetSpecifyJobOwner(DWORD source);
    BOOL SetSpecifyJobOwner(WORD kind, DWORD source);
    BOOL GetJobAccountStatus(DWORD source);

    BOOL SetCapabilityBits(DWORD bits);
    BOOL SetFunctionEnabled(DWORD mask, DWORD slot, BOOL on, DWORD source);
    // Kinds: 0 "OEMSupportJCL", 1 "OEMSupportArchivon", 2 "OEMSupportSecurePrint".
    DWORD GetSupportType(DWORD kind);
    BOOL CanReadSupportType(DWORD kind);
    BOOL SetSupportType(DWORD kind, DWORD value);
    // "OEMNetAddress", straight in the printer's data: on success *size is the text's byte
    // length without its terminator, else the size needed.
    BOOL GetNetAddress(WCHAR* out, DWORD* size);
    BOOL SetNetAddress(const WCHAR* text);
    // Kind 0: bit 0x1; kind 1: bit 0x80000000, which also counts for every kind.
    BOOL IsPSFeaturesDisabled(DWORD kind);
    BOOL SetPSFeaturesDisabled(DWORD kind, BOOL on);

    BOOL ReadJobAccountInfo(JobAccountInfo* record, DWORD source);
    BOOL WriteJobAccountInfo(const JobAccountInfo* record, DWORD source);

    HANDLE Printer() const { return printer_; }

private:
    BOOL readUser(const WCHAR* name, void* buffer, DWORD size, DWORD* type, DWORD* got, BOOL* missing);
    BOOL writeUser(const WCHAR* name, DWORD type, const void* data, DWORD size);

    HANDLE printer_;
};

// The stored form of a text: scrambled ANSI bytes in Base64, back as UTF-16 (the empty text
// stays empty). False when a length limit is passed; the caller then keeps or shows nothing.
BOOL EncodeStoredText(const WCHAR* text, WCHAR* out, DWORD outChars);
BOOL DecodeStoredText(const WCHAR* coded, WCHAR* out, DWORD outChars);

// The record from the stored REG_MULTI_SZ of `bytes` bytes (defaults first; strings with a known
// key and an equals sign set their field, cut to its capacity; coded passcodes decoded), without
// reading past `bytes`.
void ParseJobAccountInfo(const BYTE* data, DWORD bytes, JobAccountInfo* record, BOOL codedSecrets);
void DefaultJobAccountInfo(JobAccountInfo* record);

// The printer's "OEMPrinterID", made (a new UUID, or `uuid` when it is given and not zero) when
// it has none; *uuid gets the id. False when it cannot be read or stored.
BOOL EnsurePrinterId(HANDLE printer, GUID* uuid);
// True when the port differs from "OEMLastCheckedPort" (compared without regard to case, with
// a colon at the end), which it then becomes.
BOOL RecordCheckedPort(HANDLE printer, const WCHAR* port);
BOOL IsNetworkPort(const WCHAR* port);
// "Protocol" of a newly classified port: 16 for a network port, else 0; true when written.
BOOL UpdatePortProtocol(HANDLE printer, const WCHAR* port);
BOOL IsRawOnlyPrinter(HANDLE printer);
PRINTER_INFO_2W* GetPrinterInfo2(HANDLE printer);
void FreePrinterInfo2(PRINTER_INFO_2W* info);
// With a printer: its per-user entry removed. Without: every per-user entry of a local printer
// that no local queue names any more removed, connections' entries kept.
BOOL DeleteUserEntry(HANDLE printer);
// HKEY_CURRENT_USER's key of the printers' per-user entries: <string 1>PrinterDriverData.
BOOL UserEntriesKey(WCHAR* out, DWORD chars);
