// CCabFileMpt: cabinet files on disk unpacked into a folder through the system's cabinet
// iteration, with a policy for files that are there already, whole or one file by name.
#pragma once

#include "CXString.h"

// What happens to a file that exists at its destination.
enum _CAB_OverwriteFlags {
    CAB_OVERWRITE_NEVER = 0,
    CAB_OVERWRITE_IF_OLDER = 1,  // only when its date is earlier than the cabinet's copy's
    CAB_OVERWRITE_ALWAYS = 2,
};

class SETUPCORE_API CCabFileMpt {
public:
    // Result codes besides the system's error codes.
    static constexpr int kNoProblem = 0;
    static constexpr int kCannotCreateFolder = 5501;  // the extraction was given up
    static constexpr int kFileNotExtracted = 5502;    // nothing in the cabinet matched the name
    static constexpr int kKeptNotOlder = 5503;
    static constexpr int kKeptReadOnly = 5504;

    CCabFileMpt();
    CCabFileMpt(const CCabFileMpt& other);
    CCabFileMpt& operator=(const CCabFileMpt& other);
    virtual ~CCabFileMpt();

    // Every file of the cabinet into folder. TRUE on success; result is the code above, or the
    // system's error when the cabinet cannot be processed or a file cannot be written.
    // An entry whose name would lead out of folder (absolute, with a drive, with a ".."
    // component, or through a symbolic link or junction that sits inside folder) is never
    // written: the rest is unpacked and the call ends FALSE with ERROR_BAD_PATHNAME.
    BOOL ExtractCabFile(CXString& cabinet, CXString& folder, int& result, _CAB_OverwriteFlags policy);
    // The first file whose destination path contains fileName (without regard to case). TRUE
    // with 0 when it was written or kept by the policy; 5502 when no file matched.
    BOOL ExtractCabFile(CXString& cabinet, CXString& folder, CXString& fileName, int& result,
                        _CAB_OverwriteFlags policy);

    // Creates every missing folder of the folder part of path (before its last backslash):
    // TRUE when it exists already or a folder was created.
    static BOOL CreateDirectoryW(CXString& path);

private:
    BOOL extract(CXString& cabinet, CXString& folder, const CXString* fileName, int& result,
                 _CAB_OverwriteFlags policy);
};
