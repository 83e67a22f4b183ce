// Application: the calling program as a library inside it sees it (this test program copied under
// the names of the hosts that print for others and started with their command lines), its
// version resource's description by the user's language, and the page set-up a running word
// processor or presentation program answers through automation.
#include <gtest/gtest.h>

#include <objbase.h>
#include <winreg.h>
#include <winuser.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Application.h"
#include "ZantoException.h"
#include "test_child.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

std::string utf8(const CXString& s) { return plat::toUtf8(WStringView(static_cast<const WCHAR*>(s), size_t(s.GetLength()))); }

// The answers of a child started below, one "name=value" line each, in the file it was given.
TEST(ApplicationChild, WritesItsAnswers) {
    const char* out = std::getenv("APPLICATION_TEST_OUT");
    if (!m714e::test::isChild() || out == nullptr) GTEST_SKIP() << "run by the CallingApplication cases";
    HWND window = nullptr;
    if (std::getenv("APPLICATION_TEST_FOCUS") != nullptr) {
        window = CreateWindowExW(0, WTEXT("STATIC"), WTEXT("App"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(window);
        SetFocus(window);
    }
    Application application;
    std::ofstream file(out, std::ios::binary);
    file << "path=" << utf8(application.GetCallingApplicationPathAndFilename()) << "\n"
         << "dll=" << utf8(application.GetCallingApplicationOrDllPathAndFilename()) << "\n"
         << "file=" << utf8(application.GetCallingApplicationFilename()) << "\n"
         << "bare=" << utf8(application.GetCallingApplicationFilenameWithoutExtensionOrSpaces()) << "\n";
    if (window != nullptr) DestroyWindow(window);
}

WString wide(const std::string& s) { return plat::fromUtf8(s); }

// This test program placed at `program` (a Windows path), started with the command line and
// asked for its answers.
std::map<std::string, std::string> answersOf(const std::string& program, const std::string& line, bool focus) {
    const fs::path placed = plat::hostPath(wide(program));
    fs::create_directories(placed.parent_path());
    fs::copy_file("/proc/self/exe", placed, fs::copy_options::overwrite_existing);
    const fs::path out = plat::hostRoot() / "application-answers.txt";
    fs::remove(out);
    // The copy finds the modules beside this program, as the installed program finds its own.
    const char* libraries = std::getenv("LD_LIBRARY_PATH");
    const std::string keptLibraries = libraries != nullptr ? libraries : "";
    setenv("LD_LIBRARY_PATH", fs::read_symlink("/proc/self/exe").parent_path().c_str(), 1);
    setenv("M714E_TEST_CHILD", "1", 1);
    setenv("GTEST_FILTER", "ApplicationChild.WritesItsAnswers", 1);
    setenv("APPLICATION_TEST_OUT", out.c_str(), 1);
    if (focus) setenv("APPLICATION_TEST_FOCUS", "1", 1);
    WString application = wide(program), commandLine = wide(line);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &si, &pi);
    for (const char* name : {"M714E_TEST_CHILD", "GTEST_FILTER", "APPLICATION_TEST_OUT", "APPLICATION_TEST_FOCUS"})
        unsetenv(name);
    if (libraries != nullptr)
        setenv("LD_LIBRARY_PATH", keptLibraries.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    std::map<std::string, std::string> answers;
    if (!started) {
        ADD_FAILURE() << "could not start " << program;
        return answers;
    }
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::ifstream in(out);
    for (std::string row; std::getline(in, row);)
        if (const size_t eq = row.find('='); eq != std::string::npos) answers[row.substr(0, eq)] = row.substr(eq + 1);
    fs::remove(out);
    fs::remove(placed);
    return answers;
}

struct CallingCase {
    const char* program;
    const char* line;
    bool focus;
    const char* path;
    const char* dll;
    const char* file;
    const char* bare;
};

TEST(CallingApplication, ThePrintingProgramAsTheHostsSeeIt) {
    const CallingCase cases[] = {
        // A program started by a quoted path with arguments: lower case, no quotes, ends at .exe.
        {"C:\\Program Files\\My App\\My App.exe", "\"C:\\Program Files\\My App\\My App.exe\" /p \"x.doc\"", true,
         "c:\\program files\\my app\\my app.exe", "c:\\program files\\my app\\my app.exe", "my app.exe", "myapp"},
        // A module path without ".exe": the command line names the program.
        {"C:\\Tools\\apprun", "\"C:\\Program Files\\App\\App.EXE\" /print", true, "c:\\program files\\app\\app.exe",
         "c:\\program files\\app\\app.exe", "app.exe", "app"},
        // No focus window: a job printed from the shell.
        {"C:\\Program Files\\App\\App.exe", "App.exe", false, "c:\\program files\\app\\app.exe", "explorer.exe",
         "explorer.exe", "explorer"},
        // The spooler's 32-bit host with its own window in the foreground.
        {"C:\\Windows\\splwow64.exe", "splwow64.exe 8", true, "c:\\windows\\splwow64.exe", "explorer.exe", "explorer.exe",
         "explorer"},
        // The shell's DLL runner: the DLL and entry point it was started for.
        {"C:\\Windows\\System32\\rundll32.exe", "C:\\Windows\\System32\\RUNDLL32.EXE printui.dll,PrintUIEntry /p",
         true, "c:\\windows\\system32\\rundll32.exe", "printui.dll,printuientry /p", "printui.dll,printuientry /p",
         "printui"},
    };
    for (const CallingCase& c : cases) {
        SCOPED_TRACE(c.line);
        auto answers = answersOf(c.program, c.line, c.focus);
        EXPECT_EQ(answers["path"], c.path);
        EXPECT_EQ(answers["dll"], c.dll);
        EXPECT_EQ(answers["file"], c.file);
        EXPECT_EQ(answers["bare"], c.bare);
    }
}

TEST(CallingApplication, BinderSpoolFiles) {
    Application application;
    EXPECT_TRUE(application.IsMsBinderTempSpoolFile(CXString(WTEXT("C:\\Temp\\OBD3F.TMP"))));
    EXPECT_FALSE(application.IsMsBinderTempSpoolFile(CXString(WTEXT("C:\\Temp\\obd3f.doc"))));
    EXPECT_FALSE(application.IsMsBinderTempSpoolFile(CXString(WTEXT("C:\\Temp\\x\\3f.tmp"))));
}

// The description by the user's language: the file's own block for it, else the translation of
// the user's language or primary language, else the first; the names that stand in for a
// missing description; and the failures.
TEST(CallingApplication, DescriptionsFollowTheUsersLanguage) {
    struct Case {
        const char* module;
        const char* locale;
        const char* expected;  // null: throws
    } cases[] = {
        {"setupcore_described_en", "0409", "Halcrest Writer"},
        {"setupcore_described_en", "0407", "Halcrest Writer"},   // English only, asked in German
        {"setupcore_described_multi", "0409", "Writer"},
        {"setupcore_described_multi", "0407", "Schreiber"},      // Swiss German by primary language, its product name
        {"setupcore_described_multi", "0807", "Schreiber"},
        {"setupcore_described_multi", "040C", "Writer"},         // French: the first translation
        {"setupcore_versioned_a", "0409", nullptr},              // no description, product or internal name
    };
    Application application;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.locale);
        setenv("M714E_LOCALE", c.locale, 1);
        const CXString path((std::string(c.module) + ".dll").c_str());
        if (c.expected != nullptr) {
            EXPECT_EQ(utf8(application.GetCallingApplicationDescription(path)), c.expected);
        } else {
            EXPECT_THROW(application.GetCallingApplicationDescription(path), ExceptionApplicationFailure);
        }
        unsetenv("M714E_LOCALE");
    }
    EXPECT_THROW(application.GetCallingApplicationDescription(CXString()), ExceptionApplicationFailure);
    // A file without a version resource has no description.
    const CXString plain(plat::windowsPath(fs::path("/bin/sh")).c_str());
    EXPECT_EQ(application.GetCallingApplicationDescription(plain).GetLength(), 0);
}

// An automation object of properties: numbers and other objects, found by name without case.
class Node final : public IDispatch {
public:
    ULONG refs = 1;
    std::vector<std::pair<WString, VARIANT>> properties;

    void Number(const WCHAR* name, VARTYPE type, double value) {
        VARIANT v;
        VariantInit(&v);
        v.vt = type;
        if (type == VT_R4) v.fltVal = float(value);
        if (type == VT_I4) v.lVal = LONG(value);
        properties.emplace_back(name, v);
    }
    void Child(const WCHAR* name, Node* child) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_DISPATCH;
        v.pdispVal = child;  // not counted: the test owns every node
        properties.emplace_back(name, v);
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (count != 1) return E_INVALIDARG;
        for (size_t i = 0; i < properties.size(); ++i)
            if (plat::toUtf8(WStringView(names[0])) == plat::toUtf8(properties[i].first)) {
                ids[0] = DISPID(i + 1);
                return S_OK;
            }
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        if (flags != DISPATCH_PROPERTYGET || params == nullptr || params->cArgs != 0 || result == nullptr)
            return DISP_E_MEMBERNOTFOUND;
        if (id < 1 || size_t(id) > properties.size()) return DISP_E_MEMBERNOTFOUND;
        *result = properties[size_t(id) - 1].second;
        if (result->vt == VT_DISPATCH) result->pdispVal->AddRef();
        return S_OK;
    }
};

// A running word processor's objects with its program id registered, and a window of the
// application whose owned dialog is in the foreground, recording its activation messages.
class OfficeAutomation : public ::testing::Test {
protected:
    void SetUp() override {
        registerProgram(WTEXT("Word.Application"), kWord);
        registerProgram(WTEXT("PowerPoint.Application"), kPowerPoint);
        application.Child(WTEXT("ActiveDocument"), &document);
        document.Child(WTEXT("Sections"), &sections);
        sections.Child(WTEXT("First"), &first);
        first.Child(WTEXT("PageSetup"), &pageSetup);
        pageSetup.Number(WTEXT("PageWidth"), VT_R4, 595.25);
        pageSetup.Number(WTEXT("PageHeight"), VT_R4, 841.875);
        pageSetup.Number(WTEXT("Orientation"), VT_I4, 1);
        pageSetup.Number(WTEXT("PaperSize"), VT_I4, 7);
        presentation.Child(WTEXT("ActivePresentation"), &slides);
        slides.Child(WTEXT("PageSetup"), &slideSetup);
        slideSetup.Number(WTEXT("SlideOrientation"), VT_I4, 2);

        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_ACTIVATE || m == WM_ACTIVATEAPP) seen().push_back({m, wp});
            return DefWindowProcW(w, m, wp, lp);
        };
        wc.lpszClassName = WTEXT("OfficeFrame");
        RegisterClassExW(&wc);
        frame = CreateWindowExW(0, WTEXT("OfficeFrame"), WTEXT("Writer"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                300, nullptr, nullptr, nullptr, nullptr);
        dialog = CreateWindowExW(0, WTEXT("STATIC"), WTEXT("Print"), WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, frame,
                                 nullptr, nullptr, nullptr);
        SetForegroundWindow(dialog);
        seen().clear();
    }
    void TearDown() override {
        for (DWORD r : registrations) RevokeActiveObject(r, nullptr);
        DestroyWindow(dialog);
        DestroyWindow(frame);
        UnregisterClassW(WTEXT("OfficeFrame"), nullptr);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, WTEXT("Word.Application"));
        RegDeleteTreeW(HKEY_CLASSES_ROOT, WTEXT("PowerPoint.Application"));
    }
    static void registerProgram(const WCHAR* programId, const WCHAR* clsid) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (WString(programId) + WTEXT("\\CLSID")).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid),
                       DWORD((WString(clsid).size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    void run(Node& object, const WCHAR* clsid) {
        CLSID id{};
        ASSERT_EQ(CLSIDFromString(clsid, &id), S_OK);
        DWORD r = 0;
        ASSERT_EQ(RegisterActiveObject(&object, id, ACTIVEOBJECT_WEAK, &r), S_OK);
        registrations.push_back(r);
    }
    // Every object back at the test's own reference, and COM ended on the thread.
    void expectAllReleased() {
        for (Node* n : {&application, &document, &sections, &first, &pageSetup, &presentation, &slides, &slideSetup})
            EXPECT_EQ(n->refs, 1u);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    }
    static std::vector<std::pair<UINT, WPARAM>>& seen() {
        static std::vector<std::pair<UINT, WPARAM>> messages;
        return messages;
    }
    static inline const std::vector<std::pair<UINT, WPARAM>> kActivation = {
        {WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, FALSE}, {WM_ACTIVATEAPP, TRUE}};
    static constexpr const WCHAR* kWord = WTEXT("{000209FF-0000-0000-C000-000000000046}");
    static constexpr const WCHAR* kPowerPoint = WTEXT("{91493441-5A91-11CF-8700-00AA0060263B}");

    Node application, document, sections, first, pageSetup, presentation, slides, slideSetup;
    std::vector<DWORD> registrations;
    HWND frame = nullptr, dialog = nullptr;
};

TEST_F(OfficeAutomation, TheWordProcessorsFirstSection) {
    run(application, kWord);
    int paper = 0;
    double width = 0, height = 0;
    bool portrait = true;
    ASSERT_TRUE(GetWordPageSizeAndOrientation(&paper, &width, &height, &portrait));
    EXPECT_EQ(paper, 7);
    EXPECT_DOUBLE_EQ(width, 595.25);
    EXPECT_DOUBLE_EQ(height, 841.875);
    EXPECT_FALSE(portrait);
    EXPECT_EQ(seen(), kActivation);  // to the dialog's owner, the application's window
    expectAllReleased();
}

// A property that cannot be read ends in false, the values read before it kept; nothing runs
// or a null pointer: false, and without a pointer nothing is sent.
TEST_F(OfficeAutomation, FailuresAreFalseAndReleaseEverything) {
    pageSetup.properties.pop_back();  // no paper size
    run(application, kWord);
    int paper = -1;
    double width = 0, height = 0;
    bool portrait = false;
    EXPECT_FALSE(GetWordPageSizeAndOrientation(&paper, &width, &height, &portrait));
    EXPECT_DOUBLE_EQ(width, 595.25);
    EXPECT_TRUE(portrait == false);
    EXPECT_EQ(paper, -1);
    expectAllReleased();
    for (DWORD r : registrations) RevokeActiveObject(r, nullptr);
    registrations.clear();
    seen().clear();
    EXPECT_FALSE(GetWordPageSizeAndOrientation(&paper, &width, &height, &portrait));
    EXPECT_EQ(seen(), kActivation) << "no word processor running: the messages all the same";
    seen().clear();
    EXPECT_FALSE(GetWordPageSizeAndOrientation(nullptr, &width, &height, &portrait));
    EXPECT_FALSE(GetPowerPointOrientation(nullptr));
    EXPECT_TRUE(seen().empty());
    // A program id nobody registered.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, WTEXT("Word.Application"));
    EXPECT_FALSE(GetWordPageSizeAndOrientation(&paper, &width, &height, &portrait));
    expectAllReleased();
}

TEST_F(OfficeAutomation, ThePresentationsSlideOrientation) {
    run(presentation, kPowerPoint);
    bool portrait = false;
    ASSERT_TRUE(GetPowerPointOrientation(&portrait));
    EXPECT_TRUE(portrait);
    slideSetup.properties.clear();
    slideSetup.Number(WTEXT("SlideOrientation"), VT_I4, 1);
    ASSERT_TRUE(GetPowerPointOrientation(&portrait));
    EXPECT_FALSE(portrait);
    expectAllReleased();
}

}  // namespace
