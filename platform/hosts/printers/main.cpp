// m714e-printers: the simulated machine's printers from the command line.
//   m714e-printers add [printer name]   installs the M714e driver and adds a printer of it
//   m714e-printers add --postscript [printer name]
//                                       installs the M714e's PostScript driver (the system
//                                       driver's user-interface half with the M714e's PPD and
//                                       plug-ins) and adds a printer of it
//   m714e-printers list                 the printers with their driver, port and job count
//   m714e-printers data <printer>       the printer's data values
//   m714e-printers jobs <printer>       the printer's jobs, their spool files and what each holds:
//                                       its PJL lines and one line per PCL XL operator
// The host root is $M714E_HOST_ROOT as for every program of the suite.
#include <windows.h>
#include <wingdi.h>
#include <winreg.h>
#include <winspool.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host_errors.h"
#include "m714e_install.h"
#include "win/plat.h"

namespace {

using m714e::hosts::kDriverName;
constexpr const char16_t* kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

std::string utf8(const std::u16string& s) { return plat::toUtf8(s); }

constexpr const char kUsage[] =
    "usage: m714e-printers add [printer name]\n"
    "       m714e-printers add --postscript [printer name]\n"
    "       m714e-printers list\n"
    "       m714e-printers data <printer>\n"
    "       m714e-printers jobs <printer>\n"
    "       m714e-printers preferences <printer> [--keep]\n"
    "       m714e-printers properties <printer>\n"
    "       m714e-printers --help\n"
    "Adds the M714e printer to the simulated machine at $M714E_HOST_ROOT (by default\n"
    "~/.m714e/host) and lists its printers, a printer's data and its jobs, as the\n"
    "spooler keeps them there. preferences opens the printer's printing preferences as an\n"
    "application does (exit 0 on OK, 1 on Cancel) and prints the device mode it gives back;\n"
    "with --keep that device mode becomes the user's default of the printer. properties opens\n"
    "the printer's own sheet as an application does (exit 0 when it was shown and closed).\n";

// Asked for: on standard output, success. Given a command line it does not know: on standard
// error, status 2.
int usage(bool asked) {
    std::fputs(kUsage, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

int failed(const char* what, DWORD error) {
    std::fprintf(stderr, "m714e-printers: %s: %s\n", what, m714e::hosts::windowsError(error).c_str());
    return 1;
}

int add(const std::u16string& name) {
    // The description and the driver's modules staged as the main job stages them, so that the
    // printer added here prints and shows its sheets.
    if (!m714e::hosts::stageDescription() || !m714e::hosts::stageDriverModules())
        return failed("the driver's files could not be staged", GetLastError());
    if (!m714e::hosts::addDriver()) return failed("the driver could not be added", GetLastError());
    if (!m714e::hosts::registerAddressBook())
        return failed("the driver's address book library could not be registered", GetLastError());
    HANDLE printer = m714e::hosts::addPrinter(name, nullptr, false);
    if (!printer) return failed("the printer could not be added", GetLastError());
    ClosePrinter(printer);
    std::printf("added %s (%s)\n", utf8(name).c_str(), utf8(kDriverName).c_str());
    return 0;
}

constexpr const char16_t* kPsDriverName = u"Corvane M714e PS";

// The PostScript driver's files, named as the loader finds them, into the driver's version
// folder where the spooler would have copied them: the core's two halves, the PPD and its
// plug-in list, psdialogs, psrender, psextras and devconfig under the name the plug-ins load it by.
bool stagePostscriptDriver() {
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed))
        return false;
    const std::u16string version = std::u16string(folder) + u"\\3";
    CreateDirectoryW(version.c_str(), nullptr);
    WCHAR self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::u16string from(self, n);
    from = from.substr(0, from.find_last_of(u'\\') + 1);
    struct File {
        const char16_t* built;
        const char16_t* staged;
    };
    for (const File& f : {File{u"pscoreui.so", u"pscoreui.so"}, File{u"pscore.so", u"pscore.so"},
                          File{u"psdialogs.so", u"psdialogs.so"}, File{u"psrender.so", u"psrender.so"},
                          File{u"psextras.fpl", u"psextras.fpl"}, File{u"devconfig.so", u"psautoconf.so"},
                          File{u"devoptions.so", u"devoptions.so"}, File{u"devprobe.so", u"devprobe.so"},
                          File{u"portresolver.so", u"psattrset.so"},
                          File{u"CVM714E.PPD", u"CVM714E.PPD"}, File{u"CVM714E.plugins", u"CVM714E.plugins"},
                          File{u"bidiwatch", u"bidiwatch"}})
        if (!CopyFileW((from + f.built).c_str(), (version + u"\\" + f.staged).c_str(), FALSE) &&
            GetLastError() != ERROR_SHARING_VIOLATION)
            return false;
    return true;
}

int addPostscript(const std::u16string& name) {
    if (!stagePostscriptDriver()) return failed("the PostScript driver's files could not be staged", GetLastError());
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(kPsDriverName);
    info.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
    // The rendering half is the graphics driver, the user-interface half the configuration
    // module; both load the plug-ins of the description's list.
    info.pDriverPath = const_cast<LPWSTR>(u"pscore.dll");
    info.pDataFile = const_cast<LPWSTR>(u"CVM714E.PPD");
    info.pConfigFile = const_cast<LPWSTR>(u"pscoreui.dll");
    info.pHelpFile = const_cast<LPWSTR>(u"");
    info.pDependentFiles = const_cast<LPWSTR>(u"CVM714E.plugins\0psdialogs.dll\0psrender.dll\0psextras.fpl\0psautoconf.dll\0devoptions.dll\0devprobe.dll\0psattrset.dll\0");
    info.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES))
        return failed("the PostScript driver could not be added", GetLastError());
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = const_cast<LPWSTR>(name.c_str());
    printer.pPortName = const_cast<LPWSTR>(u"USB001");
    printer.pDriverName = const_cast<LPWSTR>(kPsDriverName);
    printer.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    printer.pDatatype = const_cast<LPWSTR>(u"RAW");
    printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    if (!added) return failed("the printer could not be added", GetLastError());
    ClosePrinter(added);
    std::printf("added %s (%s)\n", utf8(name).c_str(), utf8(kPsDriverName).c_str());
    return 0;
}

std::vector<std::u16string> subkeys(HKEY root, const std::u16string& path) {
    std::vector<std::u16string> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out.emplace_back(name, length);
    }
    RegCloseKey(key);
    std::sort(out.begin(), out.end());
    return out;
}

HANDLE open(const std::u16string& name) {
    HANDLE h = nullptr;
    return OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr) ? h : nullptr;
}

std::vector<BYTE> ask(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    GetPrinterW(printer, level, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    if (!needed || !GetPrinterW(printer, level, buf.data(), needed, &needed)) buf.clear();
    return buf;
}

std::vector<BYTE> jobs(HANDLE printer, DWORD* count) {
    DWORD needed = 0;
    *count = 0;
    EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, count);
    std::vector<BYTE> buf(needed);
    if (!EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buf.data(), needed, &needed, count)) *count = 0;
    return buf;
}

int list() {
    for (const std::u16string& name : subkeys(HKEY_LOCAL_MACHINE, kPrintersKey)) {
        HANDLE printer = open(name);
        if (!printer) continue;
        std::vector<BYTE> info = ask(printer, 2);
        DWORD count = 0;
        jobs(printer, &count);
        if (!info.empty()) {
            auto* p = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
            std::printf("%s\tdriver %s\tport %s\tjobs %u\n", utf8(p->pPrinterName).c_str(),
                        utf8(p->pDriverName).c_str(), utf8(p->pPortName).c_str(), unsigned(count));
        }
        ClosePrinter(printer);
    }
    return 0;
}

std::string shown(DWORD type, const std::vector<BYTE>& data) {
    char buf[64];
    if (type == REG_DWORD && data.size() == 4) {
        DWORD v;
        std::memcpy(&v, data.data(), 4);
        std::snprintf(buf, sizeof(buf), "0x%08X", unsigned(v));
        return buf;
    }
    if (type == REG_SZ) {
        std::u16string s(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2);
        while (!s.empty() && s.back() == u'\0') s.pop_back();
        return "\"" + utf8(s) + "\"";
    }
    std::string hex;
    for (size_t i = 0; i < data.size() && i < 16; ++i) {
        std::snprintf(buf, sizeof(buf), "%02X", data[i]);
        hex += buf;
    }
    return data.size() > 16 ? hex + "..." : hex;
}

const char* typeName(DWORD type) {
    switch (type) {
        case REG_SZ: return "REG_SZ";
        case REG_DWORD: return "REG_DWORD";
        case REG_BINARY: return "REG_BINARY";
        case REG_MULTI_SZ: return "REG_MULTI_SZ";
        case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
        case REG_QWORD: return "REG_QWORD";
        default: return "other";
    }
}

int data(const std::u16string& name) {
    HANDLE printer = open(name);
    if (!printer) return failed("the printer could not be opened", GetLastError());
    ClosePrinter(printer);
    HKEY key = nullptr;
    const std::u16string path = std::u16string(kPrintersKey) + u"\\" + name + u"\\PrinterDriverData";
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    struct Row {
        std::u16string name;
        DWORD type;
        std::vector<BYTE> bytes;
    };
    std::vector<Row> rows;
    for (DWORD i = 0;; ++i) {
        WCHAR value[16384];
        DWORD length = 16384, type = 0, bytes = 0;
        if (RegEnumValueW(key, i, value, &length, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) break;
        Row row{std::u16string(value, length), type, std::vector<BYTE>(bytes)};
        length = 16384;
        if (RegEnumValueW(key, i, value, &length, nullptr, &type, row.bytes.data(), &bytes) == ERROR_SUCCESS)
            rows.push_back(std::move(row));
    }
    RegCloseKey(key);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    for (const Row& r : rows)
        std::printf("%s\t%s\t%zu\t%s\n", utf8(r.name).c_str(), typeName(r.type), r.bytes.size(),
                    shown(r.type, r.bytes).c_str());
    return 0;
}

std::string status(DWORD s) {
    if (s & JOB_STATUS_COMPLETE) return "complete";
    if (s & JOB_STATUS_SPOOLING) return "spooling";
    return "status " + std::to_string(s);
}

// What a spool file holds, as the job readers installed beside this program read it (the PJL
// lines and one line per PCL XL operator), indented under the job's line. The reader runs
// without a shell: the file name is an argument, never part of a command line.
// A PostScript job (its header enters PostScript) is read by the job-control reader alone.
void showJobContent(const std::filesystem::path& spool) {
    std::error_code ec;
    std::string head;
    if (FILE* f = std::fopen(spool.string().c_str(), "rb")) {
        char bytes[4096];
        head.assign(bytes, std::fread(bytes, 1, sizeof bytes, f));
        std::fclose(f);
    }
    const bool postscript = head.find("@PJL ENTER LANGUAGE=POSTSCRIPT") != std::string::npos ||
                            head.find("@PL>PostScript") != std::string::npos;
    const std::filesystem::path reader = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() /
                                         (postscript ? "jobcontrol.py" : "m714e-pclxl-read");
    if (ec || !std::filesystem::exists(reader)) {
        std::printf("  (no job reader beside the program)\n");
        return;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string python = "/usr/bin/python3", script = reader.string(), file = spool.string();
    std::string mode = "--postscript";
    char* argv[] = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                    postscript ? mode.data() : const_cast<char*>(file.c_str()),
                    postscript ? const_cast<char*>(file.c_str()) : nullptr, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, python.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    FILE* out = fdopen(pipeEnds[0], "r");
    char line[4096];
    while (out && std::fgets(line, sizeof line, out)) std::printf("  %s", line);
    if (out) std::fclose(out);
    else close(pipeEnds[0]);
    if (spawned == 0) waitpid(child, nullptr, 0);
}

int listJobs(const std::u16string& name) {
    HANDLE printer = open(name);
    if (!printer) return failed("the printer could not be opened", GetLastError());
    DWORD count = 0;
    std::vector<BYTE> buf = jobs(printer, &count);
    ClosePrinter(printer);
    for (DWORD i = 0; i < count; ++i) {
        const JOB_INFO_1W& job = reinterpret_cast<const JOB_INFO_1W*>(buf.data())[i];
        char file[32];
        std::snprintf(file, sizeof(file), "%05u.SPL", unsigned(job.JobId));
        const std::u16string spool = u"C:\\Windows\\System32\\spool\\PRINTERS\\" + plat::fromUtf8(file);
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        unsigned long long bytes = 0;
        if (GetFileAttributesExW(spool.c_str(), GetFileExInfoStandard, &attributes))
            bytes = (static_cast<unsigned long long>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
        std::printf("%u\t%s\t%u pages\t%llu bytes\t%s\t%s\n", unsigned(job.JobId), utf8(job.pDocument).c_str(),
                    unsigned(job.TotalPages), bytes, status(job.Status).c_str(),
                    plat::hostPath(spool).string().c_str());
        std::fflush(stdout);
        showJobContent(plat::hostPath(spool));
    }
    return 0;
}

// The printing preferences as an application opens them, and what comes back: the public
// fields, then the driver's own part in hexadecimal (its form is the driver's).
int preferences(const std::u16string& name, bool keep) {
    HANDLE printer = open(name);
    if (!printer) return failed("the printer could not be opened", GetLastError());
    std::u16string device = name;
    const LONG size = DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr, 0);
    if (size <= 0) {
        const DWORD error = GetLastError();
        ClosePrinter(printer);
        return failed("the driver gave no device mode", error);
    }
    std::vector<BYTE> out(size_t(size), 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
    const LONG answer = DocumentPropertiesW(nullptr, printer, device.data(), dm, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    if (answer < 0) {
        const DWORD error = GetLastError();
        ClosePrinter(printer);
        return failed("the printing preferences could not be opened", error);
    }
    if (answer != IDOK) {
        ClosePrinter(printer);
        std::printf("Cancel\n");
        return 1;
    }
    std::printf("dmCopies\t%d\ndmOrientation\t%d\ndmPaperSize\t%d\ndmColor\t%d\ndmDriverExtra\t%u\n", int(dm->dmCopies),
                int(dm->dmOrientation), int(dm->dmPaperSize), int(dm->dmColor), unsigned(dm->dmDriverExtra));
    std::printf("driver part\t");
    for (size_t i = dm->dmSize; i < out.size() && i < size_t(dm->dmSize) + dm->dmDriverExtra; ++i) std::printf("%02x", out[i]);
    std::printf("\n");
    BOOL kept = TRUE;
    if (keep) {
        PRINTER_INFO_9W info{dm};
        kept = SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0);
    }
    const DWORD error = GetLastError();
    ClosePrinter(printer);
    if (!kept) return failed("the device mode could not be kept", error);
    return 0;
}

// The printer's own sheet as an application opens it.
int properties(const std::u16string& name) {
    HANDLE printer = open(name);
    if (!printer) return failed("the printer could not be opened", GetLastError());
    const BOOL shown = PrinterProperties(nullptr, printer);
    const DWORD error = GetLastError();
    ClosePrinter(printer);
    if (!shown) return failed("the printer's properties could not be opened", error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(false);
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") return usage(argc == 2);
    const std::u16string name = argc > 2 ? plat::fromUtf8(argv[2]) : std::u16string();
    if (command == "add" && argc >= 3 && std::string(argv[2]) == "--postscript" && argc <= 4)
        return addPostscript(argc == 4 ? plat::fromUtf8(argv[3]) : std::u16string(kPsDriverName));
    if (command == "add" && argc <= 3) return add(name.empty() ? std::u16string(m714e::hosts::kPrinterName) : name);
    if (command == "list" && argc == 2) return list();
    if (command == "data" && argc == 3) return data(name);
    if (command == "jobs" && argc == 3) return listJobs(name);
    if (command == "preferences" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "--keep")))
        return preferences(name, argc == 4);
    if (command == "properties" && argc == 3) return properties(name);
    return usage(false);
}
