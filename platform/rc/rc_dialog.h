// DIALOGEX resources: the DLGTEMPLATEEX header and its DLGITEMTEMPLATEEX items, laid out as
// the dialog manager reads them.
#pragma once

#include <cstdint>
#include <vector>

#include "rc_cursor.h"

namespace rc {

// Reads what follows "name DIALOGEX" up to its END and returns the template's bytes;
// `language` changes when the dialog has its own LANGUAGE statement.
std::vector<uint8_t> parseDialogEx(Cursor& in, const Token& keyword, uint16_t& language);

// The LANGUAGE statement's value: language, sublanguage.
uint16_t languageValue(Cursor& in, const Token& keyword);
// The statements a menu, accelerator table or toolbar may carry before its BEGIN: LANGUAGE
// (which changes `language`), CHARACTERISTICS and VERSION (read and left).
void optionalStatements(Cursor& in, uint16_t& language);

}  // namespace rc
