#include "USBStatus.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <new>
#include <string>

#include "SystemModule.h"

namespace {

using Text = std::basic_string<WCHAR>;

// The still-image interface class of the printer's status function.
constexpr GUID kImageInterface = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};

Text Upper(Text text) {
    for (WCHAR& c : text) c = WCHAR(towupper(c));
    return text;
}

Text AfterLast(const Text& text, WCHAR c) {
    const size_t at = text.rfind(c);
    return at == Text::npos ? text : text.substr(at + 1);
}

HANDLE OpenPipe(const Text& path, const WCHAR* pipe) {
    return CreateFileW((path + pipe).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

void Progress(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

WORD BigEndian(const BYTE (&bytes)[2]) { return WORD(bytes[0] << 8 | bytes[1]); }

// Reads exactly `size` bytes with one read; false when fewer came.
bool ReadWhole(HANDLE pipe, void* into, DWORD size) {
    DWORD done = 0;
    return ReadFile(pipe, into, size, &done, nullptr) && done == size;
}

}  // namespace

USBStatus::USBStatus() {
    // From the system folder, never a module of the name beside the program.
    m_setupapi = LoadSystemModule(WTEXT("setupapi.dll"));
    BindEntry(m_setupapi, "SetupDiGetClassDevsW", m_getClassDevs);
    BindEntry(m_setupapi, "SetupDiEnumDeviceInfo", m_enumDeviceInfo);
    BindEntry(m_setupapi, "SetupDiGetDeviceInstanceIdW", m_getDeviceInstanceId);
    BindEntry(m_setupapi, "SetupDiDestroyDeviceInfoList", m_destroyDeviceInfoList);
    BindEntry(m_setupapi, "SetupDiEnumDeviceInterfaces", m_enumDeviceInterfaces);
    BindEntry(m_setupapi, "SetupDiGetDeviceInterfaceDetailW", m_getDeviceInterfaceDetail);
}

USBStatus::~USBStatus() {
    CloseHandles();
    if (m_setupapi) FreeLibrary(m_setupapi);
}

void USBStatus::CloseHandles() {
    if (m_write != INVALID_HANDLE_VALUE) CloseHandle(m_write);
    if (m_read != INVALID_HANDLE_VALUE) CloseHandle(m_read);
    m_write = m_read = INVALID_HANDLE_VALUE;
}

USBStatus& USBStatus::operator=(const USBStatus& other) {
    if (this == &other) return *this;
    CloseHandles();
    auto duplicate = [](HANDLE h) {
        HANDLE copy = INVALID_HANDLE_VALUE;
        if (h == INVALID_HANDLE_VALUE ||
            !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
            return INVALID_HANDLE_VALUE;
        return copy;
    };
    m_write = duplicate(other.m_write);
    m_read = duplicate(other.m_read);
    // The entry points stay this object's own module's, which is the same one.
    return *this;
}

int USBStatus::PresentInstances(const WCHAR* enumerator, std::vector<Text>& ids) {
    HDEVINFO set = m_getClassDevs(nullptr, enumerator, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (set == INVALID_HANDLE_VALUE) return int(GetLastError());
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD i = 0; m_enumDeviceInfo(set, i, &data); ++i) {
        WCHAR id[512];
        if (m_getDeviceInstanceId(set, &data, id, 512, nullptr)) ids.emplace_back(id);
    }
    m_destroyDeviceInfoList(set);
    return 0;
}

int USBStatus::FindStatusEndPointFromPrinterPort(const WCHAR* portName) {
    if (!m_getClassDevs || !m_enumDeviceInfo || !m_getDeviceInstanceId || !m_destroyDeviceInfoList ||
        !m_enumDeviceInterfaces || !m_getDeviceInterfaceDetail)
        return USBSTATUS_NO_SETUPAPI;
    CloseHandles();
    if (!portName || !*portName) return USBSTATUS_NO_DEVICE;

    // The USBPRINT node of the port: its identifier up to the separator before the port is
    // the prefix its USB device gave it.
    std::vector<Text> nodes;
    if (int error = PresentInstances(WTEXT("USBPRINT"), nodes)) return error;
    Text prefix;
    bool matched = false;
    for (const Text& id : nodes) {
        const size_t at = id.find(portName);
        if (at == Text::npos || at == 0) continue;
        prefix = AfterLast(id.substr(0, at - 1), WCHAR('\\'));
        matched = true;
        break;
    }
    if (!matched) return USBSTATUS_NO_DEVICE;

    // The USB device that gave it, and the instance part its functions share.
    std::vector<Text> devices;
    if (int error = PresentInstances(WTEXT("USB"), devices)) return error;
    Text instancePart;
    for (const Text& id : devices) {
        const Text key = Text(WTEXT("SYSTEM\\CurrentControlSet\\Enum\\")) + id;
        WCHAR value[256] = {};
        DWORD bytes = sizeof value - sizeof(WCHAR);
        if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), WTEXT("ParentIdPrefix"), RRF_RT_REG_SZ, nullptr, value,
                         &bytes) != ERROR_SUCCESS ||
            _wcsicmp(value, prefix.c_str()) != 0)
            continue;
        const size_t amp = id.rfind(WCHAR('&'));
        instancePart = AfterLast(amp == Text::npos ? id : id.substr(0, amp), WCHAR('\\'));
        break;
    }

    // The status function's interface of that device: its pipes.
    if (!instancePart.empty()) {
        HDEVINFO set = m_getClassDevs(&kImageInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (set == INVALID_HANDLE_VALUE) return int(GetLastError());
        const Text wanted = Upper(instancePart);
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        for (DWORD i = 0; m_write == INVALID_HANDLE_VALUE && m_enumDeviceInterfaces(set, nullptr, &kImageInterface, i, &data);
             ++i) {
            DWORD needed = 0;
            m_getDeviceInterfaceDetail(set, &data, nullptr, 0, &needed, nullptr);
            if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
            std::vector<BYTE> buffer(needed, 0);
            auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            if (!m_getDeviceInterfaceDetail(set, &data, detail, needed, nullptr, nullptr)) continue;
            const size_t units = (needed - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(WCHAR);
            const Text path(detail->DevicePath, std::find(detail->DevicePath, detail->DevicePath + units, WCHAR(0)));
            if (Upper(path).find(wanted) == Text::npos) continue;
            // The first interface that matches is the channel.
            m_write = OpenPipe(path, WTEXT("\\Pipe01"));
            m_read = OpenPipe(path, WTEXT("\\Pipe00"));
        }
        m_destroyDeviceInfoList(set);
    }
    return m_write == INVALID_HANDLE_VALUE ? USBSTATUS_NOT_OPEN : USBSTATUS_OK;
}

int USBStatus::WriteRequest(const BYTE* payload, DWORD length, WORD requestType) {
    if (length > kPacketPayloadBytes) Progress("writeRequest: we need to packetize the data.");
    DWORD sent = 0;
    do {
        const DWORD chunk = std::min(length - sent, kPacketPayloadBytes);
        std::vector<BYTE> packet;
        try {
            packet.resize(sizeof(packetheader) + chunk);
        } catch (const std::bad_alloc&) {
            Progress("writeRequest: Failed to malloc packet.");
            return USBSTATUS_NO_MEMORY;
        }
        const bool last = sent + chunk == length;
        const BYTE header[sizeof(packetheader)] = {0x78, 0x01, BYTE(last ? 1 : 0), 0, BYTE(chunk >> 8), BYTE(chunk),
                                                   0, 1, BYTE(requestType >> 8), BYTE(requestType)};
        std::memcpy(packet.data(), header, sizeof header);
        if (chunk) std::memcpy(packet.data() + sizeof header, payload + sent, chunk);
        DWORD written = 0;
        if (!WriteFile(m_write, packet.data(), DWORD(packet.size()), &written, nullptr) || written != packet.size()) {
            Progress("writeRequest: Failed to write data to the printer");
            return USBSTATUS_WRITE_FAILED;
        }
        sent += chunk;
    } while (sent < length);
    return USBSTATUS_OK;
}

int USBStatus::SendRequest(const WCHAR* request) {
    if (m_write == INVALID_HANDLE_VALUE || m_read == INVALID_HANDLE_VALUE) return USBSTATUS_NOT_OPEN;
    const Text text = request ? Text(request) : Text();
    const int bytes = text.empty() ? 0 : WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string message = "<soap-env>";
    const size_t at = message.size();
    message.resize(at + size_t(bytes));
    if (bytes) WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), &message[at], bytes, nullptr, nullptr);
    message += "</soap-env>";
    // A request cut to the envelope's room would lose its closing element: it is not sent.
    if (message.size() >= kEnvelopeBytes) return USBSTATUS_TOO_LARGE;
    return WriteRequest(reinterpret_cast<const BYTE*>(message.data()), DWORD(message.size()), 2);
}

int USBStatus::ReadHeader(packetheader& header) {
    if (!ReadWhole(m_read, &header, sizeof header)) return USBSTATUS_READ_FAILED;
    if (header.Magic != 0x78 || header.Version != 0x01 || header.LastPacket > 1 || header.Kind > 2)
        return USBSTATUS_BAD_HEADER;
    return USBSTATUS_OK;
}

int USBStatus::ReadNextHeader(packetheader& header, DWORD& packets, ULONGLONG start) {
    if (++packets > kMostAnswerPackets) return USBSTATUS_TOO_MANY_PACKETS;
    if (GetTickCount64() - start > kAnswerDeadlineMs) return USBSTATUS_TIMED_OUT;
    return ReadHeader(header);
}

int USBStatus::ReadResponse(const packetheader& header, std::vector<char>& payload) {
    const WORD length = BigEndian(header.Length);
    const size_t at = payload.size();
    payload.resize(at + length);
    if (length && !ReadWhole(m_read, payload.data() + at, length)) {
        payload.resize(at);
        return USBSTATUS_READ_FAILED;
    }
    return USBSTATUS_OK;
}

int USBStatus::RequestXML(const WCHAR* request, WCHAR* answer, DWORD* capacity) {
    if (!capacity) return ERROR_INVALID_PARAMETER;
    if (int error = SendRequest(request)) return error;
    // The answer is kept only as far as the caller's room; beyond it only counted.
    std::vector<char> kept;
    size_t length = 0;
    packetheader header{};
    const ULONGLONG start = GetTickCount64();
    DWORD packets = 0;
    do {
        if (int error = ReadNextHeader(header, packets, start)) return error;
        std::vector<char> payload;
        if (int error = ReadResponse(header, payload)) return error;
        length += payload.size();
        const size_t room = *capacity > kept.size() ? *capacity - kept.size() : 0;
        kept.insert(kept.end(), payload.begin(), payload.begin() + std::ptrdiff_t(std::min(room, payload.size())));
    } while (header.LastPacket != 1);
    const DWORD room = *capacity;
    *capacity = DWORD(length + 1);
    if (length >= room || !answer) return USBSTATUS_TOO_LARGE;
    const int units = length ? MultiByteToWideChar(CP_ACP, 0, kept.data(), int(length), answer, int(room - 1)) : 0;
    if (length && units <= 0) return USBSTATUS_TOO_LARGE;
    answer[units] = 0;
    return USBSTATUS_OK;
}

int USBStatus::RequestXMLToFile(const WCHAR* request, const WCHAR* fileName) {
    if (!fileName || !*fileName) return USBSTATUS_NOT_OPEN;
    if (int error = SendRequest(request)) return error;
    // Written beside the target and put in its place only once the answer is whole.
    const Text target(fileName);
    const size_t slash = target.find_last_of(WTEXT("\\/"));
    const Text folder = slash == Text::npos ? Text(WTEXT(".")) : target.substr(0, slash + 1);
    WCHAR part[MAX_PATH + 1] = {};
    if (GetFileAttributesW(fileName) != INVALID_FILE_ATTRIBUTES || !GetTempFileNameW(folder.c_str(), WTEXT("usb"), 0, part))
        return USBSTATUS_NOT_OPEN;
    HANDLE file = CreateFileW(part, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(part);
        return USBSTATUS_NOT_OPEN;
    }
    int result = USBSTATUS_OK;
    packetheader header{};
    const ULONGLONG start = GetTickCount64();
    DWORD packets = 0;
    do {
        if ((result = ReadNextHeader(header, packets, start))) break;
        if (BigEndian(header.Length) > kFilePacketBytes) {
            result = USBSTATUS_TOO_LARGE;
            break;
        }
        std::vector<char> payload;
        if ((result = ReadResponse(header, payload))) break;
        DWORD written = 0;
        if (!payload.empty() && (!WriteFile(file, payload.data(), DWORD(payload.size()), &written, nullptr) ||
                                 written != payload.size())) {
            result = int(GetLastError());
            break;
        }
    } while (header.LastPacket != 1);
    const bool flushed = FlushFileBuffers(file);
    CloseHandle(file);
    if (!result && (!flushed || !MoveFileExW(part, fileName, MOVEFILE_WRITE_THROUGH))) result = USBSTATUS_NOT_OPEN;
    if (result) DeleteFileW(part);
    return result;
}
