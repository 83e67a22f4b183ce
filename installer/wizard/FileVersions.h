// File versions and file administration for the installer programs that place files: the list
// of names they exchange, folder and file operations, and the version comparisons that decide
// whether a file of the system folder is replaced.
#pragma once

#include "QueueWizardApi.h"
#include "ZantoContainers.h"

class QUEUEWIZARD_API CFileNamesContainer : public CZantoVector<WCHAR> {
public:
    CFileNamesContainer() = default;
    ~CFileNamesContainer() override;
    void AddItem(const WCHAR* name);
    // The index (0 for a null name).
    int InsertItem(const WCHAR* name, int index);
    const WCHAR* GetItem(int index);
    const WCHAR* operator[](int index) { return GetItem(index); }
    int GetSize() const { return int(CZantoVector::GetSize()); }
    // The index, or -1 when it is out of range.
    int RemoveItem(int index);
};

class QUEUEWIZARD_API CFileAdminister {
public:
    // 1, else the system's error code.
    DWORD CreateDir(const WCHAR* path);
    DWORD RemoveDir(const WCHAR* path);
    // 1 when something matched and the container is not empty; 0 for a null argument, a folder
    // and pattern of 244 characters or more, or nothing found.
    int GetFileNamesFromDir(const WCHAR* folder, const WCHAR* pattern, CFileNamesContainer* names);
    // The number of listed files copied, replacing (names of at most 64 characters).
    int CopyAllToDestination(const WCHAR* source, const WCHAR* destination, CFileNamesContainer* names);
    // 1 when files matched and every one was deleted.
    int RemoveFilesFromDir(const WCHAR* folder, const WCHAR* pattern);
};

class QUEUEWIZARD_API CFileVersion {
public:
    // Non-zero when the file's fixed version record was read.
    int GetFileVersion(const WCHAR* name, const WCHAR* folder, VS_FIXEDFILEINFO* out);
    // 0 on success, else the system's error code.
    DWORD Get(const WCHAR* name, const WCHAR* folder, VS_FIXEDFILEINFO& out);
    // 1 when b's file version is higher than a's.
    int CompareStuctures(const VS_FIXEDFILEINFO* a, const VS_FIXEDFILEINFO* b);
    int VerifyFileExist(const WCHAR* path);
    int VerifyFileExistOnSystem(const WCHAR* name);
    // 1 when the name is in the system folder and the folder's file has the higher version.
    int VerifyForUpdate(const WCHAR* name, const WCHAR* folder);
    // 1 when the source's file must replace the destination's (a newer version, or no readable
    // destination version and the copy made); 0 when the source's version cannot be read.
    int VerifyForUpdate(const WCHAR* name, const WCHAR* source, const WCHAR* destination);
    // Installs the file from the source folder into the destination (the system folder when
    // null) through the version library, forced, where it is installed somewhere already; 1 when
    // the forced install reports no condition, 0 for a file installed nowhere.
    int InstallToSystem(const WCHAR* name, const WCHAR* source, const WCHAR* destination);
};
