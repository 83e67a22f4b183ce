// PrintJob and Spooler over the spooler's job and printer records.
#include "PrintJob.h"

#include <winspool.h>

#include "Printer.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

const LONG kCleared = -1;
const int kKeyNameLength = 40;
const DWORD kReadWriteAppend = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA;  // 7

}  // namespace

PrintJob::PrintJob() : m_level(0) {}

PrintJob::PrintJob(HANDLE printer, DWORD job, DWORD level) : m_level(kCleared) { (void)GetJobInfo(printer, job, level); }

PrintJob::~PrintJob() = default;

BYTE* PrintJob::GetJobInfo(HANDLE printer, DWORD job, DWORD level) {
    if (!m_info.empty()) {
        m_info.clear();
        m_level = kCleared;
    }
    DWORD needed = 0;
    (void)GetJobW(printer, job, level, nullptr, 0, &needed);
    if (needed == 0) return nullptr;
    std::vector<BYTE> buffer(needed);
    if (!GetJobW(printer, job, level, buffer.data(), needed, &needed))
        ZANTO_THROW(ExceptionPrintJobFailure, "PrintJob::GetJobInfo", CXString());
    m_info.swap(buffer);
    m_level = LONG(level);
    return m_info.data();
}

BYTE* PrintJob::GetJobInfoPtr() { return m_info.empty() ? nullptr : m_info.data(); }
DWORD PrintJob::GetJobInfoSize() const { return DWORD(m_info.size()); }

CXString PrintJob::GetLumoraPrintJobIDkey(HANDLE printer, DWORD job, CXString& name) {
    CXString time;
    try {
        PrintJob record;
        if (const auto* one = reinterpret_cast<const JOB_INFO_1W*>(record.GetJobInfo(printer, job, 1))) {
            const SYSTEMTIME& t = one->Submitted;
            time = ZantoUtilities::formatString(WTEXT("%02d%02d%02d%02d"), int(t.wHour), int(t.wMinute), int(t.wSecond),
                                                int(t.wMilliseconds / 10));
        }
    } catch (const ExceptionPrintJobFailure&) {
        // No record: the key is the name part alone.
    }
    CXString key = ZantoUtilities::formatString(WTEXT("8%-39s"), static_cast<const WCHAR*>(name));
    if (key.GetLength() > kKeyNameLength) key = key.Left(kKeyNameLength);
    return key + time;
}

Spooler::Spooler() : m_capabilities(0) {}
Spooler::~Spooler() = default;

unsigned long long Spooler::GetCapabilities() {
    ZANTO_THROW(ExceptionSpoolerFailure, "Spooler::GetCapabilities", CXString());
}

bool Spooler::IsPrintToFile(HANDLE printer, const CXString& path) {
    if (path.IsEmpty()) return false;
    Printer queue;
    CXString port;
    if (queue.GetPrinterPort(printer, port) && port.CompareNoCase(path) == 0) return false;
    HANDLE file = CreateFileW(path, kReadWriteAppend, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    const bool isFile = GetFileInformationByHandle(file, &information) != FALSE;
    (void)CloseHandle(file);
    return isFile;
}
