// The source's texts in the user's language: the sibling language library's LOCALE_TEXT resource
// for the user's language, copied into a temporary INI file, and looked up there before the
// source's own string table.
#pragma once

#include <windows.h>

namespace twainsource {

// Closes what an earlier call left open, loads the sibling library and writes the language file
// of the user's language. Always true: without a library, resource or file the texts come from
// the string table.
bool SelectLocale(HMODULE module);
// Frees the sibling library and closes (and so deletes) the language file.
void CloseLocale();
// The chosen table entry ("DE*", "PT*"...), or "EN*" by default.
const char* GetLanguageCode();
// The path of the language file, empty when there is none.
const char* GetLanguageFile();
// The text of string `id` in `buffer` (cut to `size`), each backslash-n pair turned into CR LF;
// returns its length.
int LoadLocalizedString(HMODULE module, UINT id, char* buffer, int size);

// The resource number of the language table for an abbreviated language name ("PTB" gives 128)
// and the language code it selects ("PT*"); 104 and "EN*" when no entry matches.
struct LanguageChoice {
    int resource;
    char code[4];
};
LanguageChoice ChooseLanguage(const char* abbreviatedName);

}  // namespace twainsource
