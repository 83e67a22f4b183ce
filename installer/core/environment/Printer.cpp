// Printer: the spooler's calls behind one queue's handle, its records and its values.
#include "Printer.h"

#include <cstring>
#include <memory>

#include "Checksums.h"
#include "OperatingSystem.h"
#include "RegistryKey.h"
#include "SetupSettings.h"
#include "User.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

const WCHAR* const Printer::kDriverDataKey = WTEXT("PrinterDriverData");

namespace {

const DWORD kAllBits = 0xFFFFFFFF;
const WCHAR* const kWinPrint = WTEXT("winprint");
const WCHAR* const kProductUniqueIdValue = WTEXT("xProdUID");
const WCHAR* const kModelIdValue = WTEXT("xModelId");
const WCHAR* const kModelVersionValue = WTEXT("xModelVersion");
const DWORD kProductUniqueIdBytes = 100;
const DWORD kModelIdBytes = 200;
const DWORD kModelVersionBytes = 100;
const DWORD kCrcBytes = 4;

// The level-2 record is rewritten in place as a level-5 one: its fixed part must be the larger.
static_assert(sizeof(PRINTER_INFO_5W) <= sizeof(PRINTER_INFO_2W), "level 5 fits in level 2's fixed part");

PRINTER_DEFAULTSW allAccess() { return PRINTER_DEFAULTSW{nullptr, nullptr, PRINTER_ALL_ACCESS}; }

// Runs a handle operation on a queue opened by name in a temporary object; failure when the
// queue does not open.
template <typename Result, typename Operation>
Result onNamedQueue(const WCHAR* name, bool writes, Result failure, Operation operation) {
    Printer temporary;
    try {
        if (writes)
            temporary.CreateAllAccessHandle(name);
        else
            temporary.CreateHandle(name);
    } catch (const ExceptionPrinterFailure&) {
        return failure;
    }
    return operation(temporary.GetPrinterHandle(false));
}

// A text within the first bytes of a buffer, up to its first zero.
CXString boundedText(const BYTE* bytes, DWORD size) {
    const WCHAR* text = reinterpret_cast<const WCHAR*>(bytes);
    int length = 0;
    while (DWORD(length) < size / sizeof(WCHAR) && text[length] != 0) ++length;
    return CXString(text, length);
}

CXString ownPrintProcessor() {
    try {
        RegistryKey machine(HKEY_LOCAL_MACHINE, false);
        std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(machine, SetupSettings::kKey, KEY_READ);
        if (key) {
            const CXString set =
                key->GetStringValue(SetupSettings::kOwnPrintProcessorValue, SetupSettings::kOwnPrintProcessorDefault);
            if (!set.IsEmpty()) return set;
        }
    } catch (const ZantoException&) {
        // An unreadable setting is no setting.
    }
    return CXString(SetupSettings::kOwnPrintProcessorDefault);
}

}  // namespace

Printer::Printer()
    : m_hPrinter(INVALID_HANDLE_VALUE), m_holdCount(0), m_infoLevel(0), m_dataType(kAllBits) {}

Printer::Printer(HANDLE printer) : m_hPrinter(printer), m_holdCount(1), m_infoLevel(0), m_dataType(kAllBits) {}

Printer::Printer(const WCHAR* name, bool administer)
    : m_hPrinter(nullptr), m_holdCount(0), m_infoLevel(0), m_dataType(kAllBits) {
    try {
        if (administer)
            CreateAllAccessHandle(name);
        else
            CreateHandle(name);
    } catch (const ExceptionPrinterFailure&) {
        ZANTO_THROW(ExceptionPrinterFailure, "Printer::Printer", CXString());
    }
}

Printer::~Printer() { ClosePrinterHandle(m_hPrinter); }

bool Printer::IsValidHandle(HANDLE printer) { return printer != nullptr && printer != INVALID_HANDLE_VALUE; }
bool Printer::IsValidHandle() const { return IsValidHandle(m_hPrinter); }

HANDLE Printer::GetPrinterHandle(bool hold) {
    if (hold) ++m_holdCount;
    return IsValidHandle() ? m_hPrinter : INVALID_HANDLE_VALUE;
}

void Printer::ReleasePrinterHandle() {
    if (m_holdCount != 0) --m_holdCount;
}

void Printer::SetPrinterHandle(HANDLE printer, int held) {
    ClosePrinterHandle(m_hPrinter);
    if (m_holdCount != 0) ZANTO_THROW(ExceptionPrinterFailure, "Printer::SetPrinterHandle", CXString());
    m_hPrinter = printer;
    if (held != 0) m_holdCount = 1;
}

void Printer::ClosePrinterHandle(HANDLE printer) {
    if (!IsValidHandle(printer)) return;
    if (printer == m_hPrinter && m_holdCount != 0) return;
    ::ClosePrinter(printer);
}

void Printer::ClosePrinterHandle() {
    ClosePrinterHandle(m_hPrinter);
    if (m_holdCount == 0) m_hPrinter = INVALID_HANDLE_VALUE;
}

HANDLE Printer::CreateHandle(const WCHAR* name, PRINTER_DEFAULTSW* defaults) {
    HANDLE opened = nullptr;
    if (!::OpenPrinterW(const_cast<LPWSTR>(name), &opened, defaults))
        ZANTO_THROW(ExceptionPrinterFailure, "Printer::CreateHandle", CXString());
    try {
        SetPrinterHandle(opened, 0);
    } catch (const ExceptionPrinterFailure&) {
        // Refused while the own handle is held: the new handle would belong to no one.
        ::ClosePrinter(opened);
        throw;
    }
    return opened;
}

HANDLE Printer::CreateHandle(const WCHAR* name) { return CreateHandle(name, static_cast<PRINTER_DEFAULTSW*>(nullptr)); }

HANDLE Printer::CreateAllAccessHandle(const WCHAR* name) {
    PRINTER_DEFAULTSW defaults = allAccess();
    return CreateHandle(name, &defaults);
}

HANDLE Printer::CreateGreatestAccessHandleAllowed(const WCHAR* name) {
    try {
        return CreateAllAccessHandle(name);
    } catch (const ExceptionPrinterFailure&) {
    }
    try {
        return CreateHandle(name);
    } catch (const ExceptionPrinterFailure&) {
    }
    ZANTO_THROW(ExceptionPrinterFailure, "Printer::CreateGreatestAccessHandleAllowed", CXString());
}

HANDLE Printer::CreateHandle(HANDLE printer, PRINTER_DEFAULTSW* defaults) {
    CXString name;
    if (!GetPrinterName(printer, name)) ZANTO_THROW(ExceptionPrinterFailure, "Printer::CreateHandle", CXString());
    if (printer == m_hPrinter) {
        // The own handle stays: the second one is opened elsewhere and handed out held there,
        // so that the temporary leaves it open for the caller.
        Printer temporary;
        temporary.CreateHandle(static_cast<const WCHAR*>(name), defaults);
        return temporary.GetPrinterHandle(true);
    }
    return CreateHandle(static_cast<const WCHAR*>(name), defaults);
}

HANDLE Printer::CreateHandle(PRINTER_DEFAULTSW* defaults) { return CreateHandle(m_hPrinter, defaults); }
HANDLE Printer::CreateHandle(HANDLE printer) { return CreateHandle(printer, static_cast<PRINTER_DEFAULTSW*>(nullptr)); }
HANDLE Printer::CreateHandle() { return CreateHandle(m_hPrinter, static_cast<PRINTER_DEFAULTSW*>(nullptr)); }

HANDLE Printer::CreateAllAccessHandle(HANDLE printer) {
    PRINTER_DEFAULTSW defaults = allAccess();
    return CreateHandle(printer, &defaults);
}

HANDLE Printer::CreateAllAccessHandle() { return CreateAllAccessHandle(m_hPrinter); }

void Printer::ClearInfoBuffer() {
    m_info.clear();
    m_infoLevel = kAllBits;
}

void Printer::ClearDataBuffer() {
    m_data.clear();
    m_dataType = kAllBits;
}

bool Printer::ReadInfoInto(HANDLE printer, DWORD level, DWORD* error) {
    DWORD needed = 0;
    if (!::GetPrinterW(printer, level, nullptr, 0, &needed) && needed == 0) {
        *error = GetLastError();
        return false;
    }
    // A second call that fails leaves the zero-filled record: its texts read as empty.
    m_info.assign(needed, 0);
    ::GetPrinterW(printer, level, m_info.data(), needed, &needed);
    m_infoLevel = level;
    return true;
}

BYTE* Printer::GetPrinterInfo(HANDLE printer, DWORD level) {
    if (!IsValidHandle(printer)) return nullptr;
    if (!m_info.empty()) ClearInfoBuffer();
    DWORD error = ERROR_SUCCESS;
    if (ReadInfoInto(printer, level, &error)) return GetPrinterInfoPtr();
    if (level != 5 || error != ERROR_INVALID_LEVEL) return nullptr;
    if (!ReadInfoInto(printer, 2, &error) || m_info.size() < sizeof(PRINTER_INFO_2W)) {
        ClearInfoBuffer();
        return nullptr;
    }
    PRINTER_INFO_2W two;
    std::memcpy(&two, m_info.data(), sizeof(two));
    const PRINTER_INFO_5W five{two.pPrinterName, two.pPortName, two.Attributes, 0, 0};
    std::memcpy(m_info.data(), &five, sizeof(five));
    m_infoLevel = 5;
    return GetPrinterInfoPtr();
}

BYTE* Printer::GetPrinterInfo(const WCHAR* name, DWORD level) {
    return onNamedQueue<BYTE*>(name, false, nullptr, [&](HANDLE h) { return GetPrinterInfo(h, level); });
}

BYTE* Printer::GetPrinterInfo(DWORD level) { return GetPrinterInfo(m_hPrinter, level); }
BYTE* Printer::GetPrinterInfoPtr() { return m_info.empty() ? nullptr : m_info.data(); }
DWORD Printer::GetPrinterInfoSize() const { return DWORD(m_info.size()); }
DWORD Printer::GetPrinterInfoLevel() const { return m_infoLevel; }

bool Printer::SetPrinterInfo(HANDLE printer, DWORD level, BYTE* record, DWORD command) {
    return IsValidHandle(printer) && ::SetPrinterW(printer, level, record, command) != FALSE;
}

bool Printer::SetPrinterInfo(const WCHAR* name, DWORD level, BYTE* record, DWORD command) {
    return onNamedQueue(name, true, false, [&](HANDLE h) { return SetPrinterInfo(h, level, record, command); });
}

bool Printer::SetPrinterInfo(DWORD level, BYTE* record, DWORD command) {
    return SetPrinterInfo(m_hPrinter, level, record, command);
}

bool Printer::GetPrinterName(HANDLE printer, CXString& name) {
    name.Empty();
    const auto* one = reinterpret_cast<const PRINTER_INFO_1W*>(GetPrinterInfo(printer, 1));
    if (!one || GetPrinterInfoSize() < sizeof(PRINTER_INFO_1W) || !one->pName) return false;
    name = one->pName;
    return true;
}

bool Printer::GetPrinterName(CXString& name) { return GetPrinterName(m_hPrinter, name); }

bool Printer::GetPrinterNameInStandardFormForUseAsRegKey(CXString& name) {
    const bool read = GetPrinterName(name);
    name = ZantoUtilities::ConvertPrinterNameToRegistryKey(name);
    return read;
}

CXString Printer::GetServerName(HANDLE printer) {
    const auto* four = reinterpret_cast<const PRINTER_INFO_4W*>(GetPrinterInfo(printer, 4));
    if (!four || GetPrinterInfoSize() < sizeof(PRINTER_INFO_4W) || !four->pServerName) return CXString();
    return CXString(four->pServerName);
}

CXString Printer::GetServerName() { return GetServerName(m_hPrinter); }

bool Printer::GetPrinterPort(HANDLE printer, CXString& port) {
    port.Empty();
    const auto* two = reinterpret_cast<const PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
    if (!two || GetPrinterInfoSize() < sizeof(PRINTER_INFO_2W) || !two->pPortName) return false;
    port = two->pPortName;
    return true;
}

bool Printer::GetPrinterPort(CXString& port) { return GetPrinterPort(m_hPrinter, port); }

bool Printer::HasPlaceAttributes(HANDLE printer, DWORD set, DWORD clear) {
    const auto* four = reinterpret_cast<const PRINTER_INFO_4W*>(GetPrinterInfo(printer, 4));
    if (!four || GetPrinterInfoSize() < sizeof(PRINTER_INFO_4W)) return false;
    return (four->Attributes & set) == set && (four->Attributes & clear) == 0;
}

bool Printer::IsRemotePrinterConnection(HANDLE printer) {
    return HasPlaceAttributes(printer, PRINTER_ATTRIBUTE_NETWORK, PRINTER_ATTRIBUTE_LOCAL);
}

bool Printer::IsRemotePrinterConnection(const WCHAR* name) {
    return onNamedQueue(name, false, false, [&](HANDLE h) { return IsRemotePrinterConnection(h); });
}

bool Printer::IsRemotePrinterConnection() { return IsRemotePrinterConnection(m_hPrinter); }

bool Printer::IsLocallyInstalledPrinter(HANDLE printer) {
    return HasPlaceAttributes(printer, PRINTER_ATTRIBUTE_LOCAL, PRINTER_ATTRIBUTE_NETWORK);
}

bool Printer::IsLocallyInstalledPrinter(const WCHAR* name) {
    return onNamedQueue(name, false, false, [&](HANDLE h) { return IsLocallyInstalledPrinter(h); });
}

bool Printer::IsLocallyInstalledPrinter() { return IsLocallyInstalledPrinter(m_hPrinter); }

bool Printer::MayRepublish() {
    if (DriverLoadedContext().IsSpoolerContext()) return true;
    try {
        return User().IsUserAdmin();
    } catch (const ExceptionUserFailure&) {
        return false;
    }
}

bool Printer::RepublishInformation(HANDLE printer) {
    if (!IsValidHandle(printer) || !MayRepublish()) return false;
    try {
        auto* two = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
        if (!two || GetPrinterInfoSize() < sizeof(PRINTER_INFO_2W)) return false;
        const DWORD wanted = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_PUBLISHED;
        if ((two->Attributes & wanted) != wanted) return false;
        two->pSecurityDescriptor = nullptr;
        if (!::SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(two), 0)) return false;
        auto* seven = reinterpret_cast<PRINTER_INFO_7W*>(GetPrinterInfo(printer, 7));
        if (!seven || GetPrinterInfoSize() < sizeof(PRINTER_INFO_7W)) return true;
        if (seven->dwAction != DSPRINT_PUBLISH) return false;
        seven->dwAction = DSPRINT_UPDATE;
        return ::SetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(seven), 0) != FALSE;
    } catch (const ExceptionPrinterFailure&) {
        return false;
    }
}

bool Printer::RepublishInformation(const WCHAR* name) {
    if (!MayRepublish()) return false;
    return onNamedQueue(name, true, false, [&](HANDLE h) { return RepublishInformation(h); });
}

bool Printer::RepublishInformation() { return RepublishInformation(m_hPrinter); }

BYTE* Printer::GetPrinterDataExW(HANDLE printer, const WCHAR* key, const WCHAR* value) {
    ClearDataBuffer();
    if (!IsValidHandle(printer)) return nullptr;
    DWORD type = 0, needed = 0;
    const DWORD asked = ::GetPrinterDataExW(printer, key, value, &type, nullptr, 0, &needed);
    if ((asked != ERROR_MORE_DATA && asked != ERROR_INSUFFICIENT_BUFFER) || needed == 0) return nullptr;
    m_data.assign(needed, 0);
    if (::GetPrinterDataExW(printer, key, value, &type, m_data.data(), needed, &needed) != ERROR_SUCCESS ||
        needed > m_data.size()) {
        ClearDataBuffer();
        return nullptr;
    }
    m_data.resize(needed);
    m_dataType = type;
    return GetPrinterDataPtr();
}

BYTE* Printer::GetPrinterDataExW(const WCHAR* name, const WCHAR* key, const WCHAR* value) {
    return onNamedQueue<BYTE*>(name, false, nullptr, [&](HANDLE h) { return GetPrinterDataExW(h, key, value); });
}

BYTE* Printer::GetPrinterDataExW(const WCHAR* key, const WCHAR* value) { return GetPrinterDataExW(m_hPrinter, key, value); }

BYTE* Printer::GetPrinterDataW(HANDLE printer, const WCHAR* value) {
    return GetPrinterDataExW(printer, kDriverDataKey, value);
}

BYTE* Printer::GetPrinterDataW(const WCHAR* name, const WCHAR* value) {
    return GetPrinterDataExW(name, kDriverDataKey, value);
}

BYTE* Printer::GetPrinterDataW(const WCHAR* value) { return GetPrinterDataW(m_hPrinter, value); }

bool Printer::GetPrinterDataW(HANDLE printer, const WCHAR* value, ByteBuffer& bytes) {
    if (!GetPrinterDataW(printer, value)) return false;
    bytes.appendLpbyte(m_data.data(), DWORD(m_data.size()));
    return true;
}

bool Printer::GetPrinterDataW(const WCHAR* value, ByteBuffer& bytes) { return GetPrinterDataW(m_hPrinter, value, bytes); }

CXString Printer::GetPrinterDataString(const WCHAR* key, const WCHAR* value) {
    GetPrinterDataExW(m_hPrinter, key, value);
    m_data.appendNullChar();
    return boundedText(m_data.data(), DWORD(m_data.size()));
}

BYTE* Printer::GetPrinterDataPtr() { return m_data.empty() ? nullptr : m_data.data(); }
DWORD Printer::GetPrinterDataSize() const { return DWORD(m_data.size()); }
DWORD Printer::GetPrinterDataType() const { return m_dataType; }

bool Printer::SetPrinterDataExW(HANDLE printer, const WCHAR* key, const WCHAR* value, DWORD type, const void* data,
                                DWORD size) {
    ClearDataBuffer();
    if (!IsValidHandle(printer)) return false;
    m_data.setWithLpbyte(static_cast<const unsigned char*>(data), size);
    m_dataType = type;
    return ::SetPrinterDataExW(printer, key, value, type, m_data.data(), size) == ERROR_SUCCESS;
}

bool Printer::SetPrinterDataExW(const WCHAR* name, const WCHAR* key, const WCHAR* value, DWORD type, const void* data,
                                DWORD size) {
    return onNamedQueue(name, true, false, [&](HANDLE h) { return SetPrinterDataExW(h, key, value, type, data, size); });
}

bool Printer::SetPrinterDataExW(const WCHAR* key, const WCHAR* value, DWORD type, const void* data, DWORD size) {
    return SetPrinterDataExW(m_hPrinter, key, value, type, data, size);
}

bool Printer::SetPrinterDataW(HANDLE printer, const WCHAR* value, DWORD type, const void* data, DWORD size) {
    return SetPrinterDataExW(printer, kDriverDataKey, value, type, data, size);
}

bool Printer::SetPrinterDataW(const WCHAR* name, const WCHAR* value, DWORD type, const void* data, DWORD size) {
    return SetPrinterDataExW(name, kDriverDataKey, value, type, data, size);
}

bool Printer::SetPrinterDataW(const WCHAR* value, DWORD type, const void* data, DWORD size) {
    return SetPrinterDataW(m_hPrinter, value, type, data, size);
}

bool Printer::SetPrinterDataString(HANDLE printer, const WCHAR* value, CXString text) {
    if (!IsValidHandle(printer)) return false;
    const DWORD bytes = DWORD(text.GetLength() + 1) * DWORD(sizeof(WCHAR));
    WCHAR* chars = text.GetBuffer(text.GetLength());
    const DWORD result = ::SetPrinterDataW(printer, const_cast<LPWSTR>(value), REG_SZ, reinterpret_cast<LPBYTE>(chars),
                                           bytes);
    text.ReleaseBuffer();
    return result == ERROR_SUCCESS;
}

bool Printer::DeletePrinterDataExW(HANDLE printer, const WCHAR* key, const WCHAR* value) {
    ClearDataBuffer();
    return IsValidHandle(printer) && ::DeletePrinterDataExW(printer, key, value) == ERROR_SUCCESS;
}

bool Printer::DeletePrinterDataW(HANDLE printer, const WCHAR* value) {
    ClearDataBuffer();
    return IsValidHandle(printer) && ::DeletePrinterDataW(printer, const_cast<LPWSTR>(value)) == ERROR_SUCCESS;
}

bool Printer::DeletePrinterDataW(const WCHAR* name, const WCHAR* value) {
    return onNamedQueue(name, true, false, [&](HANDLE h) { return DeletePrinterDataW(h, value); });
}

bool Printer::DeletePrinterDataW(const WCHAR* value) { return DeletePrinterDataW(m_hPrinter, value); }

bool Printer::SetCrc32PrinterData(HANDLE printer, const WCHAR* value, DWORD type, const void* data, DWORD size) {
    ByteBuffer stored(static_cast<const unsigned char*>(data), size);
    const DWORD crc = Crc32::GetCrc(stored.data(), size);
    ByteBuffer bytes = ByteBuffer::createFromLongValue(LONG(crc));
    bytes.append(stored);
    return SetPrinterDataW(printer, value, type, bytes.data(), DWORD(bytes.size()));
}

bool Printer::SetCrc32PrinterData(const WCHAR* name, const WCHAR* value, DWORD type, const void* data, DWORD size) {
    return onNamedQueue(name, true, false, [&](HANDLE h) { return SetCrc32PrinterData(h, value, type, data, size); });
}

bool Printer::SetCrc32PrinterData(const WCHAR* value, DWORD type, const void* data, DWORD size) {
    return SetCrc32PrinterData(m_hPrinter, value, type, data, size);
}

BYTE* Printer::GetCrc32PrinterData(HANDLE printer, const WCHAR* value) {
    GetPrinterDataW(printer, value);
    return GetCrc32PrinterDataPtr();
}

BYTE* Printer::GetCrc32PrinterData(const WCHAR* name, const WCHAR* value) {
    return onNamedQueue<BYTE*>(name, false, nullptr, [&](HANDLE h) { return GetCrc32PrinterData(h, value); });
}

BYTE* Printer::GetCrc32PrinterData(const WCHAR* value) { return GetCrc32PrinterData(m_hPrinter, value); }

BYTE* Printer::GetCrc32PrinterDataPtr() {
    if (m_data.size() < kCrcBytes) {
        ClearDataBuffer();
        return nullptr;
    }
    const DWORD stored = DWORD(m_data[0]) | (DWORD(m_data[1]) << 8) | (DWORD(m_data[2]) << 16) | (DWORD(m_data[3]) << 24);
    if (stored != Crc32::GetCrc(m_data.data() + kCrcBytes, DWORD(m_data.size()) - kCrcBytes)) {
        ClearDataBuffer();
        return nullptr;
    }
    return m_data.data() + kCrcBytes;
}

DWORD Printer::GetCrc32PrinterDataSize() const {
    return m_data.size() < kCrcBytes ? 0 : DWORD(m_data.size()) - kCrcBytes;
}

void Printer::EnumPrinterDataExW(HANDLE printer, CXString key, std::vector<CXString>& names) {
    names.clear();
    if (!IsValidHandle(printer)) return;
    DWORD needed = 0, count = 0;
    if (::EnumPrinterDataExW(printer, key, nullptr, 0, &needed, &count) != ERROR_MORE_DATA || needed == 0) return;
    std::vector<BYTE> records(needed, 0);
    if (::EnumPrinterDataExW(printer, key, records.data(), needed, &needed, &count) != ERROR_SUCCESS) return;
    for (DWORD i = 0; i < count; ++i) {
        PRINTER_ENUM_VALUESW record;
        std::memcpy(&record, records.data() + i * sizeof(record), sizeof(record));
        names.push_back(CXString(record.pValueName));
    }
}

void Printer::EnumPrinterKeyW(HANDLE printer, CXString key, std::vector<CXString>& names) {
    names.clear();
    if (!IsValidHandle(printer)) return;
    DWORD needed = 0;
    if (::EnumPrinterKeyW(printer, key, nullptr, 0, &needed) != ERROR_MORE_DATA || needed == 0) return;
    std::vector<WCHAR> list(needed / sizeof(WCHAR) + 1, 0);
    if (::EnumPrinterKeyW(printer, key, list.data(), needed, &needed) != ERROR_SUCCESS) return;
    for (size_t at = 0; at < list.size() && list[at] != 0;) {
        const CXString name(&list[at]);
        names.push_back(name);
        at += size_t(name.GetLength()) + 1;
    }
}

bool Printer::ReadDriverFact(const WCHAR* value, DWORD bytes, CXString& text) {
    std::vector<BYTE> buffer(bytes, 0);
    DWORD type = 0, needed = 0;
    if (!IsValidHandle() || ::GetPrinterDataW(m_hPrinter, const_cast<LPWSTR>(value), &type, buffer.data(), bytes,
                                              &needed) != ERROR_SUCCESS)
        return false;
    text = boundedText(buffer.data(), bytes);
    return true;
}

CXString Printer::GetPrinterProductUniqueIdFromIniFile() {
    CXString id;
    if (!ReadDriverFact(kProductUniqueIdValue, kProductUniqueIdBytes, id) || id.GetLength() < 3 || id.GetLength() > 4)
        ZANTO_THROW(ExceptionPrinterFailure, "Printer::GetPrinterProductUniqueIdFromIniFile", CXString());
    return id;
}

CXString Printer::GetPrinterModelIdFromIniFile() {
    CXString id;
    // "0" is what the driver stores before it knows the model.
    if (!ReadDriverFact(kModelIdValue, kModelIdBytes, id) || id.GetLength() < 2)
        ZANTO_THROW(ExceptionPrinterFailure, "Printer::GetPrinterModelIdFromIniFile", CXString());
    return id;
}

LONG Printer::GetPrinterModelVersion() {
    CXString text;
    if (!ReadDriverFact(kModelVersionValue, kModelVersionBytes, text)) return 1;
    const LONG version = LONG(_wtol(text));
    return version == 0 ? 1 : version;
}

bool Printer::GetPrintProcessorName(HANDLE printer, CXString& processor) {
    processor.Empty();
    const auto* two = reinterpret_cast<const PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
    if (!two || GetPrinterInfoSize() < sizeof(PRINTER_INFO_2W) || !two->pPrintProcessor) return false;
    processor = two->pPrintProcessor;
    return true;
}

bool Printer::GetPrintProcessorName(const WCHAR* name, CXString& processor) {
    processor.Empty();
    return onNamedQueue(name, false, false, [&](HANDLE h) { return GetPrintProcessorName(h, processor); });
}

bool Printer::GetPrintProcessorName(CXString& processor) { return GetPrintProcessorName(m_hPrinter, processor); }

bool Printer::SetPrintProcessorName(HANDLE printer, const WCHAR* processor) {
    try {
        auto* two = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
        // Only a queue of this computer runs a processor installed here.
        if (!two || GetPrinterInfoSize() < sizeof(PRINTER_INFO_2W) || two->pServerName) return false;
        two->pPrintProcessor = const_cast<LPWSTR>(processor);
        if (::SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(two), 0)) return true;
        Printer administering;
        const HANDLE allAccess = administering.CreateAllAccessHandle(printer);
        return ::SetPrinterW(allAccess, 2, reinterpret_cast<LPBYTE>(two), 0) != FALSE;
    } catch (const ExceptionPrinterFailure&) {
        return false;
    }
}

bool Printer::SetPrintProcessorName(const WCHAR* name, const WCHAR* processor) {
    return onNamedQueue(name, true, false, [&](HANDLE h) { return SetPrintProcessorName(h, processor); });
}

bool Printer::SetPrintProcessorName(const WCHAR* processor) { return SetPrintProcessorName(m_hPrinter, processor); }

bool Printer::IsPrintProcessorInstalled(const WCHAR* processor) {
    DWORD needed = 0, count = 0;
    ::EnumPrintProcessorsW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
    if (needed == 0) return false;
    std::vector<BYTE> records(needed, 0);
    if (!::EnumPrintProcessorsW(nullptr, nullptr, 1, records.data(), needed, &needed, &count)) return false;
    for (DWORD i = 0; i < count; ++i) {
        PRINTPROCESSOR_INFO_1W record;
        std::memcpy(&record, records.data() + i * sizeof(record), sizeof(record));
        if (record.pName && CXString(record.pName).CompareNoCase(processor) == 0) return true;
    }
    return false;
}

bool Printer::IsUsingWinPrintPrintProcessor(HANDLE printer) {
    CXString processor;
    GetPrintProcessorName(printer, processor);
    processor.MakeLower();
    return processor.Compare(kWinPrint) == 0;
}

bool Printer::IsUsingZantoSkylarkPrintProcessor(HANDLE printer) {
    CXString processor;
    GetPrintProcessorName(printer, processor);
    processor.MakeLower();
    CXString own = ownPrintProcessor();
    own.MakeLower();
    return processor.Compare(own) == 0;
}
