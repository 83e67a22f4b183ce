// The programs m714e-install stages and how.
#include "stage_program.h"

#include <windows.h>
#include <winreg.h>

#include <filesystem>
#include <system_error>

#include "plat_ui.h"
#include "win/plat.h"

namespace m714e::hosts {

namespace {

std::u16string programFolder() {
    WCHAR path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::u16string s(path, n);
    return s.substr(0, s.find_last_of(u'\\') + 1);
}

// printui.dll in the system folder, where Windows has it, and the machine's fonts.
bool stageRundll32Companions() {
    const std::u16string from = programFolder() + u"printui.so", to = u"C:\\Windows\\System32\\printui.dll";
    return CopyFileW(from.c_str(), to.c_str(), FALSE) && stageFonts();
}

std::u16string& stageLanguage() {
    static std::u16string code = u"eng";
    return code;
}

bool setText(HKEY key, const char16_t* name, const std::u16string& value) {
    const LSTATUS rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      DWORD((value.size() + 1) * sizeof(char16_t)));
    if (rc != ERROR_SUCCESS) SetLastError(DWORD(rc));
    return rc == ERROR_SUCCESS;
}

// The address book program's elevated server, registered as its installer does: by the machine's
// regsvr32 from the program's folder, with the surrogate COM runs it in staged beside it.
bool registerContactbookUtil() {
    std::u16string regsvr32, dllhost;
    if (!stageProgram(u"regsvr32", regsvr32) || !stageProgram(u"dllhost", dllhost)) return false;
    std::u16string line = u"\"" + regsvr32 + u"\" /s \"C:\\Program Files\\Corvane\\Contact Ledger\\contactbookutil.so\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code != 0) SetLastError(ERROR_GEN_FAILURE);
    return code == 0;
}

// The address book program's machine values: the device library it needs, its language, and under the model's subkey the
// program's machine path. The user's own values (HKCU) are not touched, so installing again
// keeps them.
bool contactbookValues() {
    // The device command library bookport reaches the M714e through, in the model's folder.
    WCHAR windows[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    const std::u16string tree = std::u16string(windows) + u"\\twain_32", folder = tree + u"\\Corvane M714e";
    (void)CreateDirectoryW(tree.c_str(), nullptr);    // there already when the scan side is installed
    (void)CreateDirectoryW(folder.c_str(), nullptr);
    if (!CopyFileW((programFolder() + u"devtunnel64.so").c_str(), (folder + u"\\devtunnel64.so").c_str(), FALSE))
        return false;
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Corvane\\Contact Ledger", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return SetLastError(DWORD(rc)), false;
    bool ok = setText(key, u"CBKLANG", stageLanguage());
    HKEY model = nullptr;
    rc = RegCreateKeyExW(key, u"pelmor", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &model, nullptr);
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        ok = false;
    } else {
        ok = setText(model, u"CBKNAME", u"C:\\Program Files\\Corvane\\Contact Ledger\\contactbook") && ok;
        RegCloseKey(model);
    }
    RegCloseKey(key);
    return ok && registerContactbookUtil();
}

// The launcher's machine values, as its installer writes them: the scan-button program staged in
// its own folder and its path (SBMNAME) beside the address book program's (CBKNAME, which the
// address book program's install writes), the language chosen for the install (CBKLANG, which
// both programs read), and the logon entry under the system's Run key that starts the
// launcher with "/s" (nothing here runs logon entries).
bool launcherValues() {
    const std::u16string scanFolder = u"C:\\Program Files\\Corvane\\M714e\\Halcrest";
    std::error_code ec;
    plat::createOwnerDirectories(plat::hostPath(scanFolder), ec);
    if (ec) return SetLastError(ERROR_PATH_NOT_FOUND), false;
    const std::u16string scanProgram = scanFolder + u"\\scandock";
    if (!CopyFileW((programFolder() + u"scandock").c_str(), scanProgram.c_str(), FALSE)) return false;
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Corvane\\Contact Ledger", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return SetLastError(DWORD(rc)), false;
    bool ok = setText(key, u"CBKLANG", stageLanguage());
    HKEY model = nullptr;
    rc = RegCreateKeyExW(key, u"pelmor", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &model, nullptr);
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        ok = false;
    } else {
        ok = setText(model, u"SBMNAME", scanProgram) && ok;
        RegCloseKey(model);
    }
    RegCloseKey(key);
    HKEY run = nullptr;
    rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                         KEY_ALL_ACCESS, nullptr, &run, nullptr);
    if (rc != ERROR_SUCCESS) return SetLastError(DWORD(rc)), false;
    ok = setText(run, u"Corvane M714e Launcher", u"\"C:\\Program Files\\Corvane\\M714e\\Launcher\\launcher\" /s") && ok;
    RegCloseKey(run);
    return ok;
}

}  // namespace

void setStageLanguage(const std::u16string& code) { stageLanguage() = code; }

const std::vector<StageableProgram>& stageablePrograms() {
    static const std::vector<StageableProgram> programs = {
        // The window layer's frame fixture: a main window with a menu bar, a rebar of a toolbar
        // and a dialog bar, a status bar and accelerators, for the layer's own tests.
        {u"ui_frame_fixture", u"C:\\Program Files\\Corvane\\M714e Fixtures\\Frame", {u"ui_frame_fixture"}, nullptr},
        // The class library's fixture program: an application with a single-document template,
        // its frame's bars and splitters, for the library's own tests.
        {u"mfc_app_fixture", u"C:\\Program Files\\Corvane\\M714e Fixtures\\Application", {u"mfc_app_fixture"}, nullptr},
        // The address book program with its German library, the device library it loads and its
        // elevated server, registered.
        {u"contactbook", u"C:\\Program Files\\Corvane\\Contact Ledger",
         {u"contactbook", u"contactbookRes_ger.so", u"bookport.so", u"contactbookutil.so"}, contactbookValues},
        // The launcher with its German library, and the scan-button program it starts.
        {u"launcher", u"C:\\Program Files\\Corvane\\M714e\\Launcher", {u"launcher", u"LauncherRes_ger.so"}, launcherValues},
        // The machine's registration program, where installers find it.
        {u"regsvr32", u"C:\\Windows\\System32", {u"regsvr32"}, nullptr},
        // The machine's surrogate, which COM starts for a class whose AppID names it.
        {u"dllhost", u"C:\\Windows\\System32", {u"m714e-dllhost"}, nullptr, u"dllhost"},
        // The machine's program that runs a module's entry, with the system's printui.dll beside it
        // (whose test page draws its text in the machine's fonts).
        {u"rundll32", u"C:\\Windows\\System32", {u"rundll32"}, stageRundll32Companions},
    };
    return programs;
}

bool stageProgram(const std::u16string& name, std::u16string& machinePath) {
    const StageableProgram* program = nullptr;
    for (const StageableProgram& p : stageablePrograms())
        if (_wcsicmp(p.name, name.c_str()) == 0) program = &p;
    if (!program) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::error_code ec;
    plat::createOwnerDirectories(plat::hostPath(program->folder), ec);
    if (ec) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    const std::u16string from = programFolder(), to = std::u16string(program->folder) + u"\\";
    for (const char16_t* file : program->files) {
        const char16_t* as = file == program->files.front() && program->machineName ? program->machineName : file;
        if (!CopyFileW((from + file).c_str(), (to + as).c_str(), FALSE)) return false;
    }
    if (program->machineValues && !program->machineValues()) return false;
    machinePath = to + (program->machineName ? program->machineName : program->files.front());
    return true;
}

bool stageFonts() {
    const std::filesystem::path folder = plat::hostPath(u"C:\\Windows\\Fonts");
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    if (ec) return false;
    for (const char16_t* face : {u"DejaVu Sans", u"DejaVu Sans Mono", u"DejaVu Serif", u"VL Gothic", u"VL PGothic"})
        for (int weight : {400, 700})
            for (bool italic : {false, true}) {
                const std::filesystem::path file = plat::ui::installedFontFile(face, weight, italic);
                if (file.empty() || std::filesystem::exists(folder / file.filename())) continue;
                std::filesystem::copy_file(file, folder / file.filename(), std::filesystem::copy_options::skip_existing, ec);
                // The copy took the system font's mode; under the host root everything is the owner's.
                if (!ec) std::filesystem::permissions(folder / file.filename(), std::filesystem::perms::owner_read |
                                                                                     std::filesystem::perms::owner_write, ec);
                if (ec) return false;
            }
    return true;
}

}  // namespace m714e::hosts
