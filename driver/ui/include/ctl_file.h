// The file-choosing buttons (push-button actions 8 and 9): the common open or save dialog set
// up from the button's descriptor, the chosen name checked against its limits, character
// classes and an accept hook, and written into its settings; a refused choice is told and the
// dialog opens again until the user cancels.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "ctl_edit.h"
#include "ctl_items.h"
#include "ctl_walk.h"

// Check flags.
inline constexpr WORD kFileCheckDirectoryClasses = 0x01, kFileCheckNameClasses = 0x02,
                      kFileCheckDirectoryLimit = 0x04, kFileCheckNameLimit = 0x08, kFileCheckPathLimit = 0x10,
                      kFileCutExtension = 0x20;
// The dialog flags of -1: no network button, the path must exist, the read-only box hidden.
inline constexpr DWORD kFileDefaultFlags = 0x20805;
inline constexpr DWORD kFileFlagsDefault = 0xFFFFFFFF;
inline constexpr int kFileNameChars = 261;
// The directory setting that stands for the special folder of kind 2.
inline constexpr WORD kFileSpecialFolder = 0x9016;
inline constexpr WORD kFileSpecialFolderKind = 2;

// Non-zero accepts the path; the offsets are of the name and its extension.
using FileAcceptHook = int (*)(CtlEvent* event, const WCHAR* path, int nameOffset, int extensionOffset);

struct FileDialogDesc {
    INT32 filterTextId;     // -3 none
    INT32 filterPatternId;  // -3: the filter text holds its pairs, each text ended by "|"
    DWORD filterIndex;
    INT32 nameLimit;        // characters of the file name
    INT32 directoryLimit;   // ANSI bytes of the directory
    INT32 pathLimit;        // ANSI bytes of the whole path
    INT32 lengthMessageId;
    INT32 hookMessageId;    // 0: none
    WORD proposedSetting;   // its value offered as the name; 0 none
    INT32 directoryStringId;  // -3 none
    WORD directorySetting;  // its description value the initial directory; 0 none, or kFileSpecialFolder
    INT32 titleId, defaultExtensionId;  // -3 none
    DWORD flags;            // OPENFILENAMEW Flags; kFileFlagsDefault for kFileDefaultFlags
    FileAcceptHook hook;
    WORD pathAndNameSetting;  // gives the initial directory, receives the directory and the name
    WORD nameSetting;
    WORD fullPathSetting;
    WORD checks;
    const CharClassSet* directoryClasses;
    const CharClassSet* nameClasses;
};

// 1 chosen and stored, 2 cancelled, -1 failure.
[[nodiscard]] int FileDlg_Run(HWND dialog, CtlEvent* event, CtlItem* item, const ButtonAction* action);
// What the dialog is opened with, its texts in the buffers given (the name of kFileNameChars,
// the filter, title, default extension and initial directory). 1, or 0.
struct FileDialogTexts {
    WCHAR name[kFileNameChars];
    WCHAR filter[2 * kFileNameChars];
    WCHAR title[kFileNameChars];
    WCHAR extension[16];
    WCHAR directory[kFileNameChars];
};
[[nodiscard]] int FileDlg_Prepare(HWND dialog, CtlEvent* event, const FileDialogDesc* desc, OPENFILENAMEW* open,
                                  FileDialogTexts* texts);
// 0 accepted and stored, 1 refused (told), -1 failure.
[[nodiscard]] int FileDlg_CheckChoice(HWND dialog, CtlEvent* event, const FileDialogDesc* desc, WCHAR* path,
                                      int nameOffset, int extensionOffset);
void FileDlg_ShowMessage(CtlEvent* event, const FileDialogDesc* desc, HWND dialog, INT32 messageId, const WCHAR* path);
// The text with its %SYSTEM%, %ICM% or %DRIVER% expanded and what follows it kept; a text without
// a percent sign copied whole. 1, or 0 for another or an empty name, or no room.
[[nodiscard]] int Path_ExpandMacro(const WCHAR* text, WCHAR* expanded, int capacity);
