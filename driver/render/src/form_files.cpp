// Form files by name: the form folder, where a setting's name may lead, the output a form
// creation writes, the comments that record how a form was made, and the overlay's stream
// "MACRO" on each page.
#include "form_files.h"

#include <cstdio>
#include <cstring>

#include "drv_platform.h"
#include "drvmem.h"
#include "drvservices.h"
#include "module_paths.h"
#include "page_store.h"
#include "rd_settings.h"
#include "spool_writer.h"
#include "tempfile.h"
#include "user_prompt.h"
#include "wtext.h"
#include "xl_encode.h"
#include "xl_ops.h"

namespace {

inline constexpr const char* kMacroName = "MACRO";

bool isSeparator(WCHAR c) { return c == WTEXT('\\') || c == WTEXT('/'); }

size_t length(LPCWSTR s) {
    size_t n = 0;
    while (s && s[n]) ++n;
    return n;
}

WCHAR fold(WCHAR c) { return c >= 'a' && c <= 'z' ? WCHAR(c - 'a' + 'A') : c; }

// One part of a path: [begin, end).
struct Part {
    LPCWSTR begin;
    size_t size;
};

bool partIs(const Part& p, const char* text) {
    const size_t n = std::strlen(text);
    if (p.size != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (fold(p.begin[i]) != WCHAR(text[i])) return false;
    return true;
}

// Names the file system takes as devices wherever they stand (CON, NUL, COM1 ...), with or
// without an extension and trailing dots or spaces.
bool isDeviceName(const Part& p) {
    size_t n = 0;
    while (n < p.size && p.begin[n] != '.') ++n;
    while (n > 0 && (p.begin[n - 1] == ' ' || p.begin[n - 1] == '.')) --n;
    const Part base{p.begin, n};
    for (const char* d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (partIs(base, d)) return true;
    if (n == 4 && base.begin[3] >= '1' && base.begin[3] <= '9') {
        const Part stem{base.begin, 3};
        if (partIs(stem, "COM") || partIs(stem, "LPT")) return true;
    }
    return false;
}

// The parts of `s` between separators (empty ones skipped); false when one of them is "..",
// a device name or holds a colon (beyond a leading drive), which the form folder never needs.
bool splitChecked(LPCWSTR s, Part* parts, size_t room, size_t* count) {
    *count = 0;
    size_t i = 0;
    const size_t n = length(s);
    // A drive letter and its colon lead the first part.
    const bool drive = n >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
    while (i < n) {
        while (i < n && isSeparator(s[i])) ++i;
        const size_t start = i;
        while (i < n && !isSeparator(s[i])) ++i;
        if (i == start) break;
        const Part p{s + start, i - start};
        for (size_t k = 0; k < p.size; ++k)
            if (p.begin[k] == ':' && !(drive && start == 0 && k == 1)) return false;
            else if (p.begin[k] < 0x20) return false;
        if (partIs(p, "..") || isDeviceName(p)) return false;
        if (*count == room) return false;
        parts[(*count)++] = p;
    }
    return true;
}

bool samePart(const Part& a, const Part& b) {
    if (a.size != b.size) return false;
    WCHAR x[kFormPathUnits], y[kFormPathUnits];
    if (a.size >= kFormPathUnits) return false;
    std::memcpy(x, a.begin, a.size * sizeof(WCHAR));
    std::memcpy(y, b.begin, b.size * sizeof(WCHAR));
    x[a.size] = y[b.size] = 0;
    return lstrcmpiW(x, y) == 0;
}

// A name that is a path as it stands: one holding a double backslash, or whose first backslash follows a colon.
bool isGivenPath(LPCWSTR name) {
    const size_t n = length(name);
    for (size_t i = 0; i + 1 < n; ++i)
        if (name[i] == '\\' && name[i + 1] == '\\') return true;
    for (size_t i = 0; i < n; ++i)
        if (name[i] == '\\') return i > 0 && name[i - 1] == ':';
    return false;
}

WCHAR* copyOf(LPCWSTR a, LPCWSTR b) {
    const size_t na = length(a), nb = length(b);
    if (na + nb + 1 > kFormPathUnits) return nullptr;
    auto* out = static_cast<WCHAR*>(Mem_Alloc(kFormPathUnits * sizeof(WCHAR)));
    if (!out) return nullptr;
    std::memcpy(out, a, na * sizeof(WCHAR));
    std::memcpy(out + na, b, nb * sizeof(WCHAR));
    out[na + nb] = 0;
    return out;
}

// The job's setting 1829 as the effective value gives it; null when it has none.
LPCWSTR settingName(DrvPdev* pdev) {
    WORD type = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (Setting_GetEffectiveEx(kSetFormFileName, &pdev->devmode, pdev->printerData, &type, &size, &value) || !value)
        return nullptr;
    return reinterpret_cast<LPCWSTR>(value);
}

bool extension(WCHAR* out) {
    HMODULE module = ResModule_Get();
    return module && LoadStringW(module, kStrFormExtension, out, int(kFormPathUnits)) > 0;
}

}  // namespace

WCHAR* FormFile_Folder() { return Path_GetSpecialFolderSlash(); }

WCHAR* FormFile_ResolvePath(LPCWSTR name) {
    if (!name || !name[0]) return nullptr;
    // UNC and device paths (\\server\share, \\.\ and \\?\) lead out of any folder of ours.
    if (isSeparator(name[0]) && isSeparator(name[1])) return nullptr;
    WCHAR* folder = FormFile_Folder();
    if (!folder) return nullptr;
    Part named[kFormPathUnits], inside[kFormPathUnits];
    size_t namedCount = 0, insideCount = 0;
    WCHAR* result = nullptr;
    if (splitChecked(name, named, kFormPathUnits, &namedCount) && namedCount > 0 &&
        splitChecked(folder, inside, kFormPathUnits, &insideCount)) {
        if (!isGivenPath(name)) {
            // A bare name, or one below the folder: no drive of its own.
            const bool drive = length(name) >= 2 && name[1] == ':';
            if (!drive) result = copyOf(folder, name);
        } else if (namedCount > insideCount) {
            bool within = true;
            for (size_t i = 0; within && i < insideCount; ++i) within = samePart(named[i], inside[i]);
            if (within) result = copyOf(name, WTEXT(""));
        }
    }
    Mem_Free(folder);
    return result;
}

int FormFile_JoinName(LPCWSTR folder, LPCWSTR file, LPCWSTR ext, WCHAR* out) {
    if (!folder || !file || !ext || !out) return -1;
    size_t nExt = length(ext);
    if (nExt > kFormExtensionMax) nExt = kFormExtensionMax;
    const size_t nFolder = length(folder), nFile = length(file);
    if (nFolder + nFile + 1 + nExt + 1 > kFormPathUnits) return -1;
    WCHAR* at = out;
    std::memcpy(at, folder, nFolder * sizeof(WCHAR));
    at += nFolder;
    std::memcpy(at, file, nFile * sizeof(WCHAR));
    at += nFile;
    *at++ = '.';
    std::memcpy(at, ext, nExt * sizeof(WCHAR));
    at[nExt] = 0;
    return 0;
}

WCHAR* FormFile_Path(DrvPdev* pdev) {
    if (!pdev) return nullptr;
    WCHAR* resolved = FormFile_ResolvePath(settingName(pdev));
    if (!resolved) return nullptr;
    WCHAR ext[kFormPathUnits] = {}, full[kFormPathUnits] = {};
    const bool named = extension(ext) && FormFile_JoinName(resolved, WTEXT(""), ext, full) == 0;
    Mem_Free(resolved);
    if (!named) return nullptr;
    auto* out = static_cast<WCHAR*>(Mem_Alloc(kFormPathUnits * sizeof(WCHAR)));
    if (!out) return nullptr;
    const DWORD n = GetShortPathNameW(full, out, DWORD(kFormPathUnits));
    if (n == 0 || n >= kFormPathUnits) {
        Mem_Free(out);
        return nullptr;
    }
    return out;
}

int FormFile_OutputPath(DrvPdev* pdev, WCHAR* out) {
    if (!pdev || !out) return -1;
    WCHAR* resolved = FormFile_ResolvePath(settingName(pdev));
    if (!resolved) return -1;
    size_t cut = 0;
    for (size_t i = 0; resolved[i]; ++i)
        if (isSeparator(resolved[i])) cut = i + 1;
    WCHAR folder[kFormPathUnits] = {}, file[kFormPathUnits] = {};
    std::memcpy(folder, resolved, cut * sizeof(WCHAR));
    std::memcpy(file, resolved + cut, (length(resolved) - cut) * sizeof(WCHAR));
    Mem_Free(resolved);
    // A name without a folder, or a folder without a name, makes no form file.
    if (cut == 0 || !file[0]) return -1;
    folder[cut - 1] = 0;
    // The user was told why the folder is not there: whatever the answer, there is no form.
    if (Dir_CreatePath(ResModule_Get(), folder) != 0) return -2;
    folder[cut - 1] = '\\';
    WCHAR shortFolder[kFormPathUnits] = {}, ext[kFormPathUnits] = {};
    const DWORD n = GetShortPathNameW(folder, shortFolder, DWORD(kFormPathUnits));
    if (n == 0 || n >= kFormPathUnits - 1) return -1;
    if (!isSeparator(shortFolder[n - 1])) shortFolder[n] = '\\', shortFolder[n + 1] = 0;
    if (!extension(ext)) return -1;
    return FormFile_JoinName(shortFolder, file, ext, out);
}

int FormFile_SetOutput(DrvPdev* pdev) {
    if (!pdev || !pdev->spoolWriter) return -1;
    SpoolWriter* w = pdev->spoolWriter;
    WCHAR path[kFormPathUnits] = {};
    const int made = FormFile_OutputPath(pdev, path);
    if (made == -2) return -1;
    w->fileErrorText = kStrFormFileWriteFailed;
    // A new form takes the old one's name only once written whole (HeldReplay_WriteFormFile).
    if (made == 0 && SpoolWriter_RedirectToFileWhole(w, path) == 0) return 0;
    // A name the form folder does not take, or a file that cannot be made: the writer's own
    // message, and no form.
    (void)Prompt_Ask({PromptKind::SpoolFileFailed, w->resourceModule, WTEXT(' '), UINT(w->fileErrorText)});
    return -1;
}

int Pdev_OpenSaveFile(DrvPdev* pdev) { return FormFile_SetOutput(pdev); }

int FormFile_WriteInfoComments(DrvPdev* pdev, BYTE colourMode) {
    if (!pdev) return -1;
    const int mode = (colourMode & 0xF) == 1 ? 1 : (colourMode & 0xF) == 2 ? 2 : 0;
    const struct {
        const char* prefix;
        int value;
    } comments[] = {{"FormResoX=", pdev->resolutionX}, {"FormResoY=", pdev->resolutionY}, {"ColorMode=", mode}};
    int rc = 0;
    for (const auto& c : comments) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%d", c.prefix, c.value);
        rc |= Xl_WriteComment(pdev, text);
    }
    return rc ? -1 : 0;
}

int FormOverlay_Prepare(DrvPdev* pdev, bool define, FormOverlayPage* page) {
    if (!pdev || !page) return -1;
    *page = FormOverlayPage{};
    if (!pdev->jobLayout.formOverlay) return 0;
    WCHAR* path = FormFile_Path(pdev);
    if (!path) return 0;
    DWORD size = 0;
    BYTE colour = 0;
    int rc = 0;
    if (FormFile_Scan(nullptr, path, &size, &colour, nullptr, nullptr, 0, 0)) {
        page->size = size;
        page->colourMode = colour;
    }
    if (define && page->size) {
        // A page being held goes out later, in reverse order after the pages that execute the
        // form: the definition goes to the printer now, ahead of every page of the session.
        SpoolWriter* w = pdev->spoolWriter;
        const bool held = w && w->mode == kSpoolPageStore;
        if (held && SpoolWriter_SetMode(w, kSpoolPrinter)) {
            Mem_Free(path);
            return -1;
        }
        rc = Xl_BeginStream(pdev, kMacroName) | Xl_ReadStream(pdev, size) | Xl_PutDataLength(pdev, size);
        DWORD copied = 0;
        // The file was read whole a moment ago: a copy that differs means it changed, and the
        // stream's declared length no longer holds.
        if (!rc && (!FormFile_Scan(pdev, path, &copied, nullptr, nullptr, nullptr, pdev->resolutionX,
                                   pdev->resolutionY) ||
                    copied != size))
            rc = -1;
        if (!rc) rc = Xl_EndStream(pdev);
        if (!rc) pdev->jobLayout.formMacroDefined = 1;
        if (held && SpoolWriter_SetMode(w, kSpoolPageStore)) rc = -1;
    }
    Mem_Free(path);
    return rc ? -1 : 0;
}

int FormOverlay_Execute(DrvPdev* pdev, const FormOverlayPage* page) {
    if (!pdev || !page) return -1;
    if (!pdev->jobLayout.formOverlay || !page->size || !pdev->jobLayout.formMacroDefined ||
        (pdev->heldState & kHeldOwnPage))
        return 0;
    return Xl_PushGS(pdev) || Xl_ExecStream(pdev, kMacroName) || Xl_PopGS(pdev) ? -1 : 0;
}
