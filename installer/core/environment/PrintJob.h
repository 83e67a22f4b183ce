// PrintJob: one job's information record from the spooler, and the job identification key of
// the maker's printers built from it.
#pragma once

#include <vector>

#include "CXString.h"

class SETUPCORE_API PrintJob {
public:
    PrintJob();
    // ExceptionPrintJobFailure as GetJobInfo throws it.
    PrintJob(HANDLE printer, DWORD job, DWORD level);
    virtual ~PrintJob();

    // The record, or null when the spooler knows no such job; ExceptionPrintJobFailure when the
    // job is there but cannot be read.
    BYTE* GetJobInfo(HANDLE printer, DWORD job, DWORD level);
    BYTE* GetJobInfoPtr();
    DWORD GetJobInfoSize() const;

    // "8", the name padded to 39 characters (40 in all at most), then the job's submission time
    // as hours, minutes, seconds and hundredths when its record can be read.
    CXString GetLumoraPrintJobIDkey(HANDLE printer, DWORD job, CXString& name);

private:
    LONG m_level;
    std::vector<BYTE> m_info;
};

// Spooler: services of the print spooler itself.
class SETUPCORE_API Spooler {
public:
    Spooler();
    virtual ~Spooler();
    // Not available: always ExceptionSpoolerFailure.
    unsigned long long GetCapabilities();
    // Whether path names a file the queue prints to: not its own port, and a file that can be
    // opened (made empty when it was not there) for reading and writing.
    bool IsPrintToFile(HANDLE printer, const CXString& path);

private:
    unsigned long long m_capabilities;
};
