// The answerer hook of the byte layer and the renderer's message-box answerer, the one place
// in this library that loads a message text or shows a box.
#include "user_prompt.h"

#include <winuser.h>

#include <atomic>
#include <string>

#include "wtext.h"

namespace {

// String IDs in the renderer's resource module.
constexpr UINT kStrWriteFailText = 5;
constexpr UINT kStrCaption = 6;
constexpr UINT kStrDirFailText = 2;
constexpr UINT kStrProfileText = 1;

const WCHAR kBuiltInProfileText[] =
    WTEXT("ICC Profile cannot be used. \nDocuments will be printed without color correction.");

const WCHAR kBuiltInWriteFail[] =
    WTEXT("Unable to write to print file. \nCheck that you have sufficient disk space on %c drive. \n\n")
    WTEXT("Click \"OK\" to try again or \n\"Cancel\" to stop printing.");

std::atomic<PromptAnswerer> g_answerer{nullptr};

WString loadString(HMODULE module, UINT id, int capacity) {
    WString text(static_cast<size_t>(capacity), WTEXT('\0'));
    int n = module ? LoadStringW(module, id, text.data(), capacity) : 0;
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

int tempWriteFailed(const PromptQuestion& q) {
    WString caption = WTEXT("Error"), format = kBuiltInWriteFail;
    if (q.resourceModule) {
        WString moduleFormat = loadString(q.resourceModule, kStrWriteFailText, 512);
        WString moduleCaption = loadString(q.resourceModule, kStrCaption, 512);
        if (!moduleFormat.empty()) format = moduleFormat;
        if (!moduleCaption.empty()) caption = moduleCaption;
    }
    WCHAR text[1025] = {};
    wsprintfW(text, format.c_str(), q.drive);
    return MessageBoxW(GetActiveWindow(), text, caption.c_str(), MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

int folderFailed(const PromptQuestion& q) {
    WString text = loadString(q.resourceModule, kStrDirFailText, 256);
    WString caption = loadString(q.resourceModule, kStrCaption, 256);
    return MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND);
}

int spoolFileFailed(const PromptQuestion& q) {
    WCHAR caption[32] = {}, text[512] = {};
    if (q.resourceModule) {
        LoadStringW(q.resourceModule, kStrCaption, caption, 32);
        if (q.textId) LoadStringW(q.resourceModule, q.textId, text, 512);
    }
    return MessageBoxW(GetActiveWindow(), text, caption, MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

// The module's text takes the file name as its one argument; the built-in text names none.
int profileUnusable(const PromptQuestion& q) {
    WString format = loadString(q.resourceModule, kStrProfileText, 512);
    WCHAR text[1025] = {};
    if (format.empty()) {
        lstrcpynW(text, kBuiltInProfileText, 1025);
    } else {
        // The name comes from any application's device mode: cut to what the text can hold.
        WCHAR name[260] = {};
        if (q.name) lstrcpynW(name, q.name, 260);
        wsprintfW(text, format.c_str(), name);
    }
    return MessageBoxW(GetActiveWindow(), text, WTEXT("Error"), MB_ICONINFORMATION | MB_OKCANCEL);
}

}  // namespace

void Prompt_SetAnswerer(PromptAnswerer answerer) { g_answerer.store(answerer); }

PromptAnswerer Prompt_GetAnswerer() { return g_answerer.load(); }

int Prompt_Ask(const PromptQuestion& question) {
    PromptAnswerer answerer = g_answerer.load();
    return answerer ? answerer(question) : IDCANCEL;
}

int Prompt_AskWithMessageBox(const PromptQuestion& question) {
    switch (question.kind) {
        case PromptKind::TempWriteFailed: return tempWriteFailed(question);
        case PromptKind::FolderFailed: return folderFailed(question);
        case PromptKind::SpoolFileFailed: return spoolFileFailed(question);
        case PromptKind::ProfileUnusable: return profileUnusable(question);
    }
    return IDCANCEL;
}
