// The language texts of number formatting.
#include "NumberTexts.h"

namespace NumberTexts {

// Until a language library is chosen, texts come from the running program's own string table,
// where the installer programs carry none: every lookup is then empty and the built-in texts
// apply.
CXString LanguageText(UINT id) {
    CXString text;
    text.LoadStringW(GetModuleHandleW(nullptr), id);
    return text;
}

}  // namespace NumberTexts
