// File groups of the Files document: one group read into the engine's record (where its files
// lie on the medium, below the download root or at a web address, the temporary folder they are
// fetched into) and brought in from the first place that has it. A download is verified against
// the group's SHA-256 before anything of it runs; the medium's own files are trusted as the
// medium is.
#pragma once

#include <windows.h>

#include "MISCRoutines.h"
#include "PlaceholderValues.h"
#include "ZantoXmlParser.h"
#include "wtext.h"

inline constexpr size_t kGroupText = 2000;
inline constexpr size_t kGroupShort = 260;

struct FileGroupRecord {
    WCHAR LocationOrder[kGroupShort];
    WCHAR CdPath[kGroupText];
    WCHAR HdPath[kGroupText];
    WCHAR WebPath[kGroupText];
    WCHAR TempPath[kGroupText];
    WCHAR WebRoot[kGroupText];
    WCHAR ExeName[kGroupShort];
    LONG IsFolderOnCd;
    LONG RunAsExe;
    WCHAR ResolvedPath[kGroupText];
    // The package's SHA-256 as 64 hexadecimal digits ("FileGroupSHA256"), empty when not given.
    WCHAR Sha256[72];
};

struct FileGroupFetchRecord {
    DWORD IsFolder = 0;
    LONG RunAsExe = 0;
    WCHAR Path[kGroupText] = {};
    // The digest a download must have; a download without one, or with another, is deleted.
    WCHAR Sha256[72] = {};
    // Set when a downloaded file was refused by its digest.
    bool VerifyFailed = false;
};

enum FileGroupLocation : int { kLocationNone = 0, kLocationCd = 1, kLocationHd = 2, kLocationWeb = 3 };

// Where the routines' file operations go: the process's helper object.
void SetFileGroupHelper(_IMISCRoutines* misc);

// 1 when the group names at least one place (a CD, HD or web text after substitution).
int LookUpFileGroup(const WCHAR* name, FileGroupRecord& record, const XmlDomNode* admin, const XmlDomNode* files,
                    PlaceholderValues* options);

int FetchFileGroup(FileGroupFetchRecord& fetch, const WCHAR* order, const WCHAR* cdPath, WCHAR* hdPath,
                   const WCHAR* webPath, const WCHAR* tempPath, const WCHAR* webRoot, const LONG* isFolderOnCd,
                   const LONG* runAsExe, WCHAR* resolvedPath);
bool CopyFromMedia(FileGroupFetchRecord& fetch, const WCHAR* cdPath);
bool DownloadFromRoot(FileGroupFetchRecord& fetch, WCHAR* hdPath, const WCHAR* webRoot);
bool DownloadToTarget(FileGroupFetchRecord& fetch, const WCHAR* address);
bool EnsureTargetFolders(FileGroupFetchRecord& fetch, const WCHAR* path);
bool RunFileGroupProgram(FileGroupFetchRecord& fetch, const WCHAR* resolvedPath, int location, int waitMode,
                         const WCHAR* exeName, const LONG* isFolderOnCd, const LONG* runAsExe);

// The file name a download address gives: after its last "/", and after the last "=" of that;
// false for an address without "/" or with nothing after it.
bool DownloadFileName(const WCHAR* address, WCHAR* name, size_t chars);
// Whether the file's SHA-256 is the hexadecimal digest (either letter case).
bool FileHasDigest(const WCHAR* path, const WCHAR* hexDigest);
