// RAW jobs: a document's bytes captured whole in a job file of the spool folder, and the job's
// record beside its printer in the registry store, so that another process can list and read
// what was printed.
//
// A writer killed mid-job leaves a record that says spooling, a record half made, or a file
// without a record. What a live writer holds it keeps open for writing, so whatever is neither
// complete nor held is debris: it is cleared away before a job starts and before the jobs are
// listed. Making a job and clearing debris take one machine-wide lock, so a job between its
// file and its record is never taken for debris.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "spool_handles.h"
#include "win/plat_services.h"
#include "spool_store.h"
#include "spool_testing.h"

namespace plat::spool {

namespace {

inline constexpr const char16_t* kSpoolDirectory = u"C:\\Windows\\System32\\spool\\PRINTERS";
inline constexpr const char16_t* kPrintKey = u"SYSTEM\\CurrentControlSet\\Control\\Print";
inline constexpr DWORD kMaxJobId = 99999;  // job files are named by five digits
inline constexpr const char16_t* kJobsLockName = u"Global\\M714e-Spooler-Jobs";
// Its holders only touch a few files and keys; a holder that died hands it on abandoned.
inline constexpr DWORD kJobsLockWaitMs = 30000;

std::u16string jobName(DWORD id) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%05u", unsigned(id));
    return plat::fromUtf8(digits);
}

std::u16string jobFilePath(DWORD id) { return std::u16string(kSpoolDirectory) + u"\\" + jobName(id) + u".SPL"; }
std::u16string jobsKeyPath(const std::u16string& printer) { return printerKeyPath(printer) + u"\\Jobs"; }
std::u16string jobKeyPath(const std::u16string& printer, DWORD id) {
    return jobsKeyPath(printer) + u"\\" + jobName(id);
}

// True while some open holds the job's file for writing: this open denies writing, which
// such an open cannot share. A file that is not there is not held.
bool jobFileHeld(DWORD id) {
    HANDLE file = CreateFileW(jobFilePath(id).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool jobFileExists(DWORD id) { return GetFileAttributesW(jobFilePath(id).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The number of a job key's or job file's five-digit name; 0 for another name.
DWORD jobNumber(std::u16string_view name) {
    if (name.size() != 5) return 0;
    DWORD id = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9') return 0;
        id = id * 10 + DWORD(c - u'0');
    }
    return id <= kMaxJobId ? id : 0;
}

std::vector<std::u16string> subkeyNames(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

// Clears away what writers that are gone left (called with the jobs lock held): every record
// that is not complete with its file, or whose file no writer holds, goes with its file, and
// every job file that no record names and no writer holds goes too.
void sweepDebris() {
    std::set<DWORD> kept;
    HKEY printers = openKey(kPrintersKey, false);
    for (const std::u16string& printer : printers ? subkeyNames(printers) : std::vector<std::u16string>()) {
        HKEY jobs = openKey(jobsKeyPath(printer), false);
        if (!jobs) continue;
        for (const std::u16string& name : subkeyNames(jobs)) {
            const DWORD id = jobNumber(name);
            // Held first, then the record: a writer marks its job complete before it lets the
            // file go, so a file no one holds has the record it will keep.
            bool keep = id && jobFileHeld(id);
            HKEY key = nullptr;
            if (!keep && id && RegOpenKeyExW(jobs, name.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
                keep = (readDword(key, u"Status") & JOB_STATUS_COMPLETE) && jobFileExists(id);
                RegCloseKey(key);
            }
            if (keep) {
                kept.insert(id);
                continue;
            }
            if (id) DeleteFileW(jobFilePath(id).c_str());
            (void)deleteTree(jobsKeyPath(printer) + u"\\" + name);  // a record gone already is as good
        }
        RegCloseKey(jobs);
    }
    if (printers) RegCloseKey(printers);

    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((std::u16string(kSpoolDirectory) + u"\\*.SPL").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::u16string name(found.cFileName);
        const DWORD id = name.size() == 9 ? jobNumber(std::u16string_view(name).substr(0, 5)) : 0;
        if (id && !kept.count(id) && !jobFileHeld(id)) DeleteFileW(jobFilePath(id).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Takes the next free job id by creating its file exclusively, so that two processes starting
// jobs at once never share one. The id after it is kept as a hint for the next job.
HANDLE createJobFile(DWORD* id) {
    HKEY print = openKey(kPrintKey, true);
    DWORD next = print ? readDword(print, u"NextJobId", 1) : 1;
    for (DWORD tries = 0; tries < kMaxJobId; ++tries, ++next) {
        if (next < 1 || next > kMaxJobId) next = 1;
        HANDLE file = CreateFileW(jobFilePath(next).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            *id = next;
            if (print) {
                writeDword(print, u"NextJobId", next >= kMaxJobId ? 1 : next + 1);
                RegCloseKey(print);
            }
            return file;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            if (print) RegCloseKey(print);
            SetLastError(error);
            return nullptr;
        }
    }
    if (print) RegCloseKey(print);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // every job id is taken
    return nullptr;
}

bool writeBinary(HKEY key, LPCWSTR value, const void* data, DWORD bytes) {
    return RegSetValueExW(key, value, 0, REG_BINARY, static_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
}

// The job's key; null once the printer (and with it the record) is gone.
HKEY openJobKey(const PrinterObject& printer, DWORD id) { return openKey(jobKeyPath(printer.name, id), false); }

// Each value is a store's transaction of its own: a page's end writes its count and size, and the
// status only when it changes (spooling stays spooling from the first page to the last).
bool recordProgress(const PrinterObject& printer, PrinterObject::Job& job, DWORD status) {
    HKEY key = openJobKey(printer, job.id);
    if (!key) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    bool ok = writeDword(key, u"Pages", job.pages) &&
              (status == job.recordedStatus || writeDword(key, u"Status", status)) &&
              RegSetValueExW(key, u"Size", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&job.size),
                             sizeof(job.size)) == ERROR_SUCCESS;
    if (ok) job.recordedStatus = status;
    RegCloseKey(key);
    if (!ok) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return ok;
}

void dropJob(const PrinterObject& printer, PrinterObject::Job& job) {
    if (job.file) CloseHandle(job.file);
    job.file = nullptr;
    DeleteFileW(jobFilePath(job.id).c_str());
    (void)deleteTree(jobKeyPath(printer.name, job.id));  // a job key left over names no file
}

// Closes the job's file and marks it complete; a job whose printer was deleted meanwhile is
// dropped. Called with jobLock held; the job is gone from the handle afterwards.
bool finishJob(PrinterObject& printer) {
    PrinterObject::Job& job = *printer.job;
    if (job.inPage) ++job.pages;
    job.inPage = false;
    bool ok = FlushFileBuffers(job.file) != FALSE;
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    // Complete before the file is let go: a spooling job whose file nobody holds is debris.
    if (ok && !recordProgress(printer, job, JOB_STATUS_COMPLETE)) {
        ok = false;
        error = GetLastError();
    }
    CloseHandle(job.file);
    job.file = nullptr;
    if (!ok) dropJob(printer, job);
    printer.job.reset();
    SetLastError(error);
    return ok;
}

// The handle's printer with its job lock held and an open job, or null with the error set.
struct OpenJob {
    std::shared_ptr<PrinterObject> printer;
    std::unique_lock<std::mutex> lock;
};
std::optional<OpenJob> openJob(HANDLE handle) {
    auto printer = printerFromHandle(handle);
    if (!printer) return std::nullopt;
    std::unique_lock lock(printer->jobLock);
    if (!printer->job) {
        SetLastError(ERROR_SPL_NO_STARTDOC);
        return std::nullopt;
    }
    return OpenJob{std::move(printer), std::move(lock)};
}

struct JobRecord {
    DWORD id = 0, status = 0, priority = 0, pages = 0;
    std::u16string printer, machine, user, document, datatype, driver;
    SYSTEMTIME submitted{};
    std::vector<BYTE> devmode;  // as the job started, checked whole; empty when none
};

std::vector<BYTE> readBinaryValue(HKEY key, LPCWSTR value) {
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_BINARY) return {};
    std::vector<BYTE> out(bytes);
    if (RegQueryValueExW(key, value, nullptr, &type, out.data(), &bytes) != ERROR_SUCCESS) return {};
    out.resize(bytes);
    return out;
}

std::vector<JobRecord> readJobs(const std::u16string& printer) {
    std::vector<JobRecord> out;
    HKEY jobs = openKey(jobsKeyPath(printer), false);
    if (!jobs) return out;
    for (DWORD index = 0;; ++index) {
        WCHAR name[64];
        DWORD length = 64;
        if (RegEnumKeyExW(jobs, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY key = nullptr;
        if (RegOpenKeyExW(jobs, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        JobRecord r;
        r.id = readDword(key, u"JobId");
        r.status = readDword(key, u"Status");
        r.priority = readDword(key, u"Priority", 1);
        r.pages = readDword(key, u"Pages");
        r.printer = printer;
        r.machine = readString(key, u"Machine").value_or(u"");
        r.user = readString(key, u"User").value_or(u"");
        r.document = readString(key, u"Document").value_or(u"");
        r.datatype = readString(key, u"Datatype").value_or(u"");
        r.driver = readString(key, u"Driver").value_or(u"");
        r.devmode = readBinaryValue(key, u"DevMode");
        if (!r.devmode.empty() && !devmodeFits(r.devmode.data(), r.devmode.size())) r.devmode.clear();
        DWORD type = 0, bytes = sizeof(r.submitted);
        RegQueryValueExW(key, u"Submitted", nullptr, &type, reinterpret_cast<BYTE*>(&r.submitted), &bytes);
        RegCloseKey(key);
        if (r.id) out.push_back(std::move(r));
    }
    RegCloseKey(jobs);
    std::sort(out.begin(), out.end(), [](const JobRecord& a, const JobRecord& b) { return a.id < b.id; });
    return out;
}

}  // namespace

void deleteJobFiles(const std::u16string& printer) {
    for (const JobRecord& job : readJobs(printer)) DeleteFileW(jobFilePath(job.id).c_str());
}

bool completeOpenJob(PrinterObject& printer) {
    std::lock_guard lock(printer.jobLock);
    return !printer.job || finishJob(printer);
}

}  // namespace plat::spool

using namespace plat::spool;

namespace {

std::mutex& writeSizesLock() {
    static std::mutex m;
    return m;
}
std::vector<DWORD>& recordedWriteSizes() {
    static std::vector<DWORD> sizes;
    return sizes;
}

}  // namespace

WINBASEAPI std::vector<DWORD> plat::spooler::writeSizes() {
    std::lock_guard<std::mutex> hold(writeSizesLock());
    return recordedWriteSizes();
}

WINBASEAPI void plat::spooler::clearWriteSizes() {
    std::lock_guard<std::mutex> hold(writeSizesLock());
    recordedWriteSizes().clear();
}

extern "C" {

WINBASEAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return 0;
    if (!plat::serviceRunning(u"Spooler")) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return 0;
    }
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return 0;
    }
    auto* info = reinterpret_cast<DOC_INFO_1W*>(pDocInfo);
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (info->pOutputFile && info->pOutputFile[0]) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    if (!(printer->access & (PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    std::lock_guard lock(printer->jobLock);
    if (printer->job) {
        SetLastError(ERROR_INVALID_PRINTER_STATE);
        return 0;
    }
    HKEY printerKey = openPrinterKey(*printer);
    if (!printerKey) return 0;
    std::u16string datatype = readString(printerKey, u"Datatype").value_or(u"RAW");
    const std::u16string driver = readString(printerKey, u"Printer Driver").value_or(u"");
    // The job keeps the device mode it starts with: the printer's, as level 2 answers it.
    std::vector<BYTE> devmode;
    {
        DWORD needed = 0;
        (void)GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
        std::vector<BYTE> answer(needed);
        if (needed && GetPrinterW(hPrinter, 2, answer.data(), needed, &needed)) {
            const auto* two = reinterpret_cast<const PRINTER_INFO_2W*>(answer.data());
            if (two->pDevMode) {
                const BYTE* bytes = reinterpret_cast<const BYTE*>(two->pDevMode);
                devmode.assign(bytes, bytes + devmodeBytes(bytes));
            }
        }
    }
    if (info->pDatatype && info->pDatatype[0]) datatype = info->pDatatype;
    if (lstrcmpiW(datatype.c_str(), u"RAW") != 0) {
        RegCloseKey(printerKey);
        SetLastError(ERROR_INVALID_DATATYPE);
        return 0;
    }

    const MachineTurn jobsLock(kJobsLockName, kJobsLockWaitMs);  // job starts and the debris sweep
    if (!jobsLock.held()) {
        RegCloseKey(printerKey);
        return 0;
    }
    sweepDebris();
    PrinterObject::Job job;
    job.file = createJobFile(&job.id);
    if (!job.file) {
        RegCloseKey(printerKey);
        return 0;
    }
    SYSTEMTIME submitted{};
    GetSystemTime(&submitted);
    // Below the printer's open key, so that a printer deleted meanwhile is not made again.
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(printerKey, (u"Jobs\\" + jobName(job.id)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr);
    RegCloseKey(printerKey);
    bool ok = rc == ERROR_SUCCESS && writeDword(key, u"JobId", job.id) && writeString(key, u"Document", info->pDocName) &&
              writeString(key, u"Datatype", u"RAW") && writeString(key, u"User", plat::hostUserName().c_str()) &&
              writeString(key, u"Machine", plat::hostComputerName().c_str()) &&
              writeString(key, u"Spool File", jobFilePath(job.id).c_str()) && writeDword(key, u"Priority", 1) &&
              writeBinary(key, u"Submitted", &submitted, sizeof(submitted)) && writeString(key, u"Driver", driver.c_str()) &&
              (devmode.empty() || writeBinary(key, u"DevMode", devmode.data(), DWORD(devmode.size()))) &&
              recordProgress(*printer, job, JOB_STATUS_SPOOLING);
    if (key) RegCloseKey(key);
    if (!ok) {
        dropJob(*printer, job);
        SetLastError(rc != ERROR_SUCCESS ? DWORD(rc) : DWORD(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
    printer->job = job;
    SetLastError(ERROR_SUCCESS);
    return job.id;
}

WINBASEAPI BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
    auto open = openJob(hPrinter);
    if (!open) return FALSE;
    PrinterObject::Job& job = *open->printer->job;
    // A page started over an open one ends that one first.
    if (job.inPage) ++job.pages;
    job.inPage = true;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    {
        std::lock_guard<std::mutex> hold(writeSizesLock());
        recordedWriteSizes().push_back(cbBuf);
    }
    if (pcWritten) *pcWritten = 0;
    auto open = openJob(hPrinter);
    if (!open) return FALSE;
    if (!pcWritten || (!pBuf && cbBuf)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PrinterObject::Job& job = *open->printer->job;
    DWORD written = 0;
    if (cbBuf && !WriteFile(job.file, pBuf, cbBuf, &written, nullptr)) return FALSE;
    job.size += written;
    *pcWritten = written;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
    auto open = openJob(hPrinter);
    if (!open) return FALSE;
    PrinterObject::Job& job = *open->printer->job;
    if (job.inPage) ++job.pages;
    job.inPage = false;
    if (!recordProgress(*open->printer, job, JOB_STATUS_SPOOLING)) return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
    auto open = openJob(hPrinter);
    if (!open) return FALSE;
    return finishJob(*open->printer) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
    auto open = openJob(hPrinter);
    if (!open) return FALSE;
    dropJob(*open->printer, *open->printer->job);
    open->printer->job.reset();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // extern "C"

namespace {

// Level-1 records of the jobs given, their strings after them; the first at queue position
// `position`. False (ERROR_INSUFFICIENT_BUFFER with the size needed) when the buffer is short.
bool packJobs(const std::vector<const JobRecord*>& jobs, DWORD position, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
    const std::u16string* noStatus = nullptr;
    Packer packer(jobs.size() * sizeof(JOB_INFO_1W));
    for (const JobRecord* r : jobs)
        for (const std::u16string* s : std::initializer_list<const std::u16string*>{&r->printer, &r->machine, &r->user, &r->document, &r->datatype, noStatus})
            packer.add(s);
    if (!fitsOrFail(packer.needed(), pJob, cbBuf, pcbNeeded)) return false;
    std::vector<LPWSTR> at = packer.write(pJob);
    for (size_t i = 0; i < jobs.size(); ++i) {
        const JobRecord& r = *jobs[i];
        const LPWSTR* s = &at[i * 6];
        JOB_INFO_1W info{};
        info.JobId = r.id;
        info.pPrinterName = s[0];
        info.pMachineName = s[1];
        info.pUserName = s[2];
        info.pDocument = s[3];
        info.pDatatype = s[4];
        info.pStatus = s[5];
        info.Status = r.status;
        info.Priority = r.priority;
        info.Position = DWORD(position + i);
        info.TotalPages = r.pages;
        info.PagesPrinted = r.status & JOB_STATUS_COMPLETE ? r.pages : 0;
        info.Submitted = r.submitted;
        std::memcpy(pJob + i * sizeof(JOB_INFO_1W), &info, sizeof(info));
    }
    return true;
}

// The level-2 record of one job, its strings and device mode after it.
bool packJobTwo(const JobRecord& r, DWORD position, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
    const std::u16string* none = nullptr;
    static const std::u16string processor = u"WinPrint";
    Packer packer(sizeof(JOB_INFO_2W));
    for (const std::u16string* s : std::initializer_list<const std::u16string*>{
             &r.printer, &r.machine, &r.user, &r.document, &r.user, &r.datatype, &processor, none, &r.driver, none})
        packer.add(s);
    const DWORD devmodeAt = (packer.needed() + 7) & ~DWORD(7);
    const DWORD needed = r.devmode.empty() ? packer.needed() : devmodeAt + DWORD(r.devmode.size());
    if (!fitsOrFail(needed, pJob, cbBuf, pcbNeeded)) return false;
    std::vector<LPWSTR> at = packer.write(pJob);
    JOB_INFO_2W info{};
    info.JobId = r.id;
    info.pPrinterName = at[0];
    info.pMachineName = at[1];
    info.pUserName = at[2];
    info.pDocument = at[3];
    info.pNotifyName = at[4];
    info.pDatatype = at[5];
    info.pPrintProcessor = at[6];
    info.pParameters = at[7];
    info.pDriverName = at[8];
    info.pStatus = at[9];
    if (!r.devmode.empty()) {
        std::memcpy(pJob + devmodeAt, r.devmode.data(), r.devmode.size());
        info.pDevMode = reinterpret_cast<LPDEVMODEW>(pJob + devmodeAt);
    }
    info.Status = r.status;
    info.Priority = r.priority;
    info.Position = position;
    info.TotalPages = r.pages;
    WIN32_FILE_ATTRIBUTE_DATA file{};
    if (GetFileAttributesExW(jobFilePath(r.id).c_str(), GetFileExInfoStandard, &file)) info.Size = file.nFileSizeLow;
    info.Submitted = r.submitted;
    info.PagesPrinted = r.status & JOB_STATUS_COMPLETE ? r.pages : 0;
    std::memcpy(pJob, &info, sizeof(info));
    return true;
}

}  // namespace

extern "C" {

WINBASEAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return FALSE;
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Level != 1 && Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const std::vector<JobRecord> all = readJobs(printer->name);
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].id != JobId) continue;
        if (Level == 1 ? !packJobs({&all[i]}, DWORD(i + 1), pJob, cbBuf, pcbNeeded)
                       : !packJobTwo(all[i], DWORD(i + 1), pJob, cbBuf, pcbNeeded))
            return FALSE;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    *pcbNeeded = 0;
    SetLastError(ERROR_INVALID_PARAMETER);  // as Windows answers a job id the queue does not hold
    return FALSE;
}

WINBASEAPI BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob,
                                 DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return FALSE;
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    HKEY key = openPrinterKey(*printer);
    if (!key) return FALSE;
    RegCloseKey(key);
    {
        // A list that cannot be swept now is still listed; debris in it goes next time.
        const MachineTurn jobsLock(kJobsLockName, kJobsLockWaitMs);
        if (jobsLock.held()) sweepDebris();
    }
    std::vector<JobRecord> all = readJobs(printer->name);
    const size_t first = std::min<size_t>(FirstJob, all.size());
    const size_t count = std::min<size_t>(NoJobs, all.size() - first);
    std::vector<const JobRecord*> chosen;
    for (size_t i = first; i < first + count; ++i) chosen.push_back(&all[i]);
    if (!packJobs(chosen, DWORD(first + 1), pJob, cbBuf, pcbNeeded)) return FALSE;
    *pcReturned = DWORD(count);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // extern "C"
