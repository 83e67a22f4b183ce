// scandock's texts in the user's language: a language file in the LOCALE folder beside the
// program (a cabinet holding one INI file, or the INI file itself), looked up before the
// program's own string table.
#pragma once

#include <windows.h>

#include <string>

namespace scandock {

class LocaleStrings {
public:
    // Picks and prepares the language file for the module's folder; true when one is in use.
    static bool Init(HINSTANCE instance);
    // Deletes the file extracted from a cabinet, if any, and forgets the language file.
    static void DeleteExtractedFile();
    // The user's language abbreviation, "enu" after the fall-back to English, or "jpn" when no
    // language file is in use.
    static std::string LanguageCode();
    // The INI file in use, empty when there is none.
    static std::string IniPath();
    // The language file's path for a code, and its file name part; empty when the module's
    // path cannot be had.
    static std::string BuildLocalePath(HINSTANCE instance, const char* code, std::string* fileName = nullptr);
};

// The text of string `id` in `buffer` (cut to `size`, terminated); returns its length.
int LoadLocalString(HINSTANCE instance, UINT id, char* buffer, int size);
// The same with a buffer of 260 characters: longer texts are cut to 259.
std::string LoadLocalString(HINSTANCE instance, UINT id);

// Resolves a language text's escapes in place: backslash-n is CR LF, backslash and any other
// character that character, a trailing backslash is dropped. Returns the new length.
int ResolveEscapes(char* text, int length);

}  // namespace scandock
