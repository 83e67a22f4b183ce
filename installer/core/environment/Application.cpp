#include "Application.h"

#include <objbase.h>
#include <winuser.h>

#include <vector>

#include "OperatingSystem.h"
#include "XProcess.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

constexpr const WCHAR* kExe = WTEXT(".exe");
constexpr const WCHAR* kSpoolerHost = WTEXT("splwow64.exe");
constexpr const WCHAR* kShell = WTEXT("explorer.exe");
constexpr const WCHAR* kDllRunner = WTEXT("rundll32.exe");

// Lower case, no double quotes, no blanks at either end; cut after the first ".exe" when it has
// one (found tells whether it had).
CXString cleanedProgramText(CXString text, bool& found) {
    text.MakeLower();
    text.Remove(WCHAR('"'));
    text.TrimLeft();
    text.TrimRight();
    const int at = text.Find(kExe);
    found = at >= 0;
    return found ? text.Left(at + 4) : text;
}

CXString lastPart(const CXString& path) { return path.Mid(path.ReverseFind(WCHAR('\\')) + 1); }

CXString lowerCommandLine() {
    CXString line(GetCommandLineW());
    line.MakeLower();
    return line;
}

[[noreturn]] void throwDescriptionFailure() {
    ZANTO_THROW(ExceptionApplicationFailure, "Application::GetCallingApplicationDescription", CXString());
}

// The string of the version block under "\StringFileInfo\<language><code page>\<name>", empty
// when it is not there.
CXString versionString(const BYTE* block, WORD language, WORD codePage, const WCHAR* name) {
    CXString query;
    query.Format(WTEXT("\\StringFileInfo\\%04X%04X\\%s"), unsigned(language), unsigned(codePage), name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block, query, &value, &length) || value == nullptr || length == 0) return CXString();
    return CXString(static_cast<const WCHAR*>(value));
}

// One late-bound call: the member found by name, then invoked with the arguments in the order
// given (a property put names its single argument).
HRESULT automationCall(WORD kind, VARIANT* result, IDispatch* dispatch, const WCHAR* member,
                       const std::vector<VARIANT>& arguments = {}) {
    if (dispatch == nullptr) return E_FAIL;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(member);
    HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> copied;
    try {
        copied = arguments;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {copied.empty() ? nullptr : copied.data(), nullptr, UINT(copied.size()), 0};
    if (kind & DISPATCH_PROPERTYPUT) {
        parameters.cNamedArgs = 1;
        parameters.rgdispidNamedArgs = &named;
    }
    return dispatch->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, kind, &parameters, result, nullptr, nullptr);
}

// The objects a chain of property reads obtained, released newest first, and COM ended, however
// the reads went.
class AutomationSession {
public:
    explicit AutomationSession(const WCHAR* programId) {
        window_ = GetParent(GetForegroundWindow());
        SendMessageW(window_, WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessageW(window_, WM_ACTIVATEAPP, FALSE, 0);
        (void)CoInitialize(nullptr);
        CLSID clsid{};
        IUnknown* running = nullptr;
        if (FAILED(CLSIDFromProgID(programId, &clsid)) || FAILED(GetActiveObject(clsid, nullptr, &running))) return;
        IDispatch* application = nullptr;
        const HRESULT hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&application));
        running->Release();
        if (SUCCEEDED(hr) && application != nullptr) held_.push_back(application);
    }
    ~AutomationSession() {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->Release();
        CoUninitialize();
        SendMessageW(window_, WM_ACTIVATEAPP, TRUE, 0);
    }
    AutomationSession(const AutomationSession&) = delete;
    AutomationSession& operator=(const AutomationSession&) = delete;

    // Follows an object-valued property of the newest object; false when there is none.
    bool Follow(const WCHAR* member) {
        VARIANT value;
        VariantInit(&value);
        if (FAILED(Read(member, &value))) return false;
        if (value.vt != VT_DISPATCH || value.pdispVal == nullptr) {
            (void)VariantClear(&value);
            return false;
        }
        held_.push_back(value.pdispVal);  // the variant's reference moves to the chain
        return true;
    }
    HRESULT Read(const WCHAR* member, VARIANT* value) {
        return held_.empty() ? E_FAIL : automationCall(DISPATCH_PROPERTYGET, value, held_.back(), member);
    }
    bool ReadNumber(const WCHAR* member, double& number) {
        VARIANT value;
        VariantInit(&value);
        if (FAILED(Read(member, &value))) return false;
        bool read = true;
        switch (value.vt) {
            case VT_R4: number = value.fltVal; break;
            case VT_R8: number = value.dblVal; break;
            case VT_I2: number = value.iVal; break;
            case VT_I4: number = value.lVal; break;
            case VT_INT: number = value.intVal; break;
            default: read = false;
        }
        (void)VariantClear(&value);
        return read;
    }

private:
    HWND window_ = nullptr;
    std::vector<IDispatch*> held_;
};

}  // namespace

Application::Application() = default;
Application::~Application() = default;

CXString Application::GetCallingApplicationPathAndFilename() {
    OperatingSystem os;
    bool found = false;
    const CXString module = cleanedProgramText(os.GetNameOfModule(true), found);
    if (found) return module;
    return cleanedProgramText(CXString(GetCommandLineW()), found);
}

CXString Application::GetCallingApplicationOrDllPathAndFilename() {
    CXString result = GetCallingApplicationPathAndFilename();
    CXString name = lastPart(result);
    if (GetFocus() == nullptr && name.Compare(kSpoolerHost) != 0) result = name = kShell;
    if (name.Compare(kSpoolerHost) == 0) {
        DWORD process = 0;
        (void)GetWindowThreadProcessId(GetForegroundWindow(), &process);
        XProcess processes;
        result = processes.GetProcessExecutableName(process);
        result.MakeLower();
        name = lastPart(result);
        if (name.Compare(kSpoolerHost) == 0) result = name = kShell;
    }
    if (name.Compare(kDllRunner) == 0) {
        const CXString line = lowerCommandLine();
        const int at = line.Find(kDllRunner);
        result = at >= 0 ? line.Mid(at + 13) : CXString();
    }
    result.MakeLower();
    return result;
}

CXString Application::GetCallingApplicationFilename() { return lastPart(GetCallingApplicationOrDllPathAndFilename()); }

CXString Application::GetCallingApplicationFilenameWithoutExtensionOrSpaces() {
    return ZantoUtilities::GetNameWithoutExtensionOrSpaces(GetCallingApplicationFilename());
}

CXString Application::GetCallingApplicationOrDllVersionString() {
    OperatingSystem os;
    unsigned long long version = 0;
    if (!os.GetFileVersion(GetCallingApplicationOrDllPathAndFilename(), version)) return CXString();
    return ZantoUtilities::GetDisplayableFileVersion(version);
}

CXString Application::GetCallingApplicationDescription() {
    return GetCallingApplicationDescription(GetCallingApplicationPathAndFilename());
}

CXString Application::GetCallingApplicationDescription(const CXString& path) {
    if (path.IsEmpty()) throwDescriptionFailure();
    OperatingSystem os;
    const BYTE* block = os.GetFileVersionBlock(path);
    if (block == nullptr) return CXString();
    const WORD user = GetUserDefaultLangID();
    const WORD codePage = WORD(GetACP());
    CXString text = versionString(block, user, codePage, WTEXT("FileDescription"));
    if (!text.IsEmpty()) return text;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block, WTEXT("\\VarFileInfo\\Translation"), &value, &length) || value == nullptr ||
        length < 4)
        throwDescriptionFailure();
    const auto* entries = static_cast<const WORD*>(value);
    const UINT count = length / 4;
    // The first entry, unless a later one is the user's language or of the user's primary
    // language where the first is not.
    UINT chosen = 0;
    constexpr WORD kPrimary = 0x3FF;
    for (UINT i = 1; i < count; ++i) {
        const WORD language = entries[2 * i];
        if (language == user ||
            ((language & kPrimary) != (entries[0] & kPrimary) && (language & kPrimary) == (user & kPrimary))) {
            chosen = i;
            break;
        }
    }
    for (const WCHAR* name : {WTEXT("FileDescription"), WTEXT("ProductName"), WTEXT("InternalName")}) {
        text = versionString(block, entries[2 * chosen], entries[2 * chosen + 1], name);
        if (!text.IsEmpty()) return text;
    }
    throwDescriptionFailure();
}

bool Application::IsMsBinderTempSpoolFile(CXString path) {
    path.MakeLower();
    return path.Find(WTEXT(".tmp")) >= 0 && path.Find(WTEXT("\\obd")) >= 0;
}

bool GetWordPageSizeAndOrientation(int* paperSize, double* width, double* height, bool* portrait) {
    if (paperSize == nullptr || width == nullptr || height == nullptr || portrait == nullptr) return false;
    try {
        AutomationSession word(WTEXT("Word.Application"));
        if (!word.Follow(WTEXT("ActiveDocument")) || !word.Follow(WTEXT("Sections")) || !word.Follow(WTEXT("First")) ||
            !word.Follow(WTEXT("PageSetup")))
            return false;
        double orientation = 0, size = 0;
        if (!word.ReadNumber(WTEXT("PageWidth"), *width) || !word.ReadNumber(WTEXT("PageHeight"), *height))
            return false;
        if (!word.ReadNumber(WTEXT("Orientation"), orientation)) return false;
        *portrait = orientation == 0;
        if (!word.ReadNumber(WTEXT("PaperSize"), size)) return false;
        *paperSize = int(size);
        return true;
    } catch (...) {
        return false;
    }
}

bool GetPowerPointOrientation(bool* portrait) {
    if (portrait == nullptr) return false;
    try {
        AutomationSession presentation(WTEXT("PowerPoint.Application"));
        double orientation = 0;
        if (!presentation.Follow(WTEXT("ActivePresentation")) || !presentation.Follow(WTEXT("PageSetup")) ||
            !presentation.ReadNumber(WTEXT("SlideOrientation"), orientation))
            return false;
        *portrait = orientation == 2;
        return true;
    } catch (...) {
        return false;
    }
}
