// The walk-up discovery: the install program listens on the walk-up channel (the maker's
// network-service server, or else netservice loaded from the program folder), answers a device
// of a supported model with the user's name, and once the device confirms identifies it over
// SNMP and appends it to the found printers.
#pragma once

// Winsock 2 before windows.h: the channel's users reach sockets too.
#include <winsock2.h>

#include <windows.h>

#include <cstddef>

#include <unknwn.h>

#include "ChannelMessage.h"
#include "InstallChannel.h"

struct DeviceSearch;

// The class and interface of the maker's network-service server.
inline constexpr GUID CLSID_NetwardenService = {0xEEC4756E, 0x6889, 0x46E7, {0x99, 0x71, 0x9E, 0x60, 0x46, 0xF9, 0x8C, 0x60}};
inline constexpr GUID IID_NetwardenService = {0x6B2DEC95, 0xFD2B, 0x4464, {0x97, 0x58, 0xC9, 0xF6, 0xDB, 0xA8, 0x07, 0x09}};

// The maker's server: its service object and its channel, called by slot. Declared with external
// linkage: the classes that implement them live in the server, never in this program, and a
// compiler that saw every class of an internal interface would call its pure functions.
struct INetwardenChannel : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE WaitForMessage(int seconds, int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE TakeMessage(int* type, INSTMessageBlock** block) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendText(LPCWSTR address, int addressLimit, LPCWSTR text, int textLimit) = 0;
};
struct INetwardenService : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateChannel(int type, INetwardenChannel** channel) = 0;
};

// The answer to a model query into `buffer` (`units` characters, at least the header's room):
// the channel header, `number`, "<type>1</type><user>" and the logon name of the user who runs
// the program, "</user>". 1 when written; 0, the buffer unchanged, when the name cannot be had.
int BuildWalkUpReply(WCHAR* buffer, size_t units, int number);

// 1 when a device confirmed, was identified and appended to the found printers; else 0. Ends
// when the search's stop event is set (seen within one two-second wait), at the device's
// confirmation or at the deadline.
int DiscoverThroughNetworkService(DeviceSearch* search);

// Runs the discovery on the process-wide device search (set by the screen that starts it),
// sets the done event and wakes the top-level windows; the exit code is the discovery's result.
unsigned __stdcall WalkUpDiscoveryThread(void* doneEvent);
void SetWalkUpDeviceSearch(DeviceSearch* search);
