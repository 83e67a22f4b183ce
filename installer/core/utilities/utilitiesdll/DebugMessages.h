// Developer diagnostics: message categories with names, one debug message, the configuration
// kept in the registry, and the manager that filters messages by category, formats each as a
// line and sends it to a trace window, a message box or a log file; scope objects for tracing.
// Nothing creates a configuration or a manager unless a developer asks for one.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "CXString.h"
#include "CriticalResource.h"
#include "RegistryKey.h"

class SETUPCORE_API DebugMessageCategories {
public:
    DebugMessageCategories();
    DebugMessageCategories(unsigned long low, unsigned long high);
    static DebugMessageCategories FromBits(unsigned long long bits);
    unsigned long long Bits() const;
    DebugMessageCategories operator&(const DebugMessageCategories& other) const;
    DebugMessageCategories operator|(const DebugMessageCategories& other) const;
    DebugMessageCategories operator~() const;
    bool operator==(const DebugMessageCategories& other) const;
    // Whether the two share at least one category.
    bool Intersects(const DebugMessageCategories& other) const;
    bool IsEmpty() const;

private:
    unsigned long m_low, m_high;
};

class SETUPCORE_API DebugMessageCategoryHelper {
public:
    // The mask of a configuration name ("all" for every bit), 0 for a name not in the table.
    static DebugMessageCategories GetCategoryFromString(const CXString& name);
    // The configuration name of a mask that is one entry or all of them exactly, else empty.
    static CXString GetCategoryString(const DebugMessageCategories& mask);
    // The shown names of the categories in the mask, in table order.
    static std::vector<CXString> GetShownNames(const DebugMessageCategories& mask);

    static constexpr int kErrors = 0, kMsgBeep = 1, kTraceMsg = 2;
};

class SETUPCORE_API ZantoDebugMessage {
public:
    ZantoDebugMessage();
    ZantoDebugMessage(const CXString& text, const CXString& file, unsigned line, const CXString& method);
    ZantoDebugMessage(const ZantoDebugMessage& other);
    ZantoDebugMessage& operator=(const ZantoDebugMessage& other);
    CXString GetMessageText() const;
    CXString GetPathAndFileName() const;
    CXString GetFileName() const;
    unsigned GetLineNumber() const;
    CXString GetMethodName() const;

private:
    CXString m_text, m_file;
    unsigned m_line;
    CXString m_method;
};


class SETUPCORE_API DebugMessageConfiguration {
public:
    // The settings below HKEY_LOCAL_MACHINE "SOFTWARE\Zanto\" + subKey; a key that cannot be
    // opened leaves the defaults.
    explicit DebugMessageConfiguration(const CXString& subKey);
    ~DebugMessageConfiguration();
    DebugMessageConfiguration(const DebugMessageConfiguration&) = delete;
    DebugMessageConfiguration& operator=(const DebugMessageConfiguration&) = delete;

    void GetLatestConfigurationInformation();
    void SaveConfigurationInformation();
    bool IsInitialized() const;
    CXString GetStatusText() const;
    DebugMessageCategories GetAllowedMessageCategories() const;

#define DEBUG_BOOL(Get, Set, member) \
    bool Get() const { return member; } \
    void Set(bool value) { member = value; }
#define DEBUG_LONG(Get, Set, member) \
    LONG Get() const { return member; } \
    void Set(LONG value) { member = value; }
#define DEBUG_TEXT(Get, Set, member) \
    CXString Get() const { return member; } \
    void Set(const CXString& value) { member = value; }
    DEBUG_BOOL(AreMessagesEnabled, SetMessagesEnabled, m_messagesEnabled)
    DEBUG_BOOL(AreDataModelInitMessagesEnabled, SetDataModelInitMessagesEnabled, m_dataModelInit)
    DEBUG_BOOL(IsTracingEnabled, SetTracingEnabled, m_tracing)
    DEBUG_BOOL(IsShowMessageBoxOnExceptionThrow, SetShowMessageBoxOnExceptionThrow, m_boxOnThrow)
    DEBUG_BOOL(IsMaintainSettingIdWithContextDisplayString, SetMaintainSettingIdWithContextDisplayString, m_maintainSid)
    DEBUG_BOOL(IsAlwaysReadConfig, SetAlwaysReadConfig, m_alwaysRead)
    DEBUG_LONG(GetSeverityLevelFilter, SetSeverityLevelFilter, m_severityFilter)
    DEBUG_LONG(GetWhichOutputOrder, SetWhichOutputOrder, m_outputOrder)
    DEBUG_LONG(GetMaxMessageWidth, SetMaxMessageWidth, m_maxMessageWidth)
    DEBUG_BOOL(IsShowFileName, SetShowFileName, m_showFileName)
    DEBUG_LONG(GetMinFilenameWidth, SetMinFilenameWidth, m_minFileWidth)
    DEBUG_LONG(GetMaxFilenameWidth, SetMaxFilenameWidth, m_maxFileWidth)
    DEBUG_BOOL(IsShowLineNumber, SetShowLineNumber, m_showLine)
    DEBUG_BOOL(IsShowMethod, SetShowMethod, m_showMethod)
    DEBUG_LONG(GetMinMethodWidth, SetMinMethodWidth, m_minMethodWidth)
    DEBUG_LONG(GetMaxMethodWidth, SetMaxMethodWidth, m_maxMethodWidth)
    DEBUG_BOOL(IsShowDate, SetShowDate, m_showDate)
    DEBUG_BOOL(IsShowTime, SetShowTime, m_showTime)
    DEBUG_BOOL(IsShowProcessId, SetShowProcessId, m_showProcessId)
    DEBUG_BOOL(IsShowProcessName, SetShowProcessName, m_showProcessName)
    DEBUG_BOOL(IsShowModule, SetShowModule, m_showModule)
    DEBUG_BOOL(IsShowCategories, SetShowCategories, m_showCategories)
    DEBUG_BOOL(IsBeepOnError, SetBeepOnError, m_beepOnError)
    DEBUG_BOOL(IsHighLightErrors, SetHighLightErrors, m_highlightErrors)
    DEBUG_BOOL(IsUseOutputDebugString, SetUseOutputDebugString, m_useDebugString)
    DEBUG_BOOL(IsUseLogFile, SetUseLogFile, m_useLogFile)
    DEBUG_TEXT(GetLogFileName, SetLogFileName, m_logFileName)
    DEBUG_BOOL(IsUseMessageBox, SetUseMessageBox, m_useMessageBox)
    DEBUG_BOOL(IsUseXDebugPad, SetUseXDebugPad, m_useTraceWindow)
    DEBUG_BOOL(AllCategoriesRequired, SetAllCategoriesRequired, m_allRequired)
    bool IsShowContext() const { return m_showContext; }
    bool IsShowComputerName() const { return m_showComputerName; }
    DEBUG_BOOL(IsEnableCapValidation, SetEnableCapValidation, m_capValidation)
    DEBUG_BOOL(IsShowMessageBoxOnCapValidation, SetShowMessageBoxOnCapValidation, m_capBox)
    DEBUG_BOOL(IsIncludeCapValidationReportInMessageBox, SetIncludeCapValidationReportInMessageBox, m_capReportInBox)
    DEBUG_BOOL(IsIncludePrinterNameInCapValidationReportFile, SetIncludePrinterNameInCapValidationReportFile,
               m_capPrinterInName)
    DEBUG_BOOL(IsOverwriteOfCapValidationReportFileAllowed, SetOverwriteOfCapValidationReportFileAllowed, m_capOverwrite)
    DEBUG_BOOL(IsSendCapValidationReportToFile, SetSendCapValidationReportToFile, m_capToFile)
    DEBUG_TEXT(GetCapabilitiesValidationReportFileName, SetCapabilitiesValidationReportFileName, m_capFileName)
    DEBUG_BOOL(IsSendDefaultSettingsCapValidationReportToFile, SetSendDefaultSettingsCapValidationReportToFile,
               m_capDefToFile)
    DEBUG_TEXT(GetDefaultSettingsCapabilitiesValidationReportFileName,
               SetDefaultSettingsCapabilitiesValidationReportFileName, m_capDefFileName)
#undef DEBUG_BOOL
#undef DEBUG_LONG
#undef DEBUG_TEXT

private:
    static DebugMessageCategories ParseCategoryString(const CXString& text);

    DebugMessageCategories m_allowed;
    std::unique_ptr<RegistryKey> m_readKey, m_writeKey;
    CXString m_status;
    RegistryMultiValueOperations m_values;
    bool m_messagesEnabled = false, m_dataModelInit = true, m_tracing = true, m_boxOnThrow = true, m_maintainSid = true,
         m_alwaysRead = false;
    LONG m_severityFilter = 4, m_outputOrder = 0, m_maxMessageWidth = 0;
    bool m_showFileName = false;
    LONG m_minFileWidth = 24, m_maxFileWidth = 24;
    bool m_showLine = false, m_showMethod = false;
    LONG m_minMethodWidth = 40, m_maxMethodWidth = 40;
    bool m_showDate = false, m_showTime = false, m_showProcessId = false, m_showProcessName = false,
         m_showModule = false, m_showCategories = false, m_beepOnError = false, m_highlightErrors = false,
         m_useDebugString = false, m_useLogFile = false;
    CXString m_logFileName;
    bool m_useMessageBox = false, m_useTraceWindow = false, m_allRequired = false;
    CXString m_included, m_excluded;
    bool m_showContext = false, m_showComputerName = false, m_capValidation = true, m_capBox = false,
         m_capReportInBox = true, m_capPrinterInName = true, m_capOverwrite = true, m_capToFile = false;
    CXString m_capFileName;
    bool m_capDefToFile = false;
    CXString m_capDefFileName;
    bool m_initialized = false;
};

// The link to the developer's trace window, looked up by its class once.
class SETUPCORE_API XDebugPadManager {
public:
    XDebugPadManager();
    virtual ~XDebugPadManager();
    // Sends the text in pieces of at most 255 characters; false when there is no window.
    bool AppendDebugMsg(const CXString& text);
    virtual void Dump() const;

protected:
    void AppendLine(const CXString& piece);

private:
    bool m_lookedUp;
    bool m_available;
    HWND m_window;
    UINT m_message;
};

class SETUPCORE_API DebugMessageManager {
public:
    DebugMessageManager();
    ~DebugMessageManager();
    DebugMessageManager(const DebugMessageManager&) = delete;
    DebugMessageManager& operator=(const DebugMessageManager&) = delete;

    bool IsInitialized() const;
    bool IsEnabled() const;
    static bool AreMessagesEnabledByConfiguration(const DebugMessageConfiguration& config);
    static bool IsShowMethod(const DebugMessageConfiguration& config);
    static bool IsShowFileName(const DebugMessageConfiguration& config);
    void IncrementDisableCount();
    void DecrementDisableCount();
    void IncrementIndentLevel();
    void DecrementIndentLevel();
    bool AllowsMessageWithTheseCategories(const DebugMessageConfiguration& config,
                                          const DebugMessageCategories& categories, DebugMessageCategories* out);
    void AddMessage(const DebugMessageConfiguration& config, const DebugMessageCategories& categories,
                    const DebugMessageCategories& beepCategories, const ZantoDebugMessage& message);
    void CloseDebugMessageOutput();

private:
    CXString BuildDebugMessageOutputString(const DebugMessageConfiguration& config,
                                           const DebugMessageCategories& categories, const ZantoDebugMessage& message);
    static CXString GetProcessInfoString(bool showId, bool showName);
    void OutputDebugMessageString(const DebugMessageConfiguration& config, const CXString& text);
    void writeToLogFile(const DebugMessageConfiguration& config, const CXString& text);

    int m_state;
    std::atomic<long> m_disableCount;
    std::atomic<long> m_indentLevel;
    HANDLE m_logFile;
    CriticalResource m_logLock;
    XDebugPadManager m_traceWindow;
};

class SETUPCORE_API Tracer {
public:
    Tracer(const WCHAR* text, unsigned number, const WCHAR* method, const DebugMessageCategories& categories,
           const DebugMessageCategories& beepCategories, const WCHAR* file, bool flag);
    virtual ~Tracer();
    void SetExitIdentifier(unsigned identifier);
    bool HasExitIdentifier() const;
    CXString GetExitIdentifier() const;

private:
    // What the scope was opened with; nothing is written on entry or exit.
    CXString m_text;
    [[maybe_unused]] unsigned m_number;
    CXString m_method;
    DebugMessageCategories m_categories, m_beepCategories;
    CXString m_file;
    [[maybe_unused]] bool m_flag;
    bool m_exitSet;
    CXString m_exitIdentifier;
};

class SETUPCORE_API TraceScope {
public:
    TraceScope();
    ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
    Tracer* InitiateTracing(const WCHAR* text, unsigned number, const WCHAR* method,
                            const DebugMessageCategories& categories, const DebugMessageCategories& beepCategories,
                            const WCHAR* file, bool flag);
    void SetExitIdentifier(unsigned identifier);

private:
    std::unique_ptr<Tracer> m_tracer;
};
