// The address books behind the fax pages: bookport found through the driver's registry key,
// loaded and bound by name for one operation at a time, the device and PC-fax books copied into
// the dialog's own memory, their records turned into recipients, recipients appended to the
// PC-fax book file, and the history of the PC-fax book files used.
#pragma once

#include <windows.h>

#include <cstddef>

#include "abif_records.h"
#include "ctl_items.h"
#include "ctl_walk.h"
#include "fax_info.h"
#include "ui_list.h"
#include "wtext.h"

// The most records the driver takes from a book; a larger book is refused whole.
inline constexpr WORD kDeviceBookEntriesMost = 200, kDeviceBookGroupsMost = 6, kPcFaxBookMost = 500;
// A token of the display order below this is an entry's index; from it on, a group's.
inline constexpr WORD kBookGroupToken = 1000;
// The recipient kinds FaxRecipient_FromBookEntry makes, and what it tells its caller.
enum : int {
    kBookModePcFax = 4,
    kBookModeDevice = 5,
    kBookModeImported = 6,
    kBookOutStop = 255,
    kBookOutNotUsable = 2,
    kBookOutSkipped = 3,
    kBookOutDeferred = 7,
};

// The texts of the packed book records, read and written unit by unit within their fields: an
// array of records leaves most of them unaligned.
WString BookText_Read(const void* record, size_t offset, size_t units);
void BookText_Write(void* record, size_t offset, size_t units, const WString& text);
#define BOOK_TEXT_FIELD(Rec, field) offsetof(Rec, field), sizeof(static_cast<Rec*>(nullptr)->field) / sizeof(WCHAR)
template <class Rec> WString BookName(const Rec& r) { return BookText_Read(&r, BOOK_TEXT_FIELD(Rec, Name)); }
template <class Rec> WString BookNumber(const Rec& r) { return BookText_Read(&r, BOOK_TEXT_FIELD(Rec, FaxNumber)); }
template <class Rec> void BookSetName(Rec& r, const WString& t) { BookText_Write(&r, BOOK_TEXT_FIELD(Rec, Name), t); }
template <class Rec> void BookSetNumber(Rec& r, const WString& t) { BookText_Write(&r, BOOK_TEXT_FIELD(Rec, FaxNumber), t); }

// One book dialog's copy of a book: device records or PC-fax records, never both.
struct BookCache {
    bool device;
    CAbifFaxData* faxEntries;
    CAbifFaxGroupData* faxGroups;
    CAbifMyFaxData* myFaxEntries;
    CAbifMyFaxGroupData* myFaxGroups;
    WORD entryCount;
    WORD groupCount;
    WORD* order;  // entryCount + groupCount tokens
    WORD selected;
};
// Frees the cache's arrays and leaves it empty. A null cache is fine.
void BookCache_Free(BookCache* cache);
// The display order made again: entries and groups by name, case left aside. 1, or 0 without memory.
[[nodiscard]] int BookCache_Order(BookCache* cache);
// The members of group j that the cache can hold: its MemberCount bounded by its record's room.
[[nodiscard]] WORD BookCache_MemberCount(const BookCache* cache, WORD group);

// The value of the driver's registry key (the key string's text and the description's file name
// without its extension, under HKEY_LOCAL_MACHINE) into the buffer of `units` code units; 1 when
// it was read whole.
[[nodiscard]] int DriverKey_ReadValue(HWND dialog, UINT keyId, UINT valueId, WCHAR* buffer, DWORD units);
// bookport loaded from the path of that key, or null. The caller frees it when its operation ends.
HMODULE BookLib_Load(HWND dialog);
// Whether bookport can be loaded and started: what enables the PC-fax buttons of the fax page.
[[nodiscard]] int BookLib_Probe(HWND dialog);

// The device's speed-dial book into the (empty) cache. 1, or 0 after its message (none when the
// user cancelled).
[[nodiscard]] int DeviceBook_Read(HWND dialog, LPCWSTR passcode, BookCache* cache);
// The PC-fax book file into the (empty) cache. 1, or 0 after its message.
[[nodiscard]] int PcFaxBook_Read(HWND dialog, LPCWSTR path, BookCache* cache);

// A recipient made from a book record (a CAbifMyFaxData for mode 4, a CAbifFaxData for 5 and 6)
// and checked against the recipients. 1 when it may be added; else 0 with *modeOut telling the
// caller to go on (skipped, deferred) or stop.
[[nodiscard]] int FaxRecipient_FromBookEntry(HWND dialog, FaxRecipient* recipient, const void* record,
                                             const UiList* recipients, int mode, int* modeOut, bool deferDuplicates);

// The recipients of the selected lines of the list appended to the PC-fax book file of the
// dialog's settings. 1 on success (after its message), else 0 after the message of the failure.
[[nodiscard]] int PcFaxBook_AddSelected(HWND dialog, HWND list, const UiList* recipients);
// Contacts from bookport's import wizard added to the fax page's list as recipients.
[[nodiscard]] int FaxRecipients_Import(HWND dialog, HWND list, UiList* recipients);

// The PC-fax book files used, written as the numbered history values: the current choice first
// unless it is listed already or blank, then the lines in order, at most ten, the numbers after
// the last one deleted. 1 when the values were written.
[[nodiscard]] int PcFaxBookHistory_Save(HWND dialog, LPCWSTR current, const WString* lines, int count);
// The PC-fax book combo box at the page's start: the current choice (setting 1799) and the address
// book program's current file. A choice that does not begin with a colon gives way to the
// program's file, which becomes the setting; blank lines are left out, ten lines at most, the
// first one selected. 1, or 0 when the setting cannot be read or written.
[[nodiscard]] int PcFaxBookCombo_Fill(HWND dialog, HWND combo);
// The program or document of the driver's key opened by the shell; 1 when the shell reports success.
[[nodiscard]] int DriverKey_OpenProgram(HWND dialog);
// The history from the combo box's lines and the current choice, as the sheet is applied.
[[nodiscard]] int PcFaxBookCombo_SaveHistory(HWND dialog, HWND combo);
// The address book program's current PC-fax book file: 1 with the text (empty when the key has
// no value), 0 when its key cannot be opened.
[[nodiscard]] int PcFaxBook_ProgramFile(HWND dialog, WString* file);
// The line of the combo box moved to its top and chosen. 1, or 0 for a line it does not have.
[[nodiscard]] int PcFaxBookCombo_MoveToTop(HWND combo, int line);
// The PC-fax book combo box of the fax page (4008, setting 1799): a line picked moves to the top
// and becomes the book file; what is typed is kept to 260 ANSI bytes; leaving the combo box, and
// the page's check of its items, check the text as a path and make it the book file (5041 for
// one refused); when the page shows its values again, the text is the book file's and its line
// goes to the top.
int PcFaxBookCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// A button that opens the program or document of the driver's key (value 4657), as button 6010
// of the first page does; 4624 when the shell cannot open it.
int BookProgramButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The fax page's browse button (4009): the file dialog of strings 4523 and 4524 offers the book
// file without the leading colon of a file chosen on the page, which is put back when the dialog
// is cancelled; a file chosen becomes the book file. Afterwards the book buttons come on when a
// file is set and bookport was found (4425 only with a recipient selected).
extern const ButtonAction kPcFaxBookBrowseAction;
int PcFaxBookBrowse_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
