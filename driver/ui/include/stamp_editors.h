// The stamp editor dialogs (dialogs of their own opened from the stamp list page): dialog 525
// edits a text stamp (page 18 a new one, 19 the chosen one), dialog 526 an image stamp (page 50
// new, 51 chosen). Each edits the stamp settings of its working device mode, shows them in its
// preview and on OK stores the stamp in the printer's stamp list once its name passes.
#pragma once

#include <windows.h>

#include "ctl_button.h"
#include "ctl_edit.h"
#include "ctl_list.h"
#include "ctl_radio.h"
#include "ctl_scroll.h"
#include "page_procs.h"

struct CtlEvent;
struct CtlItem;
struct SheetState;

inline constexpr INT32 kStampTextDialog = 525, kStampImageDialog = 526;
inline constexpr INT32 kStampPageNewText = 18, kStampPageEditText = 19, kStampPageNewImage = 50,
                       kStampPageEditImage = 51;
inline constexpr int kImagePathEdit = 1474;
inline constexpr int kImagePathAnsiMax = 260;
// The controls the handlers reach by id.
inline constexpr int kStampTextName = 1369, kStampTextEdit = 1388, kStampFaceCombo = 1371, kStampSizeCombo = 1390,
                     kStampBoldCheck = 1435, kStampItalicCheck = 1436, kStampColourCombo = 1372, kStampColourButton = 1424,
                     kStampTextOk = 1408, kStampTextReset = 1406, kStampImageName = 1472, kStampImageBrowse = 1475,
                     kStampImageOk = 1486, kStampImageReset = 1487, kStampPositionFirst = 1437,
                     kStampPositionLast = 1445;
// The own colour that colour code 8 stands for.
inline constexpr WORD kStampOwnColour = 1855;
// Characters of a stamp name with its terminator, and the ANSI bytes a name made of a text keeps.
inline constexpr int kStampNameChars = 33, kStampNameAnsiMax = 32;

// The dialog procedures of the four pages (host kind 4).
INT_PTR CALLBACK StampDlg18_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StampDlg19_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StampDlg50_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StampDlg51_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The stamp list page's buttons that open them (action 4 over a copy of the page's settings).
extern const ButtonAction kStampNewTextAction, kStampEditTextAction, kStampNewImageAction, kStampEditImageAction;

// The name a new stamp's dialog started with, which the sheet keeps until the button that
// opened the dialog returns: freed here (nothing kept is fine).
void StampDlg_FreeKeptName(SheetState* sheet);
// The name the text gives a new stamp: its ANSI form cut to 32 bytes, never inside a double-byte
// character, as UTF-16 (kStampNameChars). 1, or 0 when the text has no ANSI form.
[[nodiscard]] int StampName_FromText(LPCWSTR text, WCHAR* name);
// True when every character is a space (an empty text too).
[[nodiscard]] bool Text_IsAllSpaces(LPCWSTR text);

// The set-up steps: the title, the built-in look and the kept name of a new stamp, the face
// written again when its list lacks it; the new image stamp's name, path and text.
void StampDlg_Init(CtlEvent* event, HWND window, HINSTANCE resources, SheetState* sheet);
void StampImageDlg_InitNew(CtlEvent* event, HWND window, HINSTANCE resources, SheetState* sheet);

// The item handlers (all answer 0 but StampDlg_Validate's objection, 1).
// The placeholder heading the page: set-up on WM_INITDIALOG, the bold and italic fonts of the
// two check boxes while the page is active.
int StampDlg_OnPageItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int StampImageDlg_OnInit(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The text names a new stamp when it is committed, until the user gives the stamp a name.
int StampText_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// A face chosen writes the font of the face.
int StampFont_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// A colour code chosen sets the stamp colour: code 8 the own colour, 1-7 the fixed ones.
int StampColour_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The colour dialog from the own colour; its choice becomes the own colour and the stamp colour.
int StampColourButton_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                             void* extra);
// The first of the nine position buttons: their captions pushed out of view, and its state
// given to the position group's labels.
int StampPosition_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The path edit (1474): a typed change with no exact ANSI form or over 260 bytes is undone as it
// is typed; the page's activation and refresh show the path setting; leaving the page or the
// field and validation store the field's text as the setting and repaint the image preview.
int StampImagePath_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The bitmap file chosen in the file dialog becomes the path.
int StampImageBrowse_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                            void* extra);
// OK's check: the name looked up in the stamp list, the stamp stored or the dialog kept open.
int StampDlg_Validate(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// Back to the built-in look, keeping the name (and an image stamp's path).
int StampDlg_Reset(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// The edits' descriptors: the name, the text, the angle and the scale.
extern const EditItemExtra kStampNameEdit, kStampTextEditExtra, kStampAngleEdit, kStampScaleEdit;
// The frame's three buttons and the nine of the position, in the order of their lists; the
// face and colour lists by their values.
extern const RadioGroupDesc kStampFrameGroup, kStampPositionGroup;
extern const ListDescriptor kStampChoiceList;
// The font sizes: the list's sizes, or a size typed into its field.
extern const ListDescriptor kStampSizeList;
// The angle's and the scale's slider and up-down, in whole degrees and percent.
extern const SliderDesc kStampTenthsSlider;
extern const SpinDesc kStampTenthsSpin;
