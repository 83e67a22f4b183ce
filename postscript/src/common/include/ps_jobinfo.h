// The job information block: what the rendering plug-in needs of a job and cannot learn itself
// (job id, user and host, document name, owner and account data, secure-print user and
// passcode, the mail address, the job-control owner and host-address items), in 19 typed items.
// The user-interface plug-in fills and serialises it into the private escape; the rendering
// plug-in reads the serialised form back into a block of its own. One layout for both ends.
#pragma once

#include <windows.h>

#include <wingdi.h>

#include "wtext.h"

class PrinterDataValue;

enum JobInfoType : DWORD {
    kJobInfoWord = 1,
    kJobInfoDword = 2,
    kJobInfoRecord = 3,
    kJobInfoText = 4,
};

enum JobInfoId : DWORD {
    kJobInfoJobId = 1,
    kJobInfoDocumentName = 2,  // UTF-16
    kJobInfoUserName = 3,      // UTF-16
    kJobInfoPrinterName = 4,
    kJobInfoMachineName = 5,  // UTF-16
    kJobInfoPortName = 6,
    kJobInfoPagesPerSheet = 7,
    kJobInfoOwnerName = 11,
    kJobInfoOwnerPassword = 12,
    kJobInfoOwnerItem = 13,
    kJobInfoHostAddressItem = 14,
    kJobInfoAccount = 15,
    kJobInfoSecureUserName = 16,
    kJobInfoSecurePin = 17,
    kJobInfoSettingsDocName = 18,
    kJobInfoMailAddress = 19,
};

inline constexpr DWORD kJobInfoItemCount = 19;
inline constexpr DWORD kJobInfoBlockBytes = 2840;
// The serialised form's tag: the bytes "IJzT" read as a little-endian number.
inline constexpr DWORD kJobInfoMagic = 0x547A4A49;
inline constexpr DWORD kJobInfoVersion = 1;
inline constexpr DWORD kJobInfoHeaderBytes = 16;
// The private escape that carries the block from psdialogs to psrender, and its data's tag: the
// bytes "VPZT" and "SPZT" read as little-endian numbers. The data is the tag, then the block.
inline constexpr DWORD kJobInfoEscape = 0x545A5056;
inline constexpr DWORD kJobInfoTag = 0x545A5053;

class JobInfoBlock {
public:
    // With no block: a new one, started ("UnknownUser", "UnknownHost", the default account
    // record; then the Windows user and computer names when `systemNames`). With one: a copy of
    // a block of this layout.
    explicit JobInfoBlock(const void* existing = nullptr, BOOL systemNames = TRUE);
    ~JobInfoBlock();
    JobInfoBlock(const JobInfoBlock&) = delete;
    JobInfoBlock& operator=(const JobInfoBlock&) = delete;

    const void* Block() const { return block_; }

    // UTF-16 items take the longest beginning that fits with its terminator; ANSI items the
    // converted text only when it fits (else the item stays as it was, still true).
    BOOL SetText(DWORD id, const WCHAR* text);
    BOOL SetAnsiText(DWORD id, const char* text);
    BOOL SetWord(DWORD id, WORD value);
    BOOL SetDword(DWORD id, DWORD value);
    BOOL SetRecord(DWORD id, const void* record, DWORD size);

    BOOL IsSet(DWORD id) const;
    WORD GetWord(DWORD id) const;
    DWORD GetDword(DWORD id) const;
    BOOL GetRecord(DWORD id, void* out, DWORD size) const;
    // A set text item as UTF-16 (ANSI items converted), refused when it has more than
    // (bytes - 2) / 4 characters; an unset item reads as the empty text.
    BOOL GetTextW(DWORD id, WCHAR* out, DWORD bytes) const;
    // The same as 8-bit text in the ANSI code page, refused when longer than bytes / 2 - 1.
    BOOL GetTextA(DWORD id, char* out, DWORD bytes) const;

    // Item 1 the job id; from the printer (level 5) the printer and port names; from the job
    // (level 2) the document, user and machine names. True when both queries answered.
    BOOL FillFromPrinterAndJob(HANDLE printer, DWORD jobId);
    BOOL FillFromPrinterValues(PrinterDataValue* values, DWORD source);
    // Items 13 and 14, the owner and host-address items of the job language.
    BOOL FillJobControlItems(PrinterDataValue* values, const DEVMODEW* devmode);

    DWORD GetSerialisedSize() const;
    // The serialised form into `out`: its size, or 0 (nothing written) when `size` is short.
    DWORD Serialise(void* out, DWORD size) const;
    // A serialised form read back: the tag and version must match, an entry goes into its item
    // when the item is of its type and the entry fits the item's capacity; nothing is read past
    // `size`. False (nothing changed) for a wrong tag, version or a header past `size`.
    BOOL LoadSerialised(const void* data, DWORD size);

    struct Item;

private:
    Item* item(DWORD id) const;
    BYTE* data(const Item* it) const;
    void start(BOOL systemNames);

    BYTE* block_ = nullptr;
};
