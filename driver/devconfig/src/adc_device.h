// The device object behind a TZZADC_* handle: its attributes, the selected printer (a
// devoptions handle with its address and protocol), the two library bindings and the result
// codes of the interface.
#pragma once

#include "adc_library.h"
#include "adc_resources.h"

namespace adc {

// The interface's result codes.
enum AdcResult : LONG {
    kAdcOk = 0,
    kAdcFailed = 1,
    kAdcBadArgument = 2,
    kAdcUnknown = 3,       // attribute name, or an option the device does not support
    kAdcCancelled = 4,
    kAdcNoTransport = 5,
    kAdcNoMemory = 6,
    kAdcNoSelection = 7,
};

// A devoptions result as an interface result.
[[nodiscard]] LONG resultFromPsw(LONG psw);

constexpr int kMaxCommunity = 32;
constexpr int kMaxAddress = 31;
constexpr int kMaxText = 255;

class AdcWorker;

class AdcDevice {
public:
    AdcDevice(const char* resolverName, const char* optionsName);
    // Waits for every kept worker, releases the selection and unloads both libraries.
    ~AdcDevice();
    AdcDevice(const AdcDevice&) = delete;
    AdcDevice& operator=(const AdcDevice&) = delete;

    [[nodiscard]] LONG setAttribute(const char* name, const void* value);
    [[nodiscard]] LONG getBoolean(const char* name, WORD index, SHORT* value);
    [[nodiscard]] LONG getInteger(const char* name, WORD index, LONG* value);
    [[nodiscard]] LONG getUInteger(const char* name, WORD index, DWORD* value);
    [[nodiscard]] LONG getString(const char* name, WORD index, char* text);
    [[nodiscard]] LONG select(HWND parent, const char* port, const char* modelName, const char* modelOid);

    // The selection: a worker takes it under the device's lock before reading, and stores its
    // own only under the lock.
    PswHandle takeSelection();
    void storeSelection(PswHandle handle, LONG protocol, const char* address);
    bool hasSelection();

    OptionLibrary& options() { return options_; }
    PortResolverLibrary& resolver() { return resolver_; }
    const AdcResources& resources() const { return resources_; }

    // The error message `id` (4003-4006) and the last error it records.
    void error(HWND owner, UINT id);

    // The device in the live list of the module (a handle is checked against it).
    AdcDevice* nextLive = nullptr;

    // Attributes and the state of the last selection (see setAttribute).
    WORD mode = 1;
    char tryAddress[kMaxAddress + 1] = {};
    char port[kMaxText + 1] = {};
    char modelName[kMaxText + 1] = {};
    char modelOid[kMaxText + 1] = {};
    LONG protocol = kProtocolTcpIp;
    char address[kMaxAddress + 1] = {};
    LONG uiTimeoutMs = 60000, findTimeoutMs = 2000, findRetries = 0, readTimeoutMs = 3000, readRetries = 1;
    BYTE communitySet = 0;
    char community[kMaxCommunity + 1] = {};
    LONG lastError = 0;

    // The kept workers (their threads outlived their dialogs), the most recent first.
    AdcWorker* kept = nullptr;
    LONG keptCount = 0;

private:
    template <class T, class F> LONG readNumber(const char* name, T* value, F read);
    AdcResources resources_;
    PortResolverLibrary resolver_;
    OptionLibrary options_;
    CRITICAL_SECTION lock_;
    PswHandle selection_ = nullptr;
};

}  // namespace adc
