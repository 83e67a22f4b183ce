// What the locale sources share: the locales known and their number facts.
#pragma once

#include <string>

#include "win/locale.h"

namespace plat::locale {

// The locale an LCID names (the user's for LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT and 0);
// 0 for one outside the table.
LCID knownLcid(LCID lcid);
// Its language's English name ("German") and abbreviation ("DEU"); null when unknown.
const char* languageName(LCID lcid);
const char* abbreviatedLanguage(LCID lcid);

// The text of a number fact of a known locale (LOCALE_SDECIMAL, LOCALE_STHOUSAND,
// LOCALE_SGROUPING); false for any other fact.
bool numberFact(LCID lcid, LCTYPE type, std::u16string& out);

}  // namespace plat::locale
