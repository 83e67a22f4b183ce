// The checks and texts of the fax recipients a page adds.
#include "fax_recipients.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "ddd_access.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "drvmem.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_input.h"
#include "ui_session.h"

namespace {

// The description's limit of recipients: entry 25, a 16-bit number.
constexpr WORD kEntryFaxLimit = 25, kFaxLimitWidth = 2;
constexpr DWORD kCapDialledLimit = 41;
// The dialogs keep the list within 30 whatever the description allows.
constexpr INT32 kListCeiling = 30;
constexpr INT32 kDialledMost = 12;
constexpr UINT kMsgEntryInvalid = 5042, kMsgEntryInvalidCap = 5101, kMsgEntryAbove = 5035, kMsgEntryAboveCap = 5100;
constexpr size_t kLineBytes = 40, kLinesMost = 2;

bool capability(HWND dialog, DWORD code) {
    const SheetState* state = Dlg_GetSheetState(dialog);
    return state && SheetState_TestCapability(state, code) == 1;
}

// The limit of twelve directly dialled recipients applies unless setting 376 is 1 and 379 is 0.
bool dialledLimitApplies(DrvDevmode* devmode, PrinterDataBlock* settings, bool* applies) {
    UINT64 only = 0, off = 0;
    if (!FaxSetting_ReadNumber(devmode, settings, kFidFaxDirectOnly, &only) ||
        !FaxSetting_ReadNumber(devmode, settings, kFidFaxDirectLimitOff, &off))
        return false;
    *applies = !(WORD(only) == 1 && WORD(off) == 0);
    return true;
}

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ansiOf(const WString& text, bool* exact) {
    *exact = false;
    if (text.empty()) {
        *exact = true;
        return {};
    }
    if (Str_AnsiLength(text.c_str()) == 0) return {};
    char* ansi = nullptr;
    int length = 0;
    if (!Text_ToAnsiAcp(text.c_str(), &ansi, &length)) return {};
    std::string out(ansi, size_t(length));
    Mem_Free(ansi);
    *exact = true;
    return out;
}

WString wideOf(const std::string& ansi) {
    if (ansi.empty()) return {};
    WCHAR* wide = nullptr;
    int count = 0;
    if (!Text_FromAnsiAcp(ansi.c_str(), &wide, &count)) return {};
    WString out(wide);
    Mem_Free(wide);
    return out;
}

bool lead(char c) { return IsDBCSLeadByte(BYTE(c)) != FALSE; }

}  // namespace

int FaxDialPrefix_Read(HWND dialog, FaxDialSettings* prefix) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!prefix || !Dlg_GetDevmodePair(dialog, &devmode, &settings)) return 0;
    *prefix = FaxDialSettings{};
    UINT64 mode = 0, a = 0, b = 0, none = 0;
    if (!FaxSetting_ReadNumber(devmode, settings, kFidFaxDialOption, &mode) ||
        !FaxSetting_ReadText(devmode, settings, kFidFaxPrefixA, prefix->prefixA, DWORD(std::size(prefix->prefixA))) ||
        !FaxSetting_ReadNumber(devmode, settings, kFidFaxPrefixAFlag, &a) ||
        !FaxSetting_ReadText(devmode, settings, kFidFaxPrefixB, prefix->prefixB, DWORD(std::size(prefix->prefixB))) ||
        !FaxSetting_ReadNumber(devmode, settings, kFidFaxPrefixBFlag, &b) ||
        !FaxSetting_ReadNumber(devmode, settings, kFidFaxNoPrefixFlag, &none))
        return 0;
    prefix->setting4111 = WORD(mode);
    prefix->flagA = WORD(a);
    prefix->flagB = WORD(b);
    prefix->flagC = WORD(none);
    return 1;
}

int FaxRecipient_Validate(HWND dialog, const UiList* recipients, const FaxRecipient* recipient, int* code) {
    if (!code) return 0;
    *code = kFaxRecipientOk;
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    const SheetState* state = Dlg_GetSheetState(dialog);
    FaxDialSettings prefix{};
    if (!recipients || !recipient || !state || !state->description || !Dlg_GetDevmodePair(dialog, &devmode, &settings) ||
        !FaxDialPrefix_Read(dialog, &prefix))
        return 0;
    DWORD length = 0;
    if (!Zjcl_BuildFaxLines(0, recipient, &prefix, 0, 0, 0, nullptr, &length)) {
        if (length == kFaxLengthTooLong) *code = kFaxLineTooLong;
        return 0;
    }
    auto* list = const_cast<UiList*>(recipients);
    const INT32 count = UiList_Count(list);
    const INT32 limit =
        std::min<INT32>(INT32(Ddd_GetNumber(state->description->main, kEntryFaxLimit, kFaxLimitWidth, 0)), kListCeiling);
    if (count > 0 && count >= limit) {
        *code = kFaxListFull;
        return 0;
    }
    for (INT32 k = 0; k < count; ++k) {
        if (FaxRecipient_IsSame(static_cast<const FaxRecipient*>(UiList_At(list, k)), recipient)) {
            *code = kFaxDuplicate;
            return 0;
        }
    }
    bool applies = false;
    if (recipient->form != 1 && capability(dialog, CapBit(kCapDialledLimit))) {
        if (!dialledLimitApplies(devmode, settings, &applies)) return 0;
        INT32 dialled = 0;
        for (INT32 k = 0; applies && k < count; ++k)
            if (static_cast<const FaxRecipient*>(UiList_At(list, k))->form == 0) ++dialled;
        if (applies && dialled >= kDialledMost) {
            *code = kFaxTooManyDialled;
            return 0;
        }
    }
    return 1;
}

UINT SpeedDial_Check(HWND dialog, LPCSTR number, UINT* message) {
    UINT refused = 0;
    const bool cap = capability(dialog, CapBit(kCapDialledLimit));
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    UINT64 highestValue = 0;
    const std::string text = number ? number : "";
    if (!Dlg_GetDevmodePair(dialog, &devmode, &settings) ||
        !FaxSetting_ReadNumber(devmode, settings, kFidFaxHighestEntry, &highestValue)) {
        refused = cap ? kMsgEntryInvalidCap : kMsgEntryInvalid;
    } else if (allDigits(text)) {
        const WORD highest = WORD(highestValue);
        // Leading zeros do not make a number longer than the device's.
        unsigned long value = 0;
        for (char c : text) value = std::min<unsigned long>(value * 10 + unsigned(c - '0'), 0x10000UL);
        if (value == 0) refused = cap ? kMsgEntryInvalidCap : kMsgEntryInvalid;
        else if (value > highest) refused = cap ? kMsgEntryAboveCap : kMsgEntryAbove;
    } else if (text != "***") {
        // A group of ten entries: its first two digits, the rest wild.
        const std::string head = text.substr(0, 2);
        if (head.size() < 2 || !allDigits(head)) refused = kMsgEntryInvalid;
        else if (unsigned(std::stoi(head)) * 10 > WORD(highestValue)) refused = kMsgEntryAbove;
    }
    if (message) *message = refused;
    return refused;
}

UINT SpeedDial_CheckTyped(HWND dialog, LPCWSTR typed) {
    const WString text = typed ? typed : WTEXT("");
    const UINT invalid = capability(dialog, CapBit(kCapDialledLimit)) ? kMsgEntryInvalidCap : kMsgEntryInvalid;
    if (text.size() < 3) return invalid;
    bool exact = false;
    const std::string ansi = ansiOf(text, &exact);
    if (!exact) return invalid;
    UINT message = 0;
    return SpeedDial_Check(dialog, ansi.c_str(), &message);
}

WString Text_FitColumn(LPCWSTR text, int width, bool pad) {
    if (!text || width < 0) return {};
    char* converted = nullptr;
    int length = 0;
    if (!*text) return pad ? WString(size_t(width), WCHAR(' ')) : WString();
    if (!Text_ToAnsiAcp(text, &converted, &length)) return {};
    std::string ansi(converted, size_t(length));
    Mem_Free(converted);
    ansi = ansi.substr(0, ansi.find('\r'));
    const size_t room = size_t(width);
    if (ansi.size() > room) {
        // Whole characters up to three bytes short of the width, then the periods; a
        // double-byte character that would cross that point is kept whole before two.
        const size_t keep = room >= 3 ? room - 3 : 0;
        size_t at = 0;
        while (at < ansi.size()) {
            const size_t step = lead(ansi[at]) && at + 1 < ansi.size() ? 2 : 1;
            if (at + step > keep) break;
            at += step;
        }
        std::string cut = ansi.substr(0, at);
        if (at < keep && at + 2 == keep + 1 && room >= 3) cut = ansi.substr(0, at + 2) + "..";
        else cut += std::string(room - at, '.');
        ansi = cut.substr(0, room);
    } else if (pad) {
        ansi.append(room - ansi.size(), ' ');
    }
    return wideOf(ansi);
}

bool SecondText_Break(const WString& text, WString* lines, DWORD* caret) {
    bool exact = false;
    const std::string ansi = ansiOf(text, &exact);
    if (!exact) return false;
    // Walk the characters in both forms at once, so that the caret (in code units) follows.
    std::string out;
    WString wide;
    size_t lineBytes = 0, lineCount = 1, units = 0, at = 0;
    const DWORD oldCaret = caret ? *caret : 0;
    DWORD moved = 0;
    while (at < ansi.size()) {
        if (ansi[at] == '\r' && at + 1 < ansi.size() && ansi[at + 1] == '\n') {
            out += "\r\n";
            at += 2;
            units += 2;
            lineBytes = 0;
            ++lineCount;
            continue;
        }
        const size_t step = lead(ansi[at]) && at + 1 < ansi.size() ? 2 : 1;
        if (lineBytes + step > kLineBytes) {
            out += "\r\n";
            lineBytes = 0;
            ++lineCount;
            if (units < oldCaret) moved += 2;
        }
        out.append(ansi, at, step);
        lineBytes += step;
        at += step;
        ++units;  // every ANSI character of the ACP is one UTF-16 code unit
    }
    if (lineCount > kLinesMost) return false;
    if (lines) *lines = wideOf(out);
    if (caret) *caret = oldCaret + moved;
    return true;
}
