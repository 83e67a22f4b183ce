// Texts the server checks: account names, the scan account's comment, ANSI from Winsock.
#pragma once

#include "wtext.h"

namespace cbkutil {

// An account name as the address book program makes them: not empty, at most 20 characters,
// no leading or trailing blank, not dots alone, none of the characters accounts may not hold.
bool IsValidAccountName(const WString& name);
// Whether the comment is the scan account's, in any language this server ships (its string
// 11501).
bool IsScanAccountComment(const WString& comment);
WString AnsiToWide(const char* text);

}  // namespace cbkutil
