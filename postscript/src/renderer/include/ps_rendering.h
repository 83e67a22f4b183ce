// psrender's parts: the rendering system its functions use (the plug-in object's view of the
// driver and the document), the rendering functions with their events, the function container,
// and the plug-in object the driver creates.
#pragma once

#include <windows.h>

#include <psoemrender.h>

#include "ps_output_buffer.h"

class JobInfoBlock;

// Events the object raises and the container hands to its functions.
enum RfEvent : DWORD {
    RF_STARTDOC = 1,
    RF_ENDDOC = 2,
    RF_BEGINSTREAM = 3,
    RF_ENDSTREAM = 4,
    RF_STREAMREADY = 5,
    RF_ENDSTREAMPRE = 6,
    RF_INJECT = 7,
    RF_RESERVED = 8,
};

inline constexpr DWORD kRenderingSystemKind = 2;
inline constexpr DWORD kMaxFunctions = 64;
inline constexpr DWORD kFlushThreshold = 0x3FF000;

// What rendering functions reach of the driver and the document.
class RenderingSystem {
public:
    virtual ~RenderingSystem() = default;
    virtual DWORD GetKind() = 0;
    virtual PDEVOBJ GetDevObj() = 0;
    virtual IPrintCorePS2* GetCore() = 0;
    virtual HANDLE GetPrinterHandle() = 0;
    virtual PDEVMODEW GetPublicDevmode() = 0;
    virtual JobInfoBlock* GetJobInfo() = 0;
    virtual const RECTL* GetMargins() = 0;
    virtual HRESULT WriteProperty(const char* owner, const char* name, DWORD type, DWORD size, const void* data) = 0;
    // Straight to the spooler, ahead of the driver's stream.
    virtual HRESULT WriteDirect(const void* buffer, DWORD size) = 0;
    // Into the driver's own stream, at the point it is at.
    virtual HRESULT WriteSpoolBuf(const void* buffer, DWORD size) = 0;
};

// A named rendering function. Results: negative a failure, 0 go on, positive "no more calls".
class RenderingFunction {
public:
    virtual ~RenderingFunction() = default;
    virtual HRESULT Initialize(RenderingSystem* system) { return InitializeOnce(system); }
    virtual HRESULT Attach(RenderingSystem* system);
    virtual const char* GetName() = 0;
    virtual HRESULT ReadProperty(const char* name, const void* data, DWORD size);
    virtual HRESULT OnStartDocRecorded() { return S_OK; }
    virtual HRESULT LoadState(const void*, DWORD) { return S_OK; }
    virtual HRESULT OnStartDoc(const WCHAR*, DWORD) { return S_OK; }
    virtual HRESULT OnEndDoc() { return S_OK; }
    virtual HRESULT OnBeginStreamFirst() { return S_OK; }
    virtual HRESULT OnEndStreamLast() { return S_OK; }
    virtual HRESULT OnBeginStream() { return S_OK; }
    virtual HRESULT OnEndStream() { return S_OK; }
    virtual HRESULT OnStreamReady() { return S_OK; }
    virtual HRESULT OnEndStreamPre() { return S_OK; }
    virtual HRESULT OnInject(DWORD) { return S_OK; }

    HRESULT InitializeOnce(RenderingSystem* system);
    // The driver's current option of a feature (its GetOptions, else the printer's
    // "FeatureKeyword" value); false when it cannot be had or does not fit.
    BOOL GetFeatureOption(const char* feature, char* out, DWORD size);
    BOOL GetFeatureFlag(const char* feature, DWORD* out);
    BOOL GetPagesPerSheet(DWORD* out);
    BOOL WriteText(const char* text, DWORD length = 0);
    HRESULT WriteState(const void* data, DWORD size);

protected:
    bool initialized_ = false;
    RenderingSystem* system_ = nullptr;
    DWORD kind_ = 0;
    HANDLE printer_ = nullptr;
    PDEVMODEW devmode_ = nullptr;
    JobInfoBlock* info_ = nullptr;
    PDEVOBJ devobj_ = nullptr;
    IPrintCorePS2* core_ = nullptr;
};

// The driver's current option of a feature: its GetOptions when it has a core interface and a
// device object, else the printer's installed options.
BOOL ReadDriverOption(IPrintCorePS2* core, PDEVOBJ devobj, HANDLE printer, const char* feature, char* out,
                      DWORD size);

RenderingFunction* CreateJclHandler();
RenderingFunction* CreatePropertyHandler();
RenderingFunction* CreateDocumentMonitor();
RenderingFunction* CreatePSProcServer();

// The property lines a property handler reads and writes.
HRESULT ParseProperty(const char* line, char* owner, char* name, DWORD* type, DWORD* size, BYTE** data,
                      const char** next);
BOOL IsPropertyLine(const char* line);
// "%TZPS PROPERTY owner=… name=… type=BINARY size=… data=" with the data in upper-case hex pairs
// and CR LF; E_NOTIMPL for a type other than 1.
HRESULT FormatPropertyLine(const char* owner, const char* name, DWORD type, DWORD size, const void* data,
                           OutputBuffer* out);

class FunctionContainer {
public:
    FunctionContainer();
    ~FunctionContainer();
    FunctionContainer(const FunctionContainer&) = delete;
    FunctionContainer& operator=(const FunctionContainer&) = delete;

    HRESULT Initialize(RenderingSystem* system);
    // Takes the function: E_OUTOFMEMORY (and the function deleted) when 64 are held.
    HRESULT Add(DWORD kind, RenderingFunction* function);
    HRESULT RaiseEvent(DWORD event, const WCHAR* name = nullptr, DWORD value = 0);
    HRESULT DispatchProperty(const char* owner, const char* name, const void* data, DWORD size);
    DWORD Count() const { return count_; }

private:
    struct Entry {
        DWORD kind;
        RenderingFunction* function;
        char name[64];
        HRESULT status;
    };
    template <class F>
    void each(DWORD kind, F call);

    Entry entries_[kMaxFunctions] = {};
    DWORD count_ = 0;
    bool initialized_ = false;
    bool firstDone_ = false;
    RenderingSystem* system_ = nullptr;
};

// The private escape's data ("SPZT" and a serialised job information block) into the job's
// block; false when the tag, the block's magic or version is wrong.
BOOL LoadJobInfoEscape(JobInfoBlock* info, const void* data, ULONG size);

// The driver's core interface for the plug-in's functions: every call forwarded, feature
// keywords beginning "TZ" asked under the prefix of the printer's description file (its first
// two letters, upper-cased) and given back with "TZ". One reference, the caller's.
IPrintCorePS2* WrapCoreForPrinter(IPrintCorePS2* core, HANDLE printer);

class PrinterDataValue;
class OptionConfigFile;
// Secure printing enforced by the administrator's presets on a printer whose plug-in features
// are off: true (logged "Force dis-printing by PreConfig.") when the job cannot be a secure one,
// without a secure-print user name or a storage device; the PDEV is then refused.
BOOL IsRefusedByPreConfig(PrinterDataValue* values, const OptionConfigFile& presets, const DEVMODEW* devmode);

// The plug-in object.
HRESULT CreatePluginRenderingSystem(REFIID iid, void** out);
LONG RenderServerLocks();
void RenderServerLock(BOOL lock);
