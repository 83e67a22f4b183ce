#include "ParallelPrinters.h"

#include <windows.h>
#include <ntddpar.h>

#include <algorithm>
#include <memory>

namespace {

// A device identifier answer: the driver's most, and a null after it.
constexpr DWORD kDeviceIdBytes = 4092;
constexpr int kDeviceIdTries = 10;
constexpr size_t kIdentifierReach = 255;

// The value of "KEY:" up to its ';' within the text; false when the key or its ';' is missing.
bool FieldOf(const ParallelText& text, const WCHAR* key, ParallelText& value) {
    const size_t at = text.find(key);
    if (at == ParallelText::npos) return false;
    const size_t from = at + std::char_traits<WCHAR>::length(key);
    const size_t end = text.find(WCHAR(';'), from);
    if (end == ParallelText::npos) return false;
    value = text.substr(from, end - from);
    return true;
}

// The DOS name a port is reached by while it is asked, removed on every path.
class PortDevice {
public:
    explicit PortDevice(const WCHAR* portName) {
        // "LPT2:" is "$LPT2", defined as \Device\Parallel1.
        ParallelText digits(portName + 3);
        if (!digits.empty() && digits.back() == WCHAR(':')) digits.pop_back();
        const int n = _wtoi(digits.c_str());
        name_ = ParallelText(WTEXT("$LPT")) + digits;
        WCHAR number[12];
        wsprintfW(number, WTEXT("%d"), n - 1);
        target_ = ParallelText(WTEXT("\\Device\\Parallel")) + number;
        defined_ = n >= 1 && DefineDosDeviceW(DDD_RAW_TARGET_PATH, name_.c_str(), target_.c_str());
    }
    ~PortDevice() {
        if (defined_)
            DefineDosDeviceW(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, name_.c_str(),
                             target_.c_str());
    }
    PortDevice(const PortDevice&) = delete;
    PortDevice& operator=(const PortDevice&) = delete;

    HANDLE Open() const {
        if (!defined_) return INVALID_HANDLE_VALUE;
        const ParallelText path = ParallelText(WTEXT("\\\\.\\")) + name_;
        return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }

private:
    ParallelText name_, target_;
    bool defined_ = false;
};

// The identifier of the printer on an open port; empty when it gives none.
ParallelText ReadDeviceId(HANDLE port) {
    PAR_QUERY_INFORMATION status{};
    DWORD done = 0;
    if (!DeviceIoControl(port, IOCTL_PAR_QUERY_INFORMATION, nullptr, 0, &status, sizeof status, &done, nullptr) ||
        (status.Status & (PARALLEL_POWER_OFF | PARALLEL_NOT_CONNECTED)))
        return {};
    std::vector<char> answer(kDeviceIdBytes + 1, 0);
    for (int tries = 0; tries < kDeviceIdTries; ++tries) {
        if (DeviceIoControl(port, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, 0, answer.data(), kDeviceIdBytes, &done,
                            nullptr)) {
            // The answer as far as the driver wrote it and its first null.
            done = std::min(done, kDeviceIdBytes);
            const int bytes = int(std::find(answer.begin(), answer.begin() + done, 0) - answer.begin());
            if (bytes == 0) return {};
            ParallelText id(size_t(bytes), WCHAR(0));
            const int units = MultiByteToWideChar(CP_ACP, 0, answer.data(), bytes, &id[0], bytes);
            id.resize(size_t(std::max(units, 0)));
            return id;
        }
        if (GetLastError() != ERROR_IO_DEVICE) return {};
        PAR_SET_INFORMATION init{PARALLEL_INIT};
        DeviceIoControl(port, IOCTL_PAR_SET_INFORMATION, &init, sizeof init, nullptr, 0, &done, nullptr);
    }
    return {};
}

}  // namespace

CParallel::~CParallel() = default;
CParallel_NT_2000::~CParallel_NT_2000() = default;

BOOL CParallel::EnumerateParallelPorts() {
    m_ports.clear();
    m_portList.clear();
    DWORD needed = 0, count = 0;
    if (!EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return FALSE;
    m_portList.assign(needed, 0);
    const BOOL listed = needed && EnumPortsW(nullptr, 2, m_portList.data(), needed, &needed, &count);
    if (!listed) return FALSE;
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(m_portList.data());
    for (DWORD p = 0; p < count; ++p) {
        const PORT_INFO_2W& port = ports[p];
        if (!port.pPortName || _wcsicmp(port.pPortName, WTEXT("LPT1:")) < 0 || _wcsicmp(port.pPortName, WTEXT("LPT3:")) > 0)
            continue;
        if (!port.pMonitorName || (port.fPortType & (PORT_TYPE_REDIRECTED | PORT_TYPE_NET_ATTACHED))) continue;
        m_ports.push_back({&port, {}});
    }
    return listed;
}

int CParallel_NT_2000::QueryDeviceIds() {
    int read = 0;
    for (ParallelPortEntry& entry : m_ports) {
        PortDevice device(entry.Port->pPortName);
        HANDLE port = device.Open();
        if (port == INVALID_HANDLE_VALUE) continue;
        entry.DeviceId = ReadDeviceId(port);
        CloseHandle(port);
        if (!entry.DeviceId.empty()) ++read;
    }
    return read;
}

bool CParallel::ParseDeviceId(const WCHAR* deviceId, Printer& record) {
    if (!deviceId) return false;
    const ParallelText id(deviceId, std::min(kIdentifierReach, std::char_traits<WCHAR>::length(deviceId)));
    ParallelText maker, model;
    if (!FieldOf(id, WTEXT("MFG:"), maker) || !FieldOf(id, WTEXT("MDL:"), model)) return false;
    CopyField(record.Manufacturer, maker.c_str());
    CopyField(record.Model, model.c_str());
    CopyField(record.Name, (maker + WTEXT(" ") + model).c_str());
    return true;
}

void CParallel::GetParallelPrinters(CPrinterCollection** out) {
    if (!out) return;
    *out = nullptr;
    std::unique_ptr<CPrinterCollection> found;
    for (const ParallelPortEntry& entry : m_ports) {
        if (entry.DeviceId.empty()) continue;
        Printer record;
        CopyField(record.ConnectionType, WTEXT("LPT"));
        CopyField(record.Port, entry.Port->pPortName);
        CopyField(record.PortName, entry.Port->pPortName);
        CopyField(record.MonitorName, entry.Port->pMonitorName);
        if (!ParseDeviceId(entry.DeviceId.c_str(), record)) continue;
        if (!found) found = std::make_unique<CPrinterCollection>();
        found->AddItem(&record);
    }
    *out = found.release();
}
