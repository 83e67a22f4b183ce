// The installer programs' shared toolbox of system chores, one object a process, reached through
// its interface by slot: version texts, administrator and sharing checks, IPv4 address checks,
// processes, files and folders, shortcuts, COM server registration, printer names and fitting a
// text into a control. Every operation answers through its result (1 done, 0 not, unless a slot
// says otherwise) and none throws.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include "wtext.h"

// The OS kinds the installer tells apart.
enum MiscOsKind : int {
    kOsKind9x = 0,
    kOsKindNt4 = 1,
    kOsKind2000 = 2,
    kOsKindXp = 3,
    kOsKind2003 = 4,
    kOsKind60 = 5,
    kOsKindOther = 6,
};

// Results of slots 17 and 23.
constexpr DWORD kMiscSumFailed = 13;
enum MiscVersionOrder : int {
    kVersionNeither = 0,
    kVersionEqual = 1,
    kVersionSecondNewer = 2,
    kVersionFirstNewer = 4,
};

// Slot 39's results.
enum MiscKillResult : int { kKillNotEnded = 0, kKillClosed = 1, kKillTerminated = 2 };

// The relative id of the built-in Administrators group (S-1-5-32-544).
constexpr DWORD kAdministratorsRid = 544;

struct _IMISCRoutines {
    virtual DWORD VersionTextToNumber(const WCHAR* text) = 0;                                       // 0
    virtual int GetLanguageCode(WCHAR* buffer, DWORD bytes) = 0;                                    // 1
    virtual int DeleteFolderTree(const WCHAR* folder, const WCHAR* pattern) = 0;                    // 2
    // A new copy the caller frees with delete[].
    virtual WCHAR* LoadResourceString(UINT id, HMODULE module) = 0;                                 // 3
    virtual BOOL IsBuiltinGroupMember(DWORD rid) = 0;                                               // 4
    virtual int ShowRestartDialog(HWND owner, void* unused, const WCHAR* prompt, DWORD flags) = 0;  // 5
    virtual BOOL ForceDeleteFile(const WCHAR* path) = 0;                                            // 6
    virtual int CopyMatchingFiles(const WCHAR* pattern, const WCHAR* source, const WCHAR* destination, BOOL overwrite,
                                  BOOL removeSource) = 0;  // 7
    virtual BOOL IsContiguousMask(DWORD mask) = 0;                                          // 8
    virtual BOOL HasHostPart(DWORD address, DWORD mask) = 0;                                // 9
    virtual BOOL ResolveIPv4Address(const WCHAR* name, WCHAR* buffer, DWORD bytes, int mode) = 0;  // 10
    virtual BOOL IsSharingEnabled(BOOL fileSharing) = 0;                                           // 11
    virtual DWORD ReadMachineDword(const WCHAR* key, const WCHAR* value) = 0;                      // 12
    virtual LONG WriteMachineDword(const WCHAR* key, const WCHAR* value, DWORD number) = 0;        // 13
    virtual BOOL RunProcess(const WCHAR* program, const WCHAR* commandLine, int waitMode, HANDLE* processOut) = 0;  // 14
    virtual int GetTempFolder(WCHAR* buffer, DWORD chars) = 0;                                                      // 15
    virtual BOOL IsFileLocked(const WCHAR* path) = 0;                                                               // 16
    virtual DWORD ComputeFileSum(DWORD* sum, const WCHAR* path) = 0;                                                // 17
    virtual HRESULT SplitPath(const WCHAR* path, WCHAR* folder, DWORD folderBytes, WCHAR* name, DWORD nameChars) = 0;  // 18
    virtual DWORD GetDefaultPrinterName(WCHAR* buffer, DWORD bytes) = 0;                                               // 19
    virtual int GetPrinterDriverName(const WCHAR* printer, WCHAR* buffer, DWORD bytes) = 0;                            // 20
    virtual int GetBroadcastAddress(const WCHAR* address, const WCHAR* mask, WCHAR* result) = 0;                       // 21
    virtual BOOL ReadFileVersion(const WCHAR* path, WCHAR* text, DWORD bytes, WORD* a, WORD* b, WORD* c, WORD* d) = 0;  // 22
    virtual int CompareFileVersions(const WCHAR* name1, const WCHAR* folder1, const WCHAR* name2,
                                    const WCHAR* folder2) = 0;  // 23
    virtual BOOL CreateShortcut(const WCHAR* target, const WCHAR* path, const WCHAR* description,
                                const WCHAR* workingFolder) = 0;  // 24
    virtual BOOL CreateProgramsShortcut(const WCHAR* target, const WCHAR* relativePath, const WCHAR* description,
                                        const WCHAR* workingFolder) = 0;        // 25
    virtual BOOL DeleteShortcut(const WCHAR* path) = 0;                         // 26
    virtual BOOL DeleteProgramsShortcut(const WCHAR* relativePath) = 0;         // 27
    virtual BOOL CreateUrlShortcut(const WCHAR* url, const WCHAR* file) = 0;    // 28
    virtual BOOL CreateProgramsUrlShortcut(const WCHAR* url, const WCHAR* relativePath) = 0;  // 29
    virtual BOOL CreateFolderPath(const WCHAR* path, BOOL wholePath) = 0;                    // 30
    virtual int RegisterServer(const WCHAR* path, BOOL doRegister) = 0;                      // 31
    virtual BOOL GetSpecialFolder(WCHAR* buffer, int folderId) = 0;                          // 32
    virtual UINT GetSystemFolder(WCHAR* buffer, DWORD chars) = 0;                            // 33
    virtual UINT GetWindowsFolder(WCHAR* buffer, DWORD chars) = 0;                           // 34
    virtual int GetOsKind() = 0;                                                             // 35
    virtual BYTE Is64BitWindows() = 0;                                                       // 36
    virtual BYTE IsServerEdition(bool defaultValue) = 0;                                     // 37
    virtual int CopyNewerFiles(const WCHAR* pattern, const WCHAR* source, const WCHAR* destination,
                               BOOL removeSource) = 0;                                       // 38
    virtual int KillProcessByName(const WCHAR* name, DWORD waitMs, BOOL force) = 0;          // 39
    virtual BOOL EnablePrivilege(const WCHAR* privilege) = 0;                                // 40
    virtual BOOL FileExists(const WCHAR* path) = 0;                                          // 41
    virtual DWORD_PTR IsExecutableFile(const WCHAR* path) = 0;                               // 42
    virtual BOOL IsFolderEmpty(const WCHAR* folder) = 0;                                     // 43
    virtual BOOL FitTextToControl(HWND owner, HWND control, WCHAR* text, int length, BOOL setText, BOOL makeTooltip,
                                  TOOLINFOW* tooltip, WCHAR* tipText, BOOL stripMnemonics) = 0;  // 44

protected:
    ~_IMISCRoutines() = default;
};

class _MISCRoutines : public _IMISCRoutines {
public:
    _MISCRoutines();
    virtual ~_MISCRoutines();
    _MISCRoutines(const _MISCRoutines&) = delete;
    _MISCRoutines& operator=(const _MISCRoutines&) = delete;

    DWORD VersionTextToNumber(const WCHAR* text) override;
    int GetLanguageCode(WCHAR* buffer, DWORD bytes) override;
    int DeleteFolderTree(const WCHAR* folder, const WCHAR* pattern) override;
    WCHAR* LoadResourceString(UINT id, HMODULE module) override;
    BOOL IsBuiltinGroupMember(DWORD rid) override;
    int ShowRestartDialog(HWND owner, void* unused, const WCHAR* prompt, DWORD flags) override;
    BOOL ForceDeleteFile(const WCHAR* path) override;
    int CopyMatchingFiles(const WCHAR* pattern, const WCHAR* source, const WCHAR* destination, BOOL overwrite,
                          BOOL removeSource) override;
    BOOL IsContiguousMask(DWORD mask) override;
    BOOL HasHostPart(DWORD address, DWORD mask) override;
    BOOL ResolveIPv4Address(const WCHAR* name, WCHAR* buffer, DWORD bytes, int mode) override;
    BOOL IsSharingEnabled(BOOL fileSharing) override;
    DWORD ReadMachineDword(const WCHAR* key, const WCHAR* value) override;
    LONG WriteMachineDword(const WCHAR* key, const WCHAR* value, DWORD number) override;
    BOOL RunProcess(const WCHAR* program, const WCHAR* commandLine, int waitMode, HANDLE* processOut) override;
    int GetTempFolder(WCHAR* buffer, DWORD chars) override;
    BOOL IsFileLocked(const WCHAR* path) override;
    DWORD ComputeFileSum(DWORD* sum, const WCHAR* path) override;
    HRESULT SplitPath(const WCHAR* path, WCHAR* folder, DWORD folderBytes, WCHAR* name, DWORD nameChars) override;
    DWORD GetDefaultPrinterName(WCHAR* buffer, DWORD bytes) override;
    int GetPrinterDriverName(const WCHAR* printer, WCHAR* buffer, DWORD bytes) override;
    int GetBroadcastAddress(const WCHAR* address, const WCHAR* mask, WCHAR* result) override;
    BOOL ReadFileVersion(const WCHAR* path, WCHAR* text, DWORD bytes, WORD* a, WORD* b, WORD* c, WORD* d) override;
    int CompareFileVersions(const WCHAR* name1, const WCHAR* folder1, const WCHAR* name2, const WCHAR* folder2) override;
    BOOL CreateShortcut(const WCHAR* target, const WCHAR* path, const WCHAR* description, const WCHAR* workingFolder) override;
    BOOL CreateProgramsShortcut(const WCHAR* target, const WCHAR* relativePath, const WCHAR* description,
                                const WCHAR* workingFolder) override;
    BOOL DeleteShortcut(const WCHAR* path) override;
    BOOL DeleteProgramsShortcut(const WCHAR* relativePath) override;
    BOOL CreateUrlShortcut(const WCHAR* url, const WCHAR* file) override;
    BOOL CreateProgramsUrlShortcut(const WCHAR* url, const WCHAR* relativePath) override;
    BOOL CreateFolderPath(const WCHAR* path, BOOL wholePath) override;
    int RegisterServer(const WCHAR* path, BOOL doRegister) override;
    BOOL GetSpecialFolder(WCHAR* buffer, int folderId) override;
    UINT GetSystemFolder(WCHAR* buffer, DWORD chars) override;
    UINT GetWindowsFolder(WCHAR* buffer, DWORD chars) override;
    int GetOsKind() override;
    BYTE Is64BitWindows() override;
    BYTE IsServerEdition(bool defaultValue) override;
    int CopyNewerFiles(const WCHAR* pattern, const WCHAR* source, const WCHAR* destination, BOOL removeSource) override;
    int KillProcessByName(const WCHAR* name, DWORD waitMs, BOOL force) override;
    BOOL EnablePrivilege(const WCHAR* privilege) override;
    BOOL FileExists(const WCHAR* path) override;
    DWORD_PTR IsExecutableFile(const WCHAR* path) override;
    BOOL IsFolderEmpty(const WCHAR* folder) override;
    BOOL FitTextToControl(HWND owner, HWND control, WCHAR* text, int length, BOOL setText, BOOL makeTooltip,
                          TOOLINFOW* tooltip, WCHAR* tipText, BOOL stripMnemonics) override;

    // The three-letter code a locale's abbreviated language name stands for: a country's form of
    // a language maps to the language's main one (DES to DEU, ENZ to ENU, PTG to PTB); an
    // unknown one is kept.
    static void MapLanguageCode(const WCHAR* found, WCHAR* stored);

private:
    using SnapshotFunction = HANDLE(WINAPI*)(DWORD, DWORD);
    using WalkFunction = BOOL(WINAPI*)(HANDLE, LPPROCESSENTRY32W);

    // The programs menu folder slots 25, 27 and 29 join their paths to; false when there is none.
    bool programsFolder(WCHAR* buffer);
    // Slots 7 and 38 over one source folder: each matching file copied by the chooser's answer.
    int copyFiles(const WCHAR* pattern, const WCHAR* source, const WCHAR* destination, BOOL removeSource,
                  int (*choose)(_MISCRoutines& self, const WCHAR* name, const WCHAR* source, const WCHAR* destination,
                                BOOL overwrite),
                  BOOL overwrite);

    int m_osKind;
    BYTE m_64bit;
    BYTE m_server;
    WCHAR m_language[4];
    HMODULE m_module;
    WCHAR m_windowsFolder[MAX_PATH];
    WCHAR m_systemFolder[MAX_PATH];
    // Filled by slot 39 each time it runs.
    WalkFunction m_processNext;
    SnapshotFunction m_snapshot;
    HMODULE m_kernel;
};
