// The stamp list page: the user's stored stamps beside the device mode's stamp, kept in step when
// the page opens, the buttons that make, edit and delete stamps, the font lists the stamp editors
// take while the page is active, and the stored print file the page sends as a new job.
#pragma once

#include <windows.h>

#include "ctl_items.h"
#include "page_procs.h"
#include "wtext.h"

struct CtlEvent;
struct SheetState;

// The page and its controls.
inline constexpr INT32 kStampPage = 17, kStampPageDialog = 538;
inline constexpr INT32 kStampList = 1361, kStampNewText = 1358, kStampEditText = 1359, kStampNewImage = 1357,
                       kStampEditImage = 1356, kStampDelete = 1360, kStampPreview = 1451, kStampDialogButton = 1091,
                       kStoredFolder = 1539, kStoredSend = 1543;
// The folder's last part takes at most this many characters.
inline constexpr int kStoredNameMost = 8;

// The check of the page's creation: the device mode's stamp stored when its name is free (430),
// the stored one or the device mode's kept as the user answers when they differ (429), a blank
// stamp when the name belongs to another (431). 1, or 0 when a step fails.
[[nodiscard]] int StampPage_SyncStored(HWND window);

// The cached stamp list (298) built again and a change of 297 and 298 recorded in the event. 1, or
// 0 when the list cannot be built.
[[nodiscard]] int StampList_Reload(HWND window, CtlEvent* event, CtlItem* item);

// The TrueType faces of the screen kept in the sheet and the option lists of the two font faces
// (305 and 358) held; false, with no array kept, when one cannot be had.
[[nodiscard]] bool StampFonts_Acquire(HWND window);
// What StampFonts_Acquire took given back; 1, or 0 when a release fails.
int StampFonts_Release(HWND window);

// The page's dialog procedure: the common procedures, with the page's own initialisation,
// activation, leaving, apply and reset.
INT_PTR CALLBACK StampPage_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StampPage_OnInitDialog(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT StampPage_OnSetActive(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT StampPage_OnKillActive(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT StampPage_OnApply(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT StampPage_OnReset(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);

// The stamp list's entries: "no stamp", then the stored stamps' names, each the value it sets.
struct ListDescriptor;
extern const ListDescriptor kStampListDescriptor;

// The item handlers of the page's controls (0 unless a handler says otherwise).
// The list: a choice loads the stamp named into the settings and shows the buttons of its kind; a
// double click edits the chosen stamp.
int StampList_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// New and edit text stamp: the next leave check skipped, the editor opened, the list rebuilt.
int StampTextButton_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// New and edit image stamp: the editor opened, the list rebuilt; the new button disabled by 1333.
int StampImageButton_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// Delete: asks 484 with the name; on OK the stored stamp goes and a blank one takes its place.
int StampDelete_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The button of the six-position dialog: the next leave check skipped; disabled by 1333.
int StampPage_DialogButton_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                  void* extra);
// The stored print file's controls, hidden without the capability; leaving the page refuses a
// folder whose last part is empty or longer than 8 characters (9371), answering 1.
int StoredFile_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The item's control and its selected choice hidden on activation and refresh when the sheet
// lacks the stored-file capability. Always 1.
int StoredFile_HideUnsupported(CtlEvent* event, UINT message, LPARAM lParam, const CtlItem* item);
// Send: the file of the folder (1829), name (338) and extension (string 451) sent to the printer
// as a new job; a file that cannot be opened shows 458.
int StoredFile_Send(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// The stored print file's path from its folder and name: the folder, a backslash unless it ends
// with one, the name, a full stop and the extension. False when the name is empty.
[[nodiscard]] bool StoredFile_Path(LPCWSTR folder, LPCWSTR name, LPCWSTR extension, WString* path);
// Whether the folder text is one the page may be left with.
[[nodiscard]] bool StoredFile_FolderAccepted(LPCWSTR folder);
