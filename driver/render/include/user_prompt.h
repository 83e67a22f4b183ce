// The questions the byte layer puts to the user when a write or a folder fails, each answered
// OK (try again) or something else. The byte layer never talks to the user itself: the
// renderer installs the answerer, so the file and spool code stays below the user interface.
#pragma once

#include <windows.h>

enum class PromptKind {
    TempWriteFailed,  // a temporary file could not be written; names the drive
    FolderFailed,     // a folder along an output path could not be made
    SpoolFileFailed,  // the job's output file could not be written; text from `textId`
    ProfileUnusable,  // a colour profile of the job cannot be used; names the file
};

struct PromptQuestion {
    PromptKind kind;
    HMODULE resourceModule;  // string table of the texts; null: built-in or empty texts
    WCHAR drive;             // TempWriteFailed: the file's drive letter, ' ' when it has none
    UINT textId;             // SpoolFileFailed: the text's string ID, 0 for none
    LPCWSTR name = nullptr;  // ProfileUnusable: the profile's file name as the device mode gives it
};

// Returns IDOK to try again; any other value gives up.
typedef int (*PromptAnswerer)(const PromptQuestion& question);

// Process-wide; null takes the answerer away again. Without one every question is answered
// IDCANCEL: a process with nobody to ask gives up instead of waiting.
void Prompt_SetAnswerer(PromptAnswerer answerer);
PromptAnswerer Prompt_GetAnswerer();
[[nodiscard]] int Prompt_Ask(const PromptQuestion& question);

// The renderer's answerer: a message box over the active window with the resource module's
// texts (the built-in text for a temporary file without them).
[[nodiscard]] int Prompt_AskWithMessageBox(const PromptQuestion& question);
