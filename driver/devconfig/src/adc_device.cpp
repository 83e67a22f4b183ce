// The device object behind a TZZADC_* handle.
#include "adc_device.h"

#include "adc_select.h"
#include "device_model.h"

#include <cstring>

namespace adc {

namespace {

const char kLangId[] = "_TZZADC_LangId";
const char kUiTimeout[] = "_TZZADC_UiTimeout";
const char kFindTimeout[] = "_TZZADC_FindTimeout";
const char kFindRetries[] = "_TZZADC_FindRetries";
const char kRetrTimeout[] = "_TZZADC_RetrTimeout";
const char kRetrRetries[] = "_TZZADC_RetrRetries";
const char kMode[] = "_TZZADC_Mode";
const char kTryAddress[] = "_TZZADC_EWSTryAddress";
const char kCommunityName[] = "_TZZADC_CommunityName";
const char kNetworkAddress[] = "_TZZADC_NetworkAddress";
const char kHostName[] = "_TZZADC_HostName";

LONG seconds(const void* value) {
    // Kept in milliseconds; wraps as the 32-bit product does rather than overflow.
    return LONG(DWORD(*static_cast<const LONG*>(value)) * 1000u);
}

}  // namespace

LONG resultFromPsw(LONG psw) {
    switch (psw) {
    case 0: return kAdcOk;
    case -5: return kAdcUnknown;
    case -2: return kAdcBadArgument;
    case -1: return kAdcFailed;
    case 3: return kAdcNoMemory;
    default: return kAdcFailed;
    }
}

AdcDevice::AdcDevice(const char* resolverName, const char* optionsName)
    : resources_(module().instance, GetUserDefaultUILanguage()), resolver_(resolverName), options_(optionsName) {
    InitializeCriticalSection(&lock_);
}

AdcDevice::~AdcDevice() {
    destroyKeptWorkers(*this);
    if (PswHandle h = takeSelection()) options_.unInit(h);
    options_.unload();
    resolver_.unload();
    DeleteCriticalSection(&lock_);
}

PswHandle AdcDevice::takeSelection() {
    EnterCriticalSection(&lock_);
    PswHandle h = selection_;
    selection_ = nullptr;
    LeaveCriticalSection(&lock_);
    return h;
}

void AdcDevice::storeSelection(PswHandle handle, LONG selectedProtocol, const char* selectedAddress) {
    EnterCriticalSection(&lock_);
    PswHandle earlier = selection_;
    selection_ = handle;
    protocol = selectedProtocol;
    copyText(address, selectedAddress, kMaxAddress);
    LeaveCriticalSection(&lock_);
    if (earlier) options_.unInit(earlier);
}

bool AdcDevice::hasSelection() {
    EnterCriticalSection(&lock_);
    const bool has = selection_ != nullptr;
    LeaveCriticalSection(&lock_);
    return has;
}

void AdcDevice::error(HWND owner, UINT id) {
    resources_.errorBox(owner, id);
    switch (id) {
    case kMsgInternal: lastError = kAdcFailed; break;
    case kMsgNoMemory: lastError = kAdcNoMemory; break;
    case kMsgNoNetwork:
    case kMsgNoNetworkStatus: lastError = kAdcNoTransport; break;
    default: break;
    }
}

LONG AdcDevice::setAttribute(const char* name, const void* value) {
    if (!name || !value) return kAdcBadArgument;
    if (std::strcmp(name, kLangId) == 0) {
        resources_.setLanguage(*static_cast<const WORD*>(value));
    } else if (std::strcmp(name, kUiTimeout) == 0) {
        uiTimeoutMs = seconds(value);
    } else if (std::strcmp(name, kFindTimeout) == 0) {
        findTimeoutMs = seconds(value);
    } else if (std::strcmp(name, kFindRetries) == 0) {
        findRetries = *static_cast<const LONG*>(value);
    } else if (std::strcmp(name, kRetrTimeout) == 0) {
        readTimeoutMs = seconds(value);
    } else if (std::strcmp(name, kRetrRetries) == 0) {
        readRetries = *static_cast<const LONG*>(value);
    } else if (std::strcmp(name, kMode) == 0) {
        mode = *static_cast<const WORD*>(value);
    } else if (std::strcmp(name, kTryAddress) == 0) {
        copyText(tryAddress, static_cast<const char*>(value), kMaxAddress);
    } else if (std::strcmp(name, kCommunityName) == 0) {
        // A cut community would be another credential: a longer one is refused.
        const char* text = static_cast<const char*>(value);
        if (strnlen(text, kMaxCommunity + 1) > size_t(kMaxCommunity)) return kAdcBadArgument;
        copyText(community, text, kMaxCommunity);
        communitySet = 1;
    } else {
        return kAdcUnknown;
    }
    return kAdcOk;
}

template <class T, class F> LONG AdcDevice::readNumber(const char* name, T* value, F read) {
    if (!name || !value) return kAdcBadArgument;
    // Held over the read (devoptions answers it from what it read before) so that a kept
    // worker starting late cannot release the handle under it.
    EnterCriticalSection(&lock_);
    const LONG result = selection_ ? resultFromPsw(read(selection_)) : kAdcNoSelection;
    LeaveCriticalSection(&lock_);
    return result;
}

LONG AdcDevice::getBoolean(const char* name, WORD index, SHORT* value) {
    return readNumber(name, value, [&](PswHandle h) { return options_.getBoolean(h, name, SHORT(index), value); });
}
LONG AdcDevice::getInteger(const char* name, WORD index, LONG* value) {
    return readNumber(name, value, [&](PswHandle h) { return options_.getInteger(h, name, SHORT(index), value); });
}
LONG AdcDevice::getUInteger(const char* name, WORD index, DWORD* value) {
    return readNumber(name, value, [&](PswHandle h) { return options_.getUInteger(h, name, SHORT(index), value); });
}

LONG AdcDevice::getString(const char* name, WORD index, char* text) {
    if (!name || !text) return kAdcBadArgument;
    if (!hasSelection()) return kAdcNoSelection;
    if (std::strcmp(name, kNetworkAddress) == 0) {
        copyText(text, address, kMaxText);
        return kAdcOk;
    }
    if (std::strcmp(name, kCommunityName) == 0) {
        copyText(text, community, kMaxText);
        return kAdcOk;
    }
    return readNumber(name, text, [&](PswHandle h) {
        const char* option = name;
        if (std::strcmp(name, kHostName) == 0) {
            option = protocol == kProtocolTcpIp ? "SysName" : "NetWareSAPUnitName";
            index = 0;
        }
        return options_.getString(h, option, SHORT(index), text);
    });
}

LONG AdcDevice::select(HWND parent, const char* portName, const char* model, const char* oid) {
    if (!model || !oid) return kAdcBadArgument;
    copyText(port, portName, kMaxText);
    copyText(modelName, model, kMaxText);
    copyText(modelOid, oid, kMaxText);
    if ((mode != 1 && mode != 2) || !options_.load()) {
        error(parent, kMsgInternal);
        return kAdcFailed;
    }
    return runSelection(*this, parent);
}

}  // namespace adc
