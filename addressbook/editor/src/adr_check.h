// The editors' input checks: the device's character classes, the field rules that apply them,
// and the standard messages, each text a string resource of the program.
#pragma once

#include "adr_member.h"

// Character classes of AdrCheckAllowedChars.
enum : int {
    ADR_CHARS_PRINTABLE = 0,         // 32..126
    ADR_CHARS_PRINTABLE_LF = 1,      // 32..126 and line feed
    ADR_CHARS_LETTERS = 2,           // A..Z a..z
    ADR_CHARS_DIGITS = 3,            // 0..9
    ADR_CHARS_ALPHANUMERIC = 4,      // A..Z a..z 0..9
};

// 1 when every code unit of the text is of the class or one of the extras (an empty text is).
BOOL CheckAllowedChars(LPCWSTR text, LPCWSTR extra, int charClass);
// "The value of ID is illegal." and the range 1..maximum, in an OK box.
void ShowIdRangeMessage(int maximum);
// "Invalid characters in <field>." and the hint, in an OK box.
void ShowInvalidCharsMessage(UINT fieldNameId, UINT hintId);
// "Fill in", a blank line, then each empty field's name on a line of its own, in an OK box.
void ShowFillInMessage(const UINT* fieldNameIds, int count);
// The texts of those boxes.
CString AdrIdRangeText(int maximum);
CString AdrInvalidCharsText(UINT fieldNameId, UINT hintId);
CString AdrFillInText(const UINT* fieldNameIds, int count);

// Whether a typed id lies in 1..maximum (a text that is not a number counts as 0).
BOOL AdrIdTextInRange(LPCWSTR text, int maximum);

// One field's character rule.
struct AdrFieldRule {
    WORD category;  // the object's category, ADR_SUBCOMM for the e-mail texts, 0 for the wizard
    LPCWSTR field;
    int charClass;
    LPCWSTR extra;
    UINT nameId;
    UINT hintId;
};
// The rules in the order the editors check them.
extern const AdrFieldRule kAdrFieldRules[];
extern const int kAdrFieldRuleCount;
// The rule of a field, null when it has none.
const AdrFieldRule* AdrFindFieldRule(WORD category, LPCWSTR field);
// Checks a text by its rule; on failure shows the message and answers FALSE.
BOOL AdrCheckField(const AdrFieldRule& rule, LPCWSTR text);

// The server port rule for the type; 0 when it holds, else the message id that says why.
UINT AdrCheckServerPort(short serverType, int port);
