// The administrator's option presets: psextras.cfg beside the plug-in, a profile file whose
// section is named after the printer's driver (else "DEFAULT"); for each option a default, an
// enforced value and how it is shown. And the storage-device test the presets rely on.
#pragma once

#include <windows.h>

#include "ps_stringlist.h"
#include "wtext.h"

struct PresetEntry {
    char value[64];
    DWORD enforced;  // 1 when an "enforced" line set the value
    DWORD display;   // 0 not given, 1 shown, 2 hidden, 3 dimmed
};

inline constexpr DWORD kPresetShown = 1;
inline constexpr DWORD kPresetHidden = 2;
inline constexpr DWORD kPresetDimmed = 3;

class OptionConfigFile {
public:
    // The presets of the printer's driver from <module folder>\psextras.cfg.
    explicit OptionConfigFile(HANDLE printer);
    // The same from the given file (ANSI path).
    OptionConfigFile(HANDLE printer, const char* path);
    ~OptionConfigFile();
    OptionConfigFile(const OptionConfigFile&) = delete;
    OptionConfigFile& operator=(const OptionConfigFile&) = delete;

    // The entry of the key as the load rewrote it ("$JobType", "TZHardDisk", ...), or null.
    const PresetEntry* Find(const char* keyword) const;
    // The presets from a section's text as the profile gives it (NUL-separated lines, an empty
    // one at the end), in place of what the object held.
    void LoadSection(const char* text, DWORD bytes);

private:
    void load(const char* path);

    HANDLE printer_;
    StringList keys_;
    PresetEntry* entries_ = nullptr;
};

// The section name of a driver: spaces, slashes and hyphens become underscores; false when the
// name does not fit.
BOOL PresetSectionName(const char* driver, char* out, DWORD size);

// Whether the printer's storage device counts as installed: the model says so (question 450),
// or its storage option (question 400, else "TZHardDisk") is among the installed options with
// another option than "False". The printer type comes from the block when one is given.
BOOL IsOptionInstalled(HANDLE printer, const void* privateDevmode);
