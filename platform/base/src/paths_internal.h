// Helpers the path, file and profile calls share: Windows-form path arithmetic, name folding,
// errno translation and the process environment.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace plat::paths {

// Windows compares file, section, key and variable names case-insensitively with its own
// upper-case table; this covers the scripts the suite's names use (Latin, Greek, Cyrillic).
char16_t foldChar(char16_t c);
bool foldEqual(std::u16string_view a, std::u16string_view b);
std::u16string foldString(std::u16string_view s);

// The fully qualified Windows form of a path ("X:\a\b" or "\\server\share\a"), with '/' taken
// as '\', '.' and '..' resolved and a trailing separator kept. A Linux path (leading '/') comes
// back in its Z: form. Empty when the path is empty or has no usable form.
std::u16string fullWindowsPath(std::u16string_view path);

// True when a component of the path holds a character Windows never allows in a name.
bool hasInvalidNameChars(std::u16string_view fullPath);

// Last component of a Windows-form path ("" when it ends with a separator).
std::u16string_view lastComponent(std::u16string_view path);

// The error Windows gives for a name that does not exist: ERROR_FILE_NOT_FOUND when its folder
// exists, else ERROR_PATH_NOT_FOUND.
DWORD missingError(const std::filesystem::path& hostPath);

// The Windows error for an errno value from a file system call.
DWORD errorFromErrno(int e);

// FILETIME counts 100 ns from 1601-01-01 UTC.
FILETIME toFileTime(const struct timespec& ts);
struct timespec fromFileTime(const FILETIME& ft);

// The simulated machine's fixed folders, in Windows form without a trailing separator.
std::u16string windowsDirectory();
std::u16string systemDirectory();
std::u16string userProfileDirectory();

// The process's Windows environment (names case-insensitive).
std::optional<std::u16string> getEnv(std::u16string_view name);
// Forgets every variable set in this process; the next use seeds them again.
void resetEnvironment();
// Forgets the current directory set in this process; the next use takes the Linux one again.
void resetCurrentDirectory();

// ANSI (CP_ACP) text of the A calls and of ANSI files; characters the page lacks become its
// default character.
std::u16string acpToWide(std::string_view s);
std::string wideToAcp(std::u16string_view s);
// A caller's ANSI argument in UTF-16; nullopt for NULL.
std::optional<std::u16string> wideArg(const char* s);
// Copies for the calls that return the length stored, or the size needed with the terminator.
DWORD copyOutA(std::string_view s, char* buf, DWORD size);

// Creates the standard folders of the machine under the current host root if missing.
void ensureLayout();

}  // namespace plat::paths
