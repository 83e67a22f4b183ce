// What one job-control header or trailer is written from: the job's device modes, the printer's
// values, the job information block, the job-control flavour, the field limits (built-in rows
// merged with the model's) and the settings reader. And the text check the limits drive.
#pragma once

#include <windows.h>

#include <wingdi.h>

#include "ps_model.h"

class PrinterDataValue;
class JobInfoBlock;
class OptionConfigFile;
class DmValue;
struct OemPrivateDevmode;

// Flavours by "OEMSupportJCL": 1 bare items, 2 PJL, 3 PJL with job attributes; else 0 (none).
enum JclMode : DWORD { kJclNone = 0, kJclBare = 1, kJclPjl = 2, kJclPjlAttributes = 3 };

// Limit rows of the job-control fields.
enum JclFieldId : SHORT { kJclFieldHost = 1, kJclFieldOwner = 2, kJclFieldDocument = 7, kJclFieldJobName = 8 };
inline constexpr DWORD kJclLimitRows = 4;

// Check flags above the character classes of the low 16 bits.
inline constexpr DWORD kJclCheckMaximumOnly = 0x10000;
inline constexpr DWORD kJclCutToMaximum = 0x20000;
inline constexpr DWORD kJclRefuseControls = 0x40000;
inline constexpr DWORD kJclRefuseEmpty = 0x80000;

// Reasons of the check.
enum JclCheck : int { kJclValid = 0, kJclBadCharacter = 1, kJclTooShort = 2, kJclTooLong = 3, kJclEmpty = 4 };

// Checks (and with kJclCutToMaximum first cuts, in place) 8-bit text: 0 valid, else the reason.
// Character classes are ownerstamp's, 0 meaning its default mask; lengths in bytes; a minimum or
// maximum of 0 means none.
int ValidateJobControlText(char* text, DWORD flags, WORD minimum, WORD maximum);
// The same for UTF-16 text, converted first to the ANSI code page (code page 932 with flag bits
// 0x4 or 0x8); the converted text comes back in `out` (`outBytes` bytes). A conversion that
// fails is reason 1.
int ValidateJobControlTextW(const WCHAR* text, DWORD flags, WORD minimum, WORD maximum, char* out, DWORD outBytes);

class JclContext {
public:
    JclContext(const DEVMODEW* publicDevmode, PrinterDataValue* values, JobInfoBlock* info);
    ~JclContext();
    JclContext(const JclContext&) = delete;
    JclContext& operator=(const JclContext&) = delete;

    // Both device modes are there: the writer writes nothing without them.
    BOOL IsComplete() const { return publicDevmode_ && privateDevmode_; }
    const DEVMODEW* PublicDevmode() const { return publicDevmode_; }
    OemPrivateDevmode* PrivateDevmode() const { return privateDevmode_; }
    PrinterDataValue* Values() const { return values_; }
    JobInfoBlock* Info() const { return info_; }
    DWORD Mode() const { return mode_; }
    // The row of the id (every id the writer asks is there); null for an unknown one.
    const FieldLimitRow* Limit(SHORT id) const;
    // A setting by keyword and type (kDm* of ps_devmode.h); false when it cannot be read.
    BOOL GetSetting(const char* keyword, DWORD type, void* out, DWORD size) const;

private:
    const DEVMODEW* publicDevmode_;
    OemPrivateDevmode* privateDevmode_ = nullptr;
    PrinterDataValue* values_;
    JobInfoBlock* info_;
    DWORD mode_ = kJclNone;
    FieldLimitRow limits_[kJclLimitRows + 1] = {};
    OptionConfigFile* presets_ = nullptr;
    DmValue* settings_ = nullptr;
};
