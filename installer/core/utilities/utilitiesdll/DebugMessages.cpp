// The debug message facility: categories, configuration, manager, trace window link, tracers.
#include "DebugMessages.h"

#include <winuser.h>

#include <cstdio>

#include "NoHangMessageBox.h"
#include "OperatingSystem.h"
#include "RegistryKey.h"
#include "User.h"
#include "ZantoUtilities.h"

namespace {

struct Category {
    const WCHAR* name;  // in the configuration
    const WCHAR* shown;
    int bit;
};

// In table order, the order of names in an output line.
const Category kCategories[] = {
    {WTEXT("errors"), WTEXT("Errors"), 0},           {WTEXT("msgbeep"), WTEXT("MsgBeep"), 1},
    {WTEXT("tracemsg"), WTEXT("tracemsg"), 2},        {WTEXT("setupmgr"), WTEXT("setupmgr"), 3},
    {WTEXT("wizard"), WTEXT("wizard"), 4},            {WTEXT("netsvc"), WTEXT("netsvc"), 5},
    {WTEXT("reglaunch"), WTEXT("reglaunch"), 6},      {WTEXT("drvui"), WTEXT("drvui"), 7},
    {WTEXT("drvrender"), WTEXT("drvrender"), 8},      {WTEXT("psextras"), WTEXT("psextras"), 9},
    {WTEXT("psrender"), WTEXT("psrender"), 46},       {WTEXT("ddmstore"), WTEXT("ddmstore"), 10},
    {WTEXT("devconfig"), WTEXT("devconfig"), 11},     {WTEXT("devoptions"), WTEXT("devoptions"), 12},
    {WTEXT("bookport"), WTEXT("bookport"), 13},       {WTEXT("datamodel"), WTEXT("datamodel"), 20},
    {WTEXT("devmode"), WTEXT("devmode"), 21},         {WTEXT("utils"), WTEXT("utils"), 22},
    {WTEXT("dictinfra"), WTEXT("dictinfra"), 23},     {WTEXT("observer"), WTEXT("observer"), 24},
    {WTEXT("xmlparse"), WTEXT("xmlparse"), 25},       {WTEXT("criticalsec"), WTEXT("criticalsec"), 26},
    {WTEXT("constraint"), WTEXT("constraint"), 27},   {WTEXT("devintfc"), WTEXT("devintfc"), 28},
    {WTEXT("devprobe"), WTEXT("devprobe"), 29},       {WTEXT("lanfax"), WTEXT("lanfax"), 14},
    {WTEXT("faxsvc"), WTEXT("faxsvc"), 15},           {WTEXT("opbreg"), WTEXT("opbreg"), 16},
    {WTEXT("multiplexer"), WTEXT("multiplexer"), 17}, {WTEXT("portmon"), WTEXT("portmon"), 18},
    {WTEXT("flow"), WTEXT("flow"), 30},               {WTEXT("registry"), WTEXT("registry"), 31},
    {WTEXT("attrbytes"), WTEXT("attrbytes"), 32},     {WTEXT("errinfra"), WTEXT("errinfra"), 33},
    {WTEXT("thread"), WTEXT("thread"), 34},           {WTEXT("entry"), WTEXT("entry"), 35},
    {WTEXT("xlators"), WTEXT("xlators"), 36},         {WTEXT("specpage"), WTEXT("specpage"), 37},
    {WTEXT("attributes"), WTEXT("attributes"), 38},   {WTEXT("attrdump"), WTEXT("attrdump"), 39},
    {WTEXT("attradv"), WTEXT("attradv"), 40},         {WTEXT("transactions"), WTEXT("transactions"), 43},
    {WTEXT("transactors"), WTEXT("transactors"), 44}, {WTEXT("compress"), WTEXT("compress"), 41},
    {WTEXT("performance"), WTEXT("performance"), 42}, {WTEXT("bctestbed"), WTEXT("bctestbed"), 45},
    {WTEXT("asynch_http"), WTEXT("asynch_http"), 47}, {WTEXT("proc_threads"), WTEXT("proc_threads"), 48},
    {WTEXT("namedpaper"), WTEXT("namedpaper"), 49},   {WTEXT("featchangedbg"), WTEXT("featchangedbg"), 50},
    {WTEXT("cbrs"), WTEXT("cbrs"), 51},
};
static_assert(sizeof(kCategories) / sizeof(kCategories[0]) == 51, "51 named categories");

const unsigned long long kAll = ~0ULL;
const int kLineRoom = 16384;
const int kAtomPiece = 255;
const LRESULT kTraceWindowAnswer = 100;

unsigned long long bit(int n) { return 1ULL << n; }

// "%*.*s" of a text: at least min, at most max characters.
CXString widthOf(const CXString& text, LONG min, LONG max) {
    return ZantoUtilities::formatString(WTEXT("%*.*s"), int(min), int(max), static_cast<const WCHAR*>(text));
}

}  // namespace

DebugMessageCategories::DebugMessageCategories() : m_low(0), m_high(0) {}
DebugMessageCategories::DebugMessageCategories(unsigned long low, unsigned long high) : m_low(low), m_high(high) {}
DebugMessageCategories DebugMessageCategories::FromBits(unsigned long long bits) {
    return DebugMessageCategories(static_cast<unsigned long>(bits & 0xFFFFFFFFULL), static_cast<unsigned long>(bits >> 32));
}
unsigned long long DebugMessageCategories::Bits() const {
    return (static_cast<unsigned long long>(m_high & 0xFFFFFFFFUL) << 32) | (m_low & 0xFFFFFFFFUL);
}
DebugMessageCategories DebugMessageCategories::operator&(const DebugMessageCategories& o) const { return FromBits(Bits() & o.Bits()); }
DebugMessageCategories DebugMessageCategories::operator|(const DebugMessageCategories& o) const { return FromBits(Bits() | o.Bits()); }
DebugMessageCategories DebugMessageCategories::operator~() const { return FromBits(~Bits()); }
bool DebugMessageCategories::operator==(const DebugMessageCategories& o) const { return Bits() == o.Bits(); }
bool DebugMessageCategories::Intersects(const DebugMessageCategories& o) const { return (Bits() & o.Bits()) != 0; }
bool DebugMessageCategories::IsEmpty() const { return Bits() == 0; }

DebugMessageCategories DebugMessageCategoryHelper::GetCategoryFromString(const CXString& name) {
    if (name.Compare(WTEXT("all")) == 0) return DebugMessageCategories::FromBits(kAll);
    for (const Category& c : kCategories)
        if (name.Compare(c.name) == 0) return DebugMessageCategories::FromBits(bit(c.bit));
    return DebugMessageCategories();
}

CXString DebugMessageCategoryHelper::GetCategoryString(const DebugMessageCategories& mask) {
    if (mask.Bits() == kAll) return CXString(WTEXT("all"));
    for (const Category& c : kCategories)
        if (mask.Bits() == bit(c.bit)) return CXString(c.name);
    return CXString();
}

std::vector<CXString> DebugMessageCategoryHelper::GetShownNames(const DebugMessageCategories& mask) {
    std::vector<CXString> names;
    for (const Category& c : kCategories)
        if (mask.Bits() & bit(c.bit)) names.push_back(CXString(c.shown));
    return names;
}

ZantoDebugMessage::ZantoDebugMessage() : m_line(0) {}
ZantoDebugMessage::ZantoDebugMessage(const CXString& text, const CXString& file, unsigned line, const CXString& method)
    : m_text(text), m_file(file), m_line(line), m_method(method) {}
ZantoDebugMessage::ZantoDebugMessage(const ZantoDebugMessage& other) = default;
ZantoDebugMessage& ZantoDebugMessage::operator=(const ZantoDebugMessage& other) = default;
CXString ZantoDebugMessage::GetMessageText() const { return m_text; }
CXString ZantoDebugMessage::GetPathAndFileName() const { return m_file; }
CXString ZantoDebugMessage::GetFileName() const { return ZantoUtilities::getFileNameFromFullPath(m_file); }
unsigned ZantoDebugMessage::GetLineNumber() const { return m_line; }
CXString ZantoDebugMessage::GetMethodName() const { return m_method; }

DebugMessageConfiguration::DebugMessageConfiguration(const CXString& subKey)
    : m_allowed(DebugMessageCategories::FromBits(kAll)), m_status(WTEXT("Not initialized")) {
    try {
        RegistryKey machine(HKEY_LOCAL_MACHINE, false);
        const CXString path = CXString(WTEXT("SOFTWARE\\Zanto\\")) + subKey;
        CXString ignored;
        m_readKey = RegistryKey::CreateRegistryKey(machine, path, KEY_READ, ignored);
        m_writeKey = RegistryKey::CreateRegistryKey(machine, path, KEY_ALL_ACCESS, m_status);
        RegistryMultiValueOperations& v = m_values;
        v.AddBooleanValueToOperateOn(CXString(WTEXT("MessagesEnabled")), &m_messagesEnabled);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("DataModelInitMessagesEnabled")), &m_dataModelInit);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("TracingEnabled")), &m_tracing);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowMsgBoxOnThrow")), &m_boxOnThrow);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("MaintainSIDWCDescription")), &m_maintainSid);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("AlwaysReadConfig")), &m_alwaysRead);
        v.AddLongValueToOperateOn(CXString(WTEXT("SeverityLevelFilter")), &m_severityFilter);
        v.AddLongValueToOperateOn(CXString(WTEXT("WhichOutputOrder")), &m_outputOrder);
        v.AddLongValueToOperateOn(CXString(WTEXT("MaxMessageWidth")), &m_maxMessageWidth);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowFileName")), &m_showFileName);
        v.AddLongValueToOperateOn(CXString(WTEXT("MinFilenameWidth")), &m_minFileWidth);
        v.AddLongValueToOperateOn(CXString(WTEXT("MaxFilenameWidth")), &m_maxFileWidth);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowLineNumber")), &m_showLine);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowMethod")), &m_showMethod);
        v.AddLongValueToOperateOn(CXString(WTEXT("MinMethodWidth")), &m_minMethodWidth);
        v.AddLongValueToOperateOn(CXString(WTEXT("MaxMethodWidth")), &m_maxMethodWidth);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowDate")), &m_showDate);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowTime")), &m_showTime);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowProcessId")), &m_showProcessId);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowProcessName")), &m_showProcessName);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowModule")), &m_showModule);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowCategories")), &m_showCategories);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("BeepOnError")), &m_beepOnError);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("HighLightErrors")), &m_highlightErrors);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("UseOutputDebugString")), &m_useDebugString);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("UseLogFile")), &m_useLogFile);
        v.AddStringValueToOperateOn(CXString(WTEXT("LogFileName")), &m_logFileName);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("UseMessageBox")), &m_useMessageBox);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("UseXDebugPad")), &m_useTraceWindow);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("AllCategoriesRequired")), &m_allRequired);
        v.AddStringValueToOperateOn(CXString(WTEXT("IncludedMsgCategories")), &m_included);
        v.AddStringValueToOperateOn(CXString(WTEXT("ExcludedMsgCategories")), &m_excluded);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowContext")), &m_showContext);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("ShowComputerName")), &m_showComputerName);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("CapValEnableValidation")), &m_capValidation);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("CapValShowMessageBox")), &m_capBox);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("CapValIncludeReportInMessageBox")), &m_capReportInBox);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("CapValPrinterInLogFileName")), &m_capPrinterInName);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("CapValAllowLogFileOverwrite")), &m_capOverwrite);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("CapValWriteReportToLogFile")), &m_capToFile);
        v.AddStringValueToOperateOn(CXString(WTEXT("CapValReportLogFileName")), &m_capFileName);
        v.AddBooleanValueToOperateOn(CXString(WTEXT("CapValDefWriteReportToLogFile")), &m_capDefToFile);
        v.AddStringValueToOperateOn(CXString(WTEXT("CapValDefReportLogFileName")), &m_capDefFileName);
        if (m_writeKey) v.EnsureAllValuesExist(*m_writeKey);
        GetLatestConfigurationInformation();
    } catch (const std::exception& e) {
        ZantoUtilities::debugDisplayExceptionMessage(nullptr, &e, CXString(WTEXT("DebugMessageConfiguration::DebugMessageConfiguration")),
                                                     CXString());
    } catch (...) {
        ZantoUtilities::debugDisplayExceptionMessage(nullptr, nullptr,
                                                     CXString(WTEXT("DebugMessageConfiguration::DebugMessageConfiguration")),
                                                     CXString());
    }
    m_initialized = true;
}

DebugMessageConfiguration::~DebugMessageConfiguration() = default;

void DebugMessageConfiguration::GetLatestConfigurationInformation() {
    // Without a configuration to read, every category stays allowed.
    if (!m_readKey) return;
    m_values.ReadAllFromRegistry(*m_readKey);
    m_allowed = ParseCategoryString(m_included) & ~ParseCategoryString(m_excluded);
}

void DebugMessageConfiguration::SaveConfigurationInformation() {
    if (m_writeKey) m_values.WriteAllToRegistry(*m_writeKey);
}

bool DebugMessageConfiguration::IsInitialized() const { return m_initialized; }
CXString DebugMessageConfiguration::GetStatusText() const { return m_status; }
DebugMessageCategories DebugMessageConfiguration::GetAllowedMessageCategories() const { return m_allowed; }

DebugMessageCategories DebugMessageConfiguration::ParseCategoryString(const CXString& text) {
    DebugMessageCategories mask;
    for (const CXString& piece : ZantoUtilities::parseCharacterSeparatedStrings(text, WCHAR(','), true, true))
        mask = mask | DebugMessageCategoryHelper::GetCategoryFromString(piece);
    return mask;
}

XDebugPadManager::XDebugPadManager() : m_lookedUp(false), m_available(false), m_window(nullptr), m_message(0) {}
XDebugPadManager::~XDebugPadManager() = default;
void XDebugPadManager::Dump() const {}

bool XDebugPadManager::AppendDebugMsg(const CXString& text) {
    if (!m_lookedUp) {
        m_lookedUp = true;
        m_window = FindWindowW(WTEXT("MfxTraceWindow"), nullptr);
        m_message = RegisterWindowMessageW(WTEXT("*WM_TRACE_MSG_2_RECEIVER_FREES_ATOM"));
        m_available = m_window != nullptr && m_message != 0;
    }
    if (!m_available) return false;
    for (int at = 0; at < text.GetLength() && m_available; at += kAtomPiece) AppendLine(text.Mid(at, kAtomPiece));
    return m_available;
}

void XDebugPadManager::AppendLine(const CXString& piece) {
    const ATOM atom = GlobalAddAtomW(piece);
    if (atom == 0) return;
    if (PostMessageW(m_window, m_message, WPARAM(atom), 0)) return;
    if (SendMessageW(m_window, m_message, WPARAM(atom), 0) != kTraceWindowAnswer) {
        GlobalDeleteAtom(atom);
        m_available = false;
    }
}

DebugMessageManager::DebugMessageManager()
    : m_state(1), m_disableCount(0), m_indentLevel(0), m_logFile(INVALID_HANDLE_VALUE),
      m_logLock(CXString(WTEXT("DebugMessageManager log file"))) {}

DebugMessageManager::~DebugMessageManager() {
    m_state = 0;
    CloseDebugMessageOutput();
}

bool DebugMessageManager::IsInitialized() const { return m_state == 1; }
bool DebugMessageManager::IsEnabled() const { return m_disableCount.load() == 0; }

bool DebugMessageManager::AreMessagesEnabledByConfiguration(const DebugMessageConfiguration& c) {
    return c.AreMessagesEnabled() && (c.IsUseOutputDebugString() || c.IsUseLogFile() || c.IsUseMessageBox() || c.IsUseXDebugPad());
}

bool DebugMessageManager::IsShowMethod(const DebugMessageConfiguration& c) { return c.IsShowMethod(); }
bool DebugMessageManager::IsShowFileName(const DebugMessageConfiguration& c) { return c.IsShowFileName(); }

namespace {

void decrementToZero(std::atomic<long>& counter) {
    long now = counter.load();
    while (!counter.compare_exchange_weak(now, now > 0 ? now - 1 : 0)) {
    }
}

}  // namespace

void DebugMessageManager::IncrementDisableCount() { ++m_disableCount; }
void DebugMessageManager::DecrementDisableCount() { decrementToZero(m_disableCount); }
void DebugMessageManager::IncrementIndentLevel() { ++m_indentLevel; }
void DebugMessageManager::DecrementIndentLevel() { decrementToZero(m_indentLevel); }

bool DebugMessageManager::AllowsMessageWithTheseCategories(const DebugMessageConfiguration& config,
                                                           const DebugMessageCategories& categories,
                                                           DebugMessageCategories*) {
    const unsigned long long asked = categories.Bits();
    if (!config.IsTracingEnabled() && (asked & bit(DebugMessageCategoryHelper::kTraceMsg))) return false;
    unsigned long long working = asked;
    if ((asked & bit(DebugMessageCategoryHelper::kErrors)) && config.IsBeepOnError())
        working |= bit(DebugMessageCategoryHelper::kMsgBeep);
    const unsigned long long effective = config.GetAllowedMessageCategories().Bits() & working;
    return (effective & bit(DebugMessageCategoryHelper::kErrors)) || effective == working ||
           (!config.AllCategoriesRequired() && effective != 0);
}

void DebugMessageManager::AddMessage(const DebugMessageConfiguration& config, const DebugMessageCategories& categories,
                                     const DebugMessageCategories& beepCategories, const ZantoDebugMessage& message) {
    if (beepCategories.Bits() & bit(DebugMessageCategoryHelper::kMsgBeep)) MessageBeep(0xFFFFFFFF);
    OutputDebugMessageString(config, BuildDebugMessageOutputString(config, categories, message));
}

CXString DebugMessageManager::GetProcessInfoString(bool showId, bool showName) {
    CXString out;
    if (showId)
        out += ZantoUtilities::formatString(WTEXT("%04lx:%04lx "), static_cast<unsigned long>(GetCurrentProcessId()),
                                            static_cast<unsigned long>(GetCurrentThreadId()));
    if (showName) {
        CXString program(GetCommandLineW());
        const int slash = program.ReverseFind(WCHAR('\\'));
        if (slash >= 0) program = program.Mid(slash + 1);
        int end = 0;
        while (end < program.GetLength() && program[end] != '.' && program[end] != ' ' && program[end] != '"') ++end;
        out += ZantoUtilities::formatString(WTEXT("(%8.8s) "), static_cast<const WCHAR*>(program.Left(end)));
    }
    return out;
}

CXString DebugMessageManager::BuildDebugMessageOutputString(const DebugMessageConfiguration& c,
                                                            const DebugMessageCategories& categories,
                                                            const ZantoDebugMessage& message) {
    CXString line;
    if (c.IsShowCategories()) {
        line += WTEXT("[");
        for (const CXString& name : DebugMessageCategoryHelper::GetShownNames(categories)) line += CXString(WTEXT(" ")) + name;
        line += WTEXT(" ] ");
    }
    if (c.IsShowDate() || c.IsShowTime()) {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        if (c.IsShowDate())
            line += ZantoUtilities::formatString(WTEXT("%02u/%02u/%02u "), unsigned(now.wMonth), unsigned(now.wDay),
                                                 unsigned(now.wYear % 100));
        if (c.IsShowTime())
            line += ZantoUtilities::formatString(WTEXT("%02u:%02u:%02u "), unsigned(now.wHour), unsigned(now.wMinute),
                                                 unsigned(now.wSecond));
    }
    if (c.IsShowComputerName()) line += widthOf(User::GetFullComputerName(), 1, 16) + WTEXT(" ");
    if (c.IsShowContext()) line += widthOf(DriverLoadedContext::GetContextNameForDebugSpew(), 1, 32) + WTEXT(" ");
    if (c.IsShowProcessId() || c.IsShowProcessName()) line += GetProcessInfoString(c.IsShowProcessId(), c.IsShowProcessName());
    const bool file = c.IsShowFileName(), method = c.IsShowMethod(), number = c.IsShowLineNumber();
    if (file) line += widthOf(message.GetFileName(), c.GetMinFilenameWidth(), c.GetMaxFilenameWidth());
    if (method) {
        if (file) line += WTEXT(" ");
        line += widthOf(message.GetMethodName(), c.GetMinMethodWidth(), c.GetMaxMethodWidth()) + WTEXT("()");
    }
    if (number) {
        if (file || method) line += message.GetLineNumber() != 0 ? WTEXT(".") : WTEXT(" ");
        line += message.GetLineNumber() != 0 ? ZantoUtilities::formatString(WTEXT("%4u"), message.GetLineNumber())
                                             : CXString(WTEXT("    "));
    }
    if (file || method || number) line += WTEXT("> ");
    const bool highlight = (categories.Bits() & bit(DebugMessageCategoryHelper::kErrors)) && c.IsHighLightErrors();
    if (highlight) {
        const int column = line.GetLength();
        line += WTEXT("*ERROR*\r\n\r\n");
        for (int i = 0; i < column; ++i) line += WCHAR(' ');
    }
    for (long i = 0; i < m_indentLevel.load(); ++i) line += WTEXT("    ");
    line += message.GetMessageText() + WTEXT("\r\n");
    if (highlight) line += WTEXT("\r\n");
    return line.GetLength() > kLineRoom - 1 ? line.Left(kLineRoom - 1) : line;
}

void DebugMessageManager::OutputDebugMessageString(const DebugMessageConfiguration& config, const CXString& text) {
    if (config.IsUseXDebugPad()) (void)m_traceWindow.AppendDebugMsg(text);
    if (config.IsUseMessageBox())
        (void)ZantoUtilities::NoHangDebugMessageBox(nullptr, text, WTEXT("Zanto Debug Message"), MB_ICONERROR | MB_TASKMODAL);
    if (config.IsUseLogFile()) writeToLogFile(config, text);
}

void DebugMessageManager::writeToLogFile(const DebugMessageConfiguration& config, const CXString& text) {
    char bytes[kLineRoom];
    const int length = WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), bytes, kLineRoom, nullptr, nullptr);
    OwnedCriticalResource held(m_logLock, CXString(WTEXT("DebugMessageManager::OutputDebugMessageString")), __LINE__);
    if (m_logFile == INVALID_HANDLE_VALUE) {
        // Appending only, made owner-only, never through a link: the log cannot be turned into
        // a way of writing another file.
        const CXString name = config.GetLogFileName();
        m_logFile = CreateFileW(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        if (m_logFile != INVALID_HANDLE_VALUE &&
            (!GetFileInformationByHandle(m_logFile, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
            CloseHandle(m_logFile);
            m_logFile = INVALID_HANDLE_VALUE;
            SetLastError(ERROR_CANT_RESOLVE_FILENAME);
        }
        if (m_logFile == INVALID_HANDLE_VALUE) {
            const CXString error = ZantoUtilities::FormatLastErrorDisplayString(GetLastError());
            const CXString report = ZantoUtilities::formatString(
                WTEXT("CreateFile(%s) failed in DebugMessageManager::OutputDebugMessageString(). %s"),
                static_cast<const WCHAR*>(name), static_cast<const WCHAR*>(error));
            OutputDebugStringW(report);
            (void)MessageBoxW(nullptr, report, WTEXT("Debug Message Manager Error"), MB_ICONERROR);
            return;
        }
    }
    DWORD written = 0;
    const BOOL wrote = WriteFile(m_logFile, bytes, DWORD(length > 0 ? length : 0), &written, nullptr);
    if (!wrote || written != DWORD(length > 0 ? length : 0)) {
        const CXString error = ZantoUtilities::FormatLastErrorDisplayString(GetLastError());
        const CXString report = ZantoUtilities::formatString(
            WTEXT("WriteFile() failed in DebugMessageManager::OutputDebugMessageString(). It returned %s and wrote %ld ")
            WTEXT("bytes (wanted %ld). %s"),
            wrote ? WTEXT("True") : WTEXT("False"), long(written), long(length), static_cast<const WCHAR*>(error));
        OutputDebugStringW(report);
        (void)MessageBoxW(nullptr, report, WTEXT("Debug Message Manager Error"), MB_ICONERROR);
    }
}

void DebugMessageManager::CloseDebugMessageOutput() {
    OwnedCriticalResource held(m_logLock, CXString(WTEXT("DebugMessageManager::CloseDebugMessageOutput")), __LINE__);
    if (m_logFile != INVALID_HANDLE_VALUE) CloseHandle(m_logFile);
    m_logFile = INVALID_HANDLE_VALUE;
}

Tracer::Tracer(const WCHAR* text, unsigned number, const WCHAR* method, const DebugMessageCategories& categories,
               const DebugMessageCategories& beepCategories, const WCHAR* file, bool flag)
    : m_text(text), m_number(number), m_method(method), m_categories(categories), m_beepCategories(beepCategories),
      m_file(file), m_flag(flag), m_exitSet(false) {}
Tracer::~Tracer() = default;

void Tracer::SetExitIdentifier(unsigned identifier) {
    m_exitSet = true;
    m_exitIdentifier = ZantoUtilities::formatString(WTEXT("(%lu)"), static_cast<unsigned long>(identifier));
}

bool Tracer::HasExitIdentifier() const { return m_exitSet; }
CXString Tracer::GetExitIdentifier() const { return m_exitIdentifier; }

TraceScope::TraceScope() = default;
TraceScope::~TraceScope() = default;

Tracer* TraceScope::InitiateTracing(const WCHAR* text, unsigned number, const WCHAR* method,
                                    const DebugMessageCategories& categories, const DebugMessageCategories& beepCategories,
                                    const WCHAR* file, bool flag) {
    m_tracer = std::make_unique<Tracer>(text, number, method, categories, beepCategories, file, flag);
    return m_tracer.get();
}

void TraceScope::SetExitIdentifier(unsigned identifier) {
    if (m_tracer) m_tracer->SetExitIdentifier(identifier);
}
