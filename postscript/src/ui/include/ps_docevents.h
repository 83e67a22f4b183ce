// The document events of the printer's device contexts: a state per printer handle from the
// DC's creation to its deletion, the checks at the start of a job (stored jobs, the account
// tool) and the job information handed to psrender once the job exists and after each reset.
#pragma once

#include <windows.h>

#include "ps_model.h"

// The events the handler asks for at QUERYFILTER, in the order it writes them.
inline constexpr DWORD kDocEventsWanted = 7;

// 1 (success), -1 (failure: a refused job makes StartDoc fail) or 0 (an event not handled).
int HandleDocumentEvent(HANDLE printer, HDC hdc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out);

// What the account tool answered: user id and account id (at most 32 characters) and the
// password (at most 16), each empty when missing or longer.
struct AccountToolAnswer {
    WCHAR userId[33];
    WCHAR password[17];
    WCHAR accountId[33];
};

// The tool's answer text: NUL-separated "key=value" texts, the list ended by an empty text or
// by `chars` (a text without its terminator within `chars` is not taken). Nothing is read past
// `chars`; keys other than "UserID", "AccountID" and "Password"
// are skipped, a value too long for its field is dropped. True when any key was taken.
BOOL ParseAccountToolAnswer(const char* text, DWORD chars, AccountToolAnswer* out);

// A field's rules for the tool: a double-NUL-terminated list of ASCII texts from its limits;
// false when the row's flags name no character range the tool knows (or `out` is too small).
BOOL BuildAccountFieldRules(const FieldLimitRow& row, char* out, DWORD bytes);
