// USBStatus: a USB printer's status channel beside its print path. The device behind a spooler
// port (such as USB001) is found through SetupAPI, its two status pipes opened, and a request
// wrapped in a SOAP envelope element goes out and the XML answer comes back, into the caller's
// buffer or into a new file. Requests and answers travel in packets with a 10-byte header.
#pragma once

#include <string>
#include <vector>

#include <windows.h>
#include <setupapi.h>

#include "NetCommApi.h"

// The results: 0 success, or one of these, or a system error code.
enum USBStatusResult : int {
    USBSTATUS_OK = 0,
    USBSTATUS_NO_DEVICE = 15000,       // no USB printer device has the port
    USBSTATUS_NO_MEMORY = 15001,
    USBSTATUS_READ_FAILED = 15002,     // a read failed or gave fewer bytes than asked
    USBSTATUS_BAD_HEADER = 15003,      // an answer header breaks the protocol
    USBSTATUS_TOO_LARGE = 15004,       // the request or the answer does not fit
    USBSTATUS_WRITE_FAILED = 15005,
    USBSTATUS_NOT_OPEN = 15007,        // the pipes are not open, or the file cannot be made
    USBSTATUS_NO_SETUPAPI = 15008,     // a SetupAPI entry point is missing
    USBSTATUS_TOO_MANY_PACKETS = 15009,  // the answer ran past kMostAnswerPackets without its last
    USBSTATUS_TIMED_OUT = 15010,       // the answer was not whole within kAnswerDeadlineMs
};

#pragma pack(push, 1)
// Numbers big-endian.
struct packetheader {
    BYTE Magic;        // 0x78
    BYTE Version;      // 0x01
    BYTE LastPacket;   // 1 on a message's final packet
    BYTE Kind;         // 0 on requests; answers 0 to 2
    BYTE Length[2];    // payload bytes
    BYTE One[2];       // 1 on requests
    BYTE Type[2];      // 2: the XML request
};
#pragma pack(pop)
static_assert(sizeof(packetheader) == 10);

class NETCOMM_API USBStatus {
public:
    USBStatus();
    virtual ~USBStatus();
    USBStatus(const USBStatus&) = delete;
    // Takes the other's channel on handles of its own, so that each object closes only its own.
    USBStatus& operator=(const USBStatus& other);

    // Finds the USB device of the port and opens its status pipes; 0 or an error.
    int FindStatusEndPointFromPrinterPort(const WCHAR* portName);
    // Sends the request and gives the answer as text. *capacity (in units) receives the answer's
    // length plus one, whether it fitted (0) or not (15004).
    int RequestXML(const WCHAR* request, WCHAR* answer, DWORD* capacity);
    // Sends the request and writes the answer's payload to a new file, whole or not at all.
    int RequestXMLToFile(const WCHAR* request, const WCHAR* fileName);

    static constexpr DWORD kEnvelopeBytes = 499;  // the formatted request and its null
    static constexpr DWORD kPacketPayloadBytes = 4096;
    static constexpr DWORD kFilePacketBytes = 4146;
    // A device that never flags its last packet, or trickles packets, must not hold the caller:
    // a status answer is a few kilobytes, so 256 packets (a megabyte in the device's 4096-byte
    // packets) and 30 seconds from the request are far beyond any answer.
    static constexpr DWORD kMostAnswerPackets = 256;
    static constexpr DWORD kAnswerDeadlineMs = 30000;

protected:
    // One answer header, checked; 0 or an error.
    int ReadHeader(packetheader& header);
    // The next answer packet's header, once the answer begun at `start` (a tick count) is still
    // within its packets and its deadline; 0 or an error.
    int ReadNextHeader(packetheader& header, DWORD& packets, ULONGLONG start);
    // The payload the header announces, appended; 0 or an error.
    int ReadResponse(const packetheader& header, std::vector<char>& payload);
    // The payload in packets of at most 4096 bytes, the last flagged; 0 or an error.
    int WriteRequest(const BYTE* payload, DWORD length, WORD requestType);
    // The request in its envelope written out; 0 or an error.
    int SendRequest(const WCHAR* request);
    void CloseHandles();

    HANDLE m_write = INVALID_HANDLE_VALUE;
    HANDLE m_read = INVALID_HANDLE_VALUE;

private:
    using GetClassDevs = HDEVINFO(WINAPI*)(const GUID*, PCWSTR, HWND, DWORD);
    using EnumDeviceInfo = BOOL(WINAPI*)(HDEVINFO, DWORD, PSP_DEVINFO_DATA);
    using GetDeviceInstanceId = BOOL(WINAPI*)(HDEVINFO, PSP_DEVINFO_DATA, PWSTR, DWORD, PDWORD);
    using DestroyDeviceInfoList = BOOL(WINAPI*)(HDEVINFO);
    using EnumDeviceInterfaces = BOOL(WINAPI*)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA);
    using GetDeviceInterfaceDetail = BOOL(WINAPI*)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA,
                                                   PSP_DEVICE_INTERFACE_DETAIL_DATA_W, DWORD, PDWORD, PSP_DEVINFO_DATA);

    // The instance identifiers of an enumerator's present devices; 0 or the system error.
    int PresentInstances(const WCHAR* enumerator, std::vector<std::basic_string<WCHAR>>& ids);

    HMODULE m_setupapi = nullptr;
    GetClassDevs m_getClassDevs = nullptr;
    EnumDeviceInfo m_enumDeviceInfo = nullptr;
    GetDeviceInstanceId m_getDeviceInstanceId = nullptr;
    DestroyDeviceInfoList m_destroyDeviceInfoList = nullptr;
    EnumDeviceInterfaces m_enumDeviceInterfaces = nullptr;
    GetDeviceInterfaceDetail m_getDeviceInterfaceDetail = nullptr;
};
