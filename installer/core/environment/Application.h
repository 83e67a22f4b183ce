// Application: the program a library loaded into another process serves (its path, file name,
// version and description), seen through the hosts that print for others; and the page set-up
// of the document a running word processor or presentation program has open, read through
// automation.
#pragma once

#include "CXString.h"

class SETUPCORE_API Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The executable, lower case, without quotes, up to its first ".exe"; from the command line
    // when the module path has none.
    CXString GetCallingApplicationPathAndFilename();
    // As above, but the shell ("explorer.exe") for a thread without a focus window, the
    // foreground window's program for the spooler's 32-bit host, and the DLL and entry point for
    // the shell's DLL runner.
    CXString GetCallingApplicationOrDllPathAndFilename();
    CXString GetCallingApplicationFilename();
    CXString GetCallingApplicationFilenameWithoutExtensionOrSpaces();
    // "a.b.c.d", empty when the file has no version.
    CXString GetCallingApplicationOrDllVersionString();
    // The version resource's description in the user's language, else of the translation closest
    // to it; empty without a version resource. ExceptionApplicationFailure for an empty path, a
    // resource without translations, or a translation without description, product or internal
    // name.
    CXString GetCallingApplicationDescription();
    CXString GetCallingApplicationDescription(const CXString& path);
    // The office binder's temporary spool file: ".tmp" and "\obd" in the path, without case.
    bool IsMsBinderTempSpoolFile(CXString path);
};

// The first section's paper size code, page width and height in points, and whether it is
// portrait, of the running word processor's active document; false when any could not be read
// (the values read before keep them). Never throws.
SETUPCORE_API bool GetWordPageSizeAndOrientation(int* paperSize, double* width, double* height, bool* portrait);
// Whether the running presentation program's active presentation has vertical slides.
SETUPCORE_API bool GetPowerPointOrientation(bool* portrait);
