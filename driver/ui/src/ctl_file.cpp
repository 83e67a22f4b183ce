// The file-choosing buttons.
#include "ctl_file.h"

#include <winuser.h>
#include <cderr.h>

#include <cstring>

#include "ddd_access.h"
#include "ddd_settings.h"
#include "drv_platform.h"
#include "drvdma.h"
#include "drvmem.h"
#include "module_actctx.h"
#include "module_paths.h"
#include "setting_names.h"
#include "ui_checks.h"
#include "ui_input.h"
#include "ui_paths.h"
#include "ui_session.h"
#include "ui_text.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr INT32 kNoText = -3;
constexpr INT32 kMsgLength = 448, kMsgPath = 4716;
constexpr int kStrCaption = 265;
constexpr INT32 kPageWithOwnOrder = 17;
constexpr WORD kTypeText = 6;
constexpr DWORD kValidateSpacesAndEmpty = 0x0102;
constexpr int kDirectoryMacroChars = 261;

void copyText(WCHAR* target, int capacity, const WCHAR* text) {
    if (!target || capacity <= 0) return;
    target[0] = 0;
    if (text) (void)Str_AppendBounded(target, text, WORD(capacity));
}

void loadText(INT32 id, WCHAR* text, int capacity) {
    text[0] = 0;
    if (id != kNoText && LoadStringW(ResModule_Get(), UINT(id), text, capacity) <= 0) text[0] = 0;
}

// The text value of a setting in the working settings, or null.
const WCHAR* settingText(const CtlEvent* event, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (!id || DrvDmaGetValue(id, event->devmode, event->printerSettings, &kind, &size, &value) != 0 || kind != kTypeText)
        return nullptr;
    return reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
}

// The folder part of a path (without its last backslash), in place.
void cutAtLastBackslash(WCHAR* path) {
    WCHAR* last = nullptr;
    for (WCHAR* p = path; *p; ++p)
        if (*p == '\\') last = p;
    if (last) *last = 0;
    else path[0] = 0;
}

// The dialog's starting folder: the path-and-name setting's folder where it exists, then the
// directory string or the description's directory value (macros expanded), then the proposed
// name's folder.
void initialDirectory(const CtlEvent* event, const FileDialogDesc* desc, FileDialogTexts* texts) {
    WCHAR candidate[kFileNameChars] = {};
    if (desc->directorySetting == kFileSpecialFolder) {
        if (!Path_GetSpecialFolder(kFileSpecialFolderKind, candidate, kFileNameChars)) candidate[0] = 0;
    } else if (const WCHAR* kept = settingText(event, desc->pathAndNameSetting)) {
        copyText(candidate, kFileNameChars, kept);
        if (desc->pathAndNameSetting == kFidJobFolder) cutAtLastBackslash(candidate);
    }
    if (candidate[0] && Path_IsDirectory(candidate)) {
        copyText(texts->directory, kFileNameChars, candidate);
        return;
    }
    WCHAR given[kFileNameChars] = {};
    if (desc->directoryStringId != kNoText) {
        loadText(desc->directoryStringId, given, kFileNameChars);
    } else if (desc->directorySetting && desc->directorySetting != kFileSpecialFolder && event->description) {
        UINT64 value = 0;
        BYTE type = 0;
        int err = 0;
        if (Feature_GetValue(event->description, desc->directorySetting, &value, &type, &err)) {
            if (type == kTypeText) copyText(given, kFileNameChars, reinterpret_cast<const WCHAR*>(UINT_PTR(value)));
            Feature_FreeValue(reinterpret_cast<void*>(UINT_PTR(value)), type);
        }
    }
    if (given[0] && Path_ExpandMacro(given, texts->directory, kFileNameChars)) return;
    copyText(texts->directory, kFileNameChars, texts->name);
    cutAtLastBackslash(texts->directory);
}

WCHAR* newCopy(const WCHAR* text, size_t characters) {
    auto* copy = static_cast<WCHAR*>(Mem_Alloc((characters + 1) * sizeof(WCHAR)));
    if (copy) {
        std::memcpy(copy, text, characters * sizeof(WCHAR));
        copy[characters] = 0;
    }
    return copy;
}

// A text setting written with room for `limit` characters; a limit of 0 writes nothing.
bool writeText(const CtlEvent* event, WORD id, INT32 limit, const WCHAR* text) {
    if (!id || limit <= 0) return true;
    return DrvDmaSetValue(id, event->devmode, event->printerSettings, kTypeText, limit * 2 + 2, &text) == 0;
}

bool classesPass(const WCHAR* text, const CharClassSet* set) {
    return !set || Str_ValidateInput(text, set->singleByteRanges, set->doubleByteRanges, set->forbiddenSingleBytes,
                                     set->forbiddenDoubleBytes, kValidateSpacesAndEmpty, 0);
}

}  // namespace

int Path_ExpandMacro(const WCHAR* text, WCHAR* expanded, int capacity) {
    if (!text || !expanded || capacity <= 0) return 0;
    expanded[0] = 0;
    const WCHAR* open = text;
    while (*open && *open != '%') ++open;
    if (!*open) {
        copyText(expanded, capacity, text);
        return int(wcslen(expanded)) == int(wcslen(text)) ? 1 : 0;
    }
    const WCHAR* close = open + 1;
    while (*close && *close != '%') ++close;
    if (!*close || close == open + 1) return 0;
    const std::size_t nameLength = std::size_t(close - open - 1);
    auto named = [&](const WCHAR* name) { return wcslen(name) == nameLength && wcsncmp(open + 1, name, nameLength) == 0; };
    const WCHAR* tail = nullptr;
    if (named(WTEXT("SYSTEM"))) tail = WTEXT("");
    else if (named(WTEXT("ICM"))) tail = WTEXT("\\Spool\\Drivers\\Color");
    else if (named(WTEXT("DRIVER"))) tail = WTEXT("\\Spool\\Drivers\\x64\\3");
    else return 0;
    WCHAR system[kDirectoryMacroChars] = {};
    const UINT length = GetSystemDirectoryW(system, kDirectoryMacroChars);
    if (length == 0 || length >= UINT(kDirectoryMacroChars)) return 0;
    WCHAR* before = newCopy(text, std::size_t(open - text));
    if (!before) return 0;
    copyText(expanded, capacity, before);
    Mem_Free(before);
    // The text after the closing percent sign is the rest of the path: it is kept.
    for (const WCHAR* part : {static_cast<const WCHAR*>(system), tail, close + 1})
        (void)Str_AppendBounded(expanded, part, WORD(capacity));
    const std::size_t wanted = std::size_t(open - text) + length + wcslen(tail) + wcslen(close + 1);
    return wcslen(expanded) == wanted ? 1 : 0;
}

int FileDlg_Prepare(HWND dialog, CtlEvent* event, const FileDialogDesc* desc, OPENFILENAMEW* open,
                    FileDialogTexts* texts) {
    if (!desc || !open || !texts || !event) return 0;
    *open = OPENFILENAMEW{};
    *texts = FileDialogTexts{};
    copyText(texts->name, kFileNameChars, settingText(event, desc->proposedSetting));
    // The filter: its text and its pattern, each ended by NUL, the pair by another.
    WCHAR part[kFileNameChars] = {};
    loadText(desc->filterTextId, part, kFileNameChars);
    const std::size_t textLength = wcslen(part);
    std::memcpy(texts->filter, part, textLength * sizeof(WCHAR));
    if (desc->filterPatternId == kNoText) {
        // A filter text without a pattern string holds its pairs itself, each text ended by "|".
        for (std::size_t k = 0; k < textLength; ++k)
            if (texts->filter[k] == WCHAR('|')) texts->filter[k] = 0;
    } else {
        loadText(desc->filterPatternId, part, kFileNameChars);
        std::memcpy(texts->filter + textLength + 1, part, wcslen(part) * sizeof(WCHAR));
    }
    loadText(desc->titleId, texts->title, kFileNameChars);
    loadText(desc->defaultExtensionId, texts->extension, 16);
    initialDirectory(event, desc, texts);
    open->lStructSize = sizeof *open;
    open->hwndOwner = dialog;
    open->hInstance = ResModule_Get();
    open->lpstrFilter = desc->filterTextId != kNoText ? texts->filter : nullptr;
    open->nFilterIndex = desc->filterIndex;
    open->lpstrFile = texts->name;
    open->nMaxFile = kFileNameChars;
    open->lpstrInitialDir = texts->directory[0] ? texts->directory : nullptr;
    open->lpstrTitle = texts->title[0] ? texts->title : nullptr;
    open->Flags = desc->flags == kFileFlagsDefault ? kFileDefaultFlags : desc->flags;
    open->lpstrDefExt = texts->extension[0] ? texts->extension : nullptr;
    return 1;
}

void FileDlg_ShowMessage(CtlEvent* event, const FileDialogDesc* desc, HWND dialog, INT32 messageId, const WCHAR* path) {
    if (messageId == kNoText || !desc) return;
    WCHAR* text = nullptr;
    const INT32 dir = desc->directoryLimit, name = desc->nameLimit;
    bool made = false;
    if (messageId == kMsgLength) {
        made = CtlEvent_GetPageIndex(event) == kPageWithOwnOrder
                   ? Res_FormatString(nullptr, &text, 0, UINT(messageId), 1, dir, name, dir, dir / 2)
                   : Res_FormatString(nullptr, &text, 0, UINT(messageId), 1, dir, dir, dir / 2, name);
    } else if (messageId == kMsgPath) {
        made = Res_FormatString(nullptr, &text, 0, UINT(messageId), path ? path : WTEXT(""));
    } else {
        made = Res_FormatString(nullptr, &text, 0, UINT(messageId));
    }
    if (made) (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
    Mem_Free(text);
}

int FileDlg_CheckChoice(HWND dialog, CtlEvent* event, const FileDialogDesc* desc, WCHAR* path, int nameOffset,
                        int extensionOffset) {
    if (!desc || !path || !event) return -1;
    if ((desc->checks & kFileCutExtension) && extensionOffset > 0 && extensionOffset <= int(wcslen(path)))
        path[extensionOffset - 1] = 0;  // the dot before the extension
    const WCHAR* name = Path_FileName(path);
    const std::size_t folderLength = std::size_t(name - path);
    WCHAR* folder = newCopy(path, folderLength);
    if (!folder) return -1;
    int refused = 0;
    auto refuse = [&](INT32 message) {
        FileDlg_ShowMessage(event, desc, dialog, message, path);
        refused = 1;
    };
    if ((desc->checks & kFileCheckNameLimit) && int(wcslen(name)) > desc->nameLimit) refuse(desc->lengthMessageId);
    else if ((desc->checks & kFileCheckDirectoryLimit) && int(Str_AnsiLength(folder)) > desc->directoryLimit)
        refuse(desc->lengthMessageId);
    else if ((desc->checks & kFileCheckPathLimit) && int(Str_AnsiLength(path)) > desc->pathLimit)
        refuse(desc->lengthMessageId);
    else if ((desc->checks & kFileCheckNameClasses) && !classesPass(name, desc->nameClasses))
        refuse(desc->nameClasses ? desc->nameClasses->messageId : kNoText);
    else if ((desc->checks & kFileCheckDirectoryClasses) && !classesPass(folder, desc->directoryClasses))
        refuse(desc->directoryClasses ? desc->directoryClasses->messageId : kNoText);
    else if (desc->hook && !desc->hook(event, path, nameOffset, extensionOffset)) {
        if (desc->hookMessageId) FileDlg_ShowMessage(event, desc, dialog, desc->hookMessageId, path);
        refused = 1;
    }
    int result = refused;
    if (!refused) {
        // The folder followed by the name is the chosen path as it stands.
        const bool written = writeText(event, desc->nameSetting, desc->nameLimit, name) &&
                             writeText(event, desc->pathAndNameSetting, desc->directoryLimit, path) &&
                             writeText(event, desc->fullPathSetting, desc->pathLimit, path);
        result = written ? 0 : -1;
    }
    Mem_Free(folder);
    return result;
}

int FileDlg_Run(HWND dialog, CtlEvent* event, CtlItem*, const ButtonAction* action) {
    const auto* desc = static_cast<const FileDialogDesc*>(action ? action->data : nullptr);
    if (!desc || !event) return -1;
    auto* texts = static_cast<FileDialogTexts*>(Mem_Alloc(sizeof(FileDialogTexts)));
    if (!texts) return -1;
    int result = -1;
    for (;;) {
        OPENFILENAMEW open{};
        if (!FileDlg_Prepare(dialog, event, desc, &open, texts)) break;
        ULONG_PTR cookie = 0;
        if (!ModuleActCtx_Activate(&cookie)) break;
        const BOOL chosen = action->action == kActionSaveFile ? GetSaveFileNameW(&open) : GetOpenFileNameW(&open);
        const DWORD error = chosen ? 0 : CommDlgExtendedError();
        ModuleActCtx_Deactivate(cookie);
        if (!chosen) {
            result = error ? -1 : 2;
            break;
        }
        const int checked = FileDlg_CheckChoice(dialog, event, desc, texts->name, open.nFileOffset, open.nFileExtension);
        if (checked == 0) {
            result = 1;
            break;
        }
        if (checked < 0) break;
        // Refused and told: the dialog opens again until the user cancels.
    }
    Mem_Free(texts);
    return result;
}
