// How the constraint engine speaks to the user: settings and their values as display texts,
// the lines of a message gathered from a ConflictText or an ID list, the string that frames
// each message, and the message boxes themselves. Texts are new global memory blocks the
// caller frees (Mem_Free); the string numbers are fixed, their wording is the resource module's.
#pragma once

#include <windows.h>

#include "constraint_rules.h"

// The string numbers of the messages.
inline constexpr UINT kMsgCaption = 265;
inline constexpr UINT kMsgRange = 700;
inline constexpr UINT kMsgConflict = 701;
inline constexpr UINT kMsgConflictNoValue = 724;
inline constexpr UINT kMsgConfirm = 705;
inline constexpr UINT kMsgConfirmNoValue = 725;
inline constexpr UINT kMsgConfirmJournal = 2000;
inline constexpr UINT kMsgSettingLine = 706;
inline constexpr UINT kMsgCurrentValue = 707;
inline constexpr UINT kMsgKindTenEleven = 708;
inline constexpr UINT kMsgKindTwelveThirteen = 4733;
inline constexpr UINT kMsgRequirement = 709;
inline constexpr UINT kMsgWarning = 710;
inline constexpr UINT kMsgNotifyRule = 711;
inline constexpr UINT kMsgChanged = 712;
inline constexpr UINT kMsgLayoutNotice3 = 713;
inline constexpr UINT kMsgLayoutNotice2 = 714;
inline constexpr UINT kMsgLayout1 = 715;
inline constexpr UINT kMsgLayout0 = 716;
inline constexpr UINT kMsgUserSizeMm = 703;
inline constexpr UINT kMsgUserSizeInch = 9247;
inline constexpr UINT kMsgSizeRange = 704;
inline constexpr UINT kMsgDuplexName = 2001;
inline constexpr UINT kMsgDuplexOn = 2002;
inline constexpr UINT kMsgDuplexOther = 2003;
inline constexpr UINT kMsgPunchName = 2004;
inline constexpr UINT kMsgStampName = 302;
inline constexpr UINT kMsgSuffix = 305;
inline constexpr UINT kMsgEmptyUserText = 306;

// The display buffer of Setting_FormatDisplay, in characters.
inline constexpr int kDisplayUnits = 128;
// Text_NoticeFromList with this id hands out the lines themselves.
inline constexpr int kNoticeLinesOnly = -3;
// The room of a lines-only notice's text, in WCHARs with its terminator: longer lines are cut.
inline constexpr size_t kNoticeLinesUnits = 1024;

// --- numbers ---
// A typed value divided by `divisor` (1, 10, 100 ...) into `out`: the fraction with as many
// digits as the divisor has zeros. 1, or 0 for a type that is no number or a text that does
// not fit. Type 6 copies the text.
[[nodiscard]] int Text_FormatNumber(WCHAR* out, int capacity, WORD type, const void* value, LONG divisor,
                                    int wholeNumbers);
// The same, the remainder written without leading zeros (used with divisor 10).
[[nodiscard]] int Text_FormatValue(WCHAR* out, int capacity, WORD type, const void* value, LONG divisor,
                                   int wholeNumbers);

// String `id` of `module` (the resource module when null) filled positionally into a new text
// of `maximum` characters (1024 when 0 or less). 1; 0 when the string is missing or the
// result is not shorter than maximum - 1 characters.
[[nodiscard]] int Text_LoadFormat(HMODULE module, WCHAR** text, int maximum, UINT id, ...);

// --- settings as text ---
// `units`: [0] sizes in inches, [1] inch sizes with one decimal.
[[nodiscard]] int Setting_FormatDisplay(int withRange, HMODULE module, const SettingContext* ctx, WCHAR* out,
                                        WORD id, const void* value, const DWORD* units);
[[nodiscard]] int Setting_FormatSize(HMODULE module, const SettingContext* ctx, WORD code, WCHAR* out,
                                     const DWORD* units);
[[nodiscard]] int Setting_FormatRange(HMODULE module, DddHandle* description, WORD kind, WORD id, WCHAR* out,
                                      const DWORD* units);
[[nodiscard]] int Setting_FormatChange(WCHAR** text, HMODULE module, const SettingContext* ctx, WORD id,
                                       const DWORD* units);
// String 706 with the setting's name and value; a name beginning with "!" gives an empty line.
[[nodiscard]] int Text_SettingLine(int withRange, HMODULE module, const SettingContext* ctx, WCHAR** text, WORD id,
                                   const void* value, const DWORD* units);
// True for the names of settings that are never listed in a message.
[[nodiscard]] bool Text_IsHiddenName(const WCHAR* name);
// True when the setting is left out of that kind of line (0 rule actions, 1 changed settings,
// 2 rule conditions).
[[nodiscard]] bool Text_IsSkipped(int lineKind, WORD id, const PrinterDataBlock* printerData);

// Appends `value` and a new terminator when it is not yet listed and fewer than capacity - 1
// entries are used.
void Text_AppendId(WORD value, WORD* list, int capacity);

// --- messages (each a new text, or null with 0) ---
[[nodiscard]] int Text_RangeMessage(WCHAR** text, HMODULE module, const SettingContext* ctx, LONG divisor,
                                    int wholeNumbers, WORD id, const WCHAR* name, WORD type, const void* minimum,
                                    const void* maximum);
[[nodiscard]] int Text_ConflictMessage(WCHAR** text, int confirm, HMODULE module, const SettingContext* ctx,
                                       const SettingChange* change, const WCHAR* oldText, const WCHAR* newText,
                                       const WCHAR* name, const WCHAR* value, const ConflictText* record,
                                       const DWORD* units);
[[nodiscard]] int Text_ConflictKindMessage(WCHAR** text, HMODULE module, const SettingContext* ctx,
                                           const SettingChange* change, const ConflictText* record,
                                           const DWORD* units);
[[nodiscard]] int Text_RequirementMessage(WCHAR** text, HMODULE module, const SettingContext* ctx,
                                          const SettingChange* change, const ConflictText* record,
                                          const DWORD* units);
[[nodiscard]] int Text_WarningMessage(WCHAR** text, HMODULE module, const SettingContext* ctx,
                                      const SettingChange* change, const ConflictText* record, const DWORD* units);
[[nodiscard]] int Text_NotifyRuleNotice(WCHAR** text, HMODULE module, const SettingContext* ctx,
                                      const ConflictText* record, const DWORD* units);
// 1 with a text, or with none when every setting is left out; 0 when it cannot be made.
[[nodiscard]] int Text_ChangedNotice(WCHAR** text, HMODULE module, const SettingContext* ctx, const WORD* ids,
                                     const DWORD* units);
// 1 with a text, or with none when nothing is listed; 0 when the text cannot be made.
[[nodiscard]] int Text_NoticeFromList(WCHAR** text, HMODULE module, const SettingContext* ctx, const WORD* ids,
                                      int stringId, const DWORD* units);
[[nodiscard]] int Text_LayoutMessage(WCHAR** text, WORD messageKind, HMODULE module, const SettingContext* ctx,
                                     const SettingChange* change, const WCHAR* name, const WCHAR* value,
                                     const WORD* ids, const DWORD* units);

// --- who shows the boxes ---
// The user interface the boxes go through; the common library knows no sheet, so drvui gives it
// its own. unitsOf: the unit preferences of the sheet `window` belongs to ([0] sizes in inches,
// [1] inch sizes with one decimal), false for a window of no sheet. show: the box over `window`
// with `text`, the resource module's string kMsgCaption as its caption and `style`: its answer,
// or -1 when none was shown.
struct ConflictPresenter {
    bool (*unitsOf)(HWND window, DWORD units[2]);
    int (*show)(HWND window, LPCWSTR text, UINT style);
};
// Process-wide; null takes it away again. Without one no window has a sheet and no box shows:
// each message answers 1.
void ConflictMessages_SetPresenter(const ConflictPresenter* presenter);
const ConflictPresenter* ConflictMessages_GetPresenter();

// --- message boxes: 0 shown and accepted; 1 no sheet state, no text or not accepted ---
int Constraint_ShowWarning(HWND window, const SettingContext* ctx, LONG divisor, int wholeNumbers, WORD id,
                           const WCHAR* label, WORD type, const void* minimum, const void* maximum,
                           const DWORD* units);
int Msg_Conflict(HWND window, const SettingContext* ctx, const SettingChange* change, const WCHAR* oldText,
                 const ConflictText* record);
int Msg_ConflictConfirm(HWND window, const SettingContext* ctx, const SettingChange* change, const WCHAR* oldText,
                        const WCHAR* newText, const ConflictText* record);
int Msg_Refused(HWND window, const SettingContext* ctx, const SettingChange* change,
                          const ConflictText* record);
int Msg_Requirement(HWND window, const SettingContext* ctx, const SettingChange* change, const ConflictText* record);
int Msg_Warning(HWND window, const SettingContext* ctx, const SettingChange* change, const ConflictText* record);
// 0 OK or nothing to show, 8 otherwise, 1 no text.
int Msg_ChangedNotice(HWND window, const SettingContext* ctx, const WORD* ids);
int Msg_Layout(HWND window, WORD messageKind, const SettingContext* ctx, const SettingChange* change,
               const WORD* ids);
int Msg_NotifyRule(HWND window, const SettingContext* ctx, const ConflictText* record);
