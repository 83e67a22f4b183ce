// The overlay page's file lists: their entries from the settings, the check of a chosen file and
// the settings each entry stands for.
#include "file_choices.h"

#include <prsht.h>
#include <winuser.h>

#include "ctl_file.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "drv_platform.h"
#include "drvdma.h"
#include "drvmem.h"
#include "module_paths.h"
#include "page_controls.h"
#include "page_one.h"
#include "setting_names.h"
#include "ui_settings.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr int kStrCaption = 265, kStrMissing = 381, kStrUnreadable = 388, kStrNoFile = 79, kStrAnyGroup = 80;
constexpr int kEntryChars = 256;
constexpr INT32 kNoText = -3;

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}
bool isRefresh(UINT message, LPARAM lParam) {
    return message == kMsgRefresh || notifyCode(message, lParam) == UINT(PSN_SETACTIVE);
}

// The text setting in place, or null.
const WCHAR* readText(const CtlEvent* event, WORD id) { return JobSetting_Text(event, id); }

bool writeText(CtlEvent* event, WORD id, const WCHAR* text) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    INT32 chars = 0;
    while (text[chars]) ++chars;
    return chars < kFileChoicePathChars && CtlEvent_GetDevmodePair(event, &devmode, &settings) &&
           DrvDmaSetValue(id, devmode, settings, 6, (chars + 1) * INT32(sizeof(WCHAR)), &text) == 0;
}

bool writeFlag(CtlEvent* event, WORD id, UINT64 value) { return CtlEvent_SetNumberById(event, id, value) == 1; }

UINT64 flag(const CtlEvent* event, WORD id) {
    UINT64 value = 0;
    return PageSetting_Read(event, id, &value) ? value : 0;
}

// The part of the path after its last backslash.
const WCHAR* fileName(const WCHAR* path) {
    const WCHAR* name = path;
    for (const WCHAR* c = path; *c; ++c)
        if (*c == WCHAR('\\')) name = c + 1;
    return name;
}

void warn(HWND owner, int textId, const WCHAR* text) {
    (void)Res_MessageBox(owner, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, textId, text);
}

void addString(HWND list, int stringId) {
    WCHAR text[kEntryChars] = {};
    (void)LoadStringW(ResModule_Get(), UINT(stringId), text, kEntryChars);
    (void)SendMessageW(list, CB_ADDSTRING, 0, LPARAM(text));
}

// The file's entry at `position`: its name where a path is held, else none (entries after it go).
void showFile(HWND list, INT32 position, const WCHAR* path) {
    while (SendMessageW(list, CB_GETCOUNT, 0, 0) > position) (void)SendMessageW(list, CB_DELETESTRING, WPARAM(position), 0);
    if (path && *path) (void)SendMessageW(list, CB_ADDSTRING, 0, LPARAM(fileName(path)));
}

INT32 selection(HWND list) { return INT32(SendMessageW(list, CB_GETCURSEL, 0, 0)); }

// A list's last steps on refresh: the item at its first choice, its state shown.
void settleItem(HWND dialog, const CtlItem* item) {
    (void)CtlItem_SetSelection(dialog, item, 0);
    WORD state = 0;
    (void)CtlItem_ApplyState(dialog, item, &state);
}

// A held path that no longer passes is dropped with its setting.
bool keepsFile(CtlEvent* event, HWND dialog, WORD pathId, const WCHAR* path) {
    if (!path || !*path || FileChoice_Check(dialog, path)) return true;
    (void)writeText(event, pathId, WTEXT(""));
    return false;
}

}  // namespace

void FileChoice_WarnMissing(HWND owner, LPCWSTR path) {
    WCHAR head[kEntryChars] = {};
    (void)LoadStringW(ResModule_Get(), kStrMissing, head, kEntryChars);
    WString text = WString(head) + WTEXT("\n") + fileName(path);
    warn(owner, kResTextGiven, text.c_str());
}

int FileChoice_Check(HWND owner, LPCWSTR path) {
    char ansi[kFileChoiceAnsiBytes] = {};
    BOOL lossy = FALSE;
    // Only a usable path that the code page holds whole is read.
    const bool usable = path && Path_IsUsableFile(path) &&
                        WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, kFileChoiceAnsiBytes, nullptr, &lossy) > 0 &&
                        !lossy;
    const int read = usable ? File_ReadAll(ansi) : kFileUnreadable;
    if (read == 0) return 1;
    if (read == kFileMissing)
        FileChoice_WarnMissing(owner, path);
    else
        warn(owner, kStrUnreadable, nullptr);
    return 0;
}

int FileChoiceCombo1_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND list = item ? GetDlgItem(dialog, item->controlId) : nullptr;
    if (!list) return 0;
    const bool init = message == WM_INITDIALOG, refresh = isRefresh(message, lParam);
    const bool command = message == WM_COMMAND && LOWORD(wParam) == UINT(item->controlId);
    if (!init && !refresh && !command) return 0;
    if (init) {
        (void)SendMessageW(list, CB_RESETCONTENT, 0, 0);
        addString(list, kStrNoFile);
    }
    const WCHAR* path = readText(event, kFidFirstFilePath);
    const bool on = flag(event, kFidFirstFileOn) != 0;
    if (!command) showFile(list, 1, path);
    if (init) {
        const bool kept = keepsFile(event, dialog, kFidFirstFilePath, path);
        if (!kept) showFile(list, 1, nullptr);
        (void)SendMessageW(list, CB_SETCURSEL, kept && on && path && *path ? 1 : 0, 0);
    } else if (refresh) {
        (void)SendMessageW(list, CB_SETCURSEL, on && SendMessageW(list, CB_GETCOUNT, 0, 0) > 1 ? 1 : 0, 0);
    }
    const INT32 chosen = selection(list) > 0 ? 1 : 0;
    (void)writeFlag(event, kFidFirstFileOn, UINT64(chosen));
    (void)SendMessageW(list, CB_SETCURSEL, WPARAM(chosen), 0);
    if (refresh) settleItem(dialog, item);
    return 0;
}

int FileChoiceCombo2_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND list = item ? GetDlgItem(dialog, item->controlId) : nullptr;
    if (!list) return 0;
    const bool init = message == WM_INITDIALOG, refresh = isRefresh(message, lParam);
    const bool command = message == WM_COMMAND && LOWORD(wParam) == UINT(item->controlId);
    if (!init && !refresh && !command) return 0;
    if (init) {
        (void)SendMessageW(list, CB_RESETCONTENT, 0, 0);
        addString(list, kStrAnyGroup);
        addString(list, kStrNoFile);
    }
    const WCHAR* path = readText(event, kFidSecondFilePath);
    if (!command) showFile(list, 2, path);
    const UINT64 on = flag(event, kFidSecondFileOn), any = flag(event, kFidSecondFileAny);
    const bool fileHeld = SendMessageW(list, CB_GETCOUNT, 0, 0) > 2;
    if (init) {
        // A file dropped leaves the list at no file.
        const bool dropped = fileHeld && !keepsFile(event, dialog, kFidSecondFilePath, path);
        if (dropped) showFile(list, 2, nullptr);
        const bool file = on == 1 && any == 0 && !dropped && fileHeld;
        (void)SendMessageW(list, CB_SETCURSEL, file ? 2 : dropped || (on == 0 && any == 0) ? 1 : 0, 0);
    } else if (refresh) {
        const bool file = on == 1 && any == 0 && fileHeld;
        (void)SendMessageW(list, CB_SETCURSEL, file ? 2 : on == 0 && any == 0 ? 1 : 0, 0);
    }
    const INT32 chosen = selection(list) < 0 ? 0 : selection(list);
    (void)writeFlag(event, kFidSecondFileOn, chosen == 1 ? 0 : 1);
    (void)writeFlag(event, kFidSecondFileAny, chosen == 0 ? 1 : 0);
    (void)SendMessageW(list, CB_SETCURSEL, WPARAM(chosen), 0);
    if (refresh) settleItem(dialog, item);
    return 0;
}

int FileChoiceCombo1_Set(CtlEvent* event, LPCWSTR path) {
    if (!event || !FileChoice_Check(CtlEvent_GetDialog(event), path)) return 0;
    if (!writeFlag(event, kFidFirstFileOn, 1) || !writeText(event, kFidFirstFilePath, path)) return 0;
    event->changeCode = 1;
    return 1;
}

int FileChoiceCombo2_Set(CtlEvent* event, LPCWSTR path) {
    if (!event || !FileChoice_Check(CtlEvent_GetDialog(event), path)) return 0;
    if (!writeFlag(event, kFidSecondFileOn, 1) || !writeFlag(event, kFidSecondFileAny, 0) ||
        !writeText(event, kFidSecondFilePath, path))
        return 0;
    event->changeCode = 1;
    return 1;
}

namespace {

int pickedFirst(CtlEvent* event, const WCHAR* path, int, int) { return FileChoiceCombo1_Set(event, path); }
int pickedSecond(CtlEvent* event, const WCHAR* path, int, int) { return FileChoiceCombo2_Set(event, path); }

// The open dialog of a list's file button: it starts in the folder of the file the list holds,
// and a picked file is taken only through the list's own check (a refused one was told, and the
// dialog opens again).
constexpr FileDialogDesc pickDialog(WORD pathSetting, FileAcceptHook hook) {
    FileDialogDesc d{};
    d.filterTextId = kNoText;
    d.filterPatternId = kNoText;
    d.nameLimit = kFileNameChars - 1;
    d.directoryLimit = kFileChoicePathChars - 1;
    d.pathLimit = kFileNameChars - 1;
    d.lengthMessageId = kNoText;
    d.directoryStringId = kNoText;
    d.titleId = kNoText;
    d.defaultExtensionId = kNoText;
    d.flags = kFileFlagsDefault;
    d.hook = hook;
    d.pathAndNameSetting = pathSetting;
    return d;
}

const FileDialogDesc kPickFirst = pickDialog(kFidFirstFilePath, pickedFirst);
const FileDialogDesc kPickSecond = pickDialog(kFidSecondFilePath, pickedSecond);

}  // namespace

const ButtonAction kFileChoicePick1Action{kActionOpenFile, &kPickFirst};
const ButtonAction kFileChoicePick2Action{kActionOpenFile, &kPickSecond};

int FileChoiceReset_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message != WM_COMMAND) return 0;
    const ItemKindHandler handler = event && event->kindHandler ? event->kindHandler
                                    : item                     ? ItemKind_GetHandler(item->kind)
                                                               : nullptr;
    const int result = handler ? handler(event, message, wParam, lParam, item, extra) : 0;
    HWND dialog = CtlEvent_GetDialog(event);
    for (INT32 id : {kFileChoiceFirst, kFileChoiceSecond}) (void)SendDlgItemMessageW(dialog, id, CB_SETCURSEL, 0, 0);
    return result;
}

int FileChoiceText_Handler(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem* item, void*) {
    if (!isRefresh(message, lParam) || !item) return 0;
    HWND dialog = CtlEvent_GetDialog(event);
    WORD state = 0;
    return CtlItem_SetSelection(dialog, item, 0) && CtlItem_ApplyState(dialog, item, &state) ? 0 : 1;
}
