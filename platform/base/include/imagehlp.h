// The image helper library's one call the suite makes: making a folder path.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Makes every folder of the ANSI path up to its last backslash (what follows it names a file
// and is not made), each missing one as CreateDirectoryA makes it. TRUE when they all exist
// afterwards; FALSE with the last error of the first that could not be made.
WINBASEAPI BOOL WINAPI MakeSureDirectoryPathExists(PCSTR DirPath);

#ifdef __cplusplus
}
#endif
