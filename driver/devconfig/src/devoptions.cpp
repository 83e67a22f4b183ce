// devoptions' 33 exports over a PswHandle. No exception leaves an export: an allocation that
// fails inside answers -3.
#include "devoptions.h"

#include "device_model.h"
#include "psw_address.h"
#include "psw_device_info.h"
#include "psw_find.h"
#include "psw_option.h"

#include <cstring>
#include <new>

struct PswHandleData {
    CPSWHalvoCorOption* device = nullptr;
    psw::CPSWFindDevice* find = nullptr;
    char searchCommunity[256] = {};
    char optionCommunity[256] = {};
    psw::CPSWDeviceInfo* info = nullptr;
};

namespace {

const char kBroadcast[] = "255.255.255.255";

template <class F> LONG guarded(F&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return PSW_NO_MEMORY;
    } catch (...) {
        return PSW_BAD_ARGUMENT;
    }
}

void dropDevice(PswHandle h) {
    if (h->device) h->device->destroy();
    h->device = nullptr;
    delete h->info;
    h->info = nullptr;
}

// The shared front of the information functions.
template <class F> LONG withInfo(PswHandle h, const void* out, F&& body) {
    if (!h || !out) return PSW_BAD_ARGUMENT;
    if (!h->info) return PSW_NO_DEVICE;
    return guarded([&] { return LONG(body(*h->info)); });
}

template <class Record> LONG counted(PswHandle h, LONG* count, NSondResult::ECode (psw::CPSWDeviceInfo::*read)(),
                                     std::vector<Record> psw::CPSWDeviceInfo::*list) {
    return withInfo(h, count, [&](psw::CPSWDeviceInfo& info) {
        const NSondResult::ECode code = (info.*read)();
        if (code == NSondResult::eOk) *count = LONG((info.*list).size());
        return code;
    });
}

template <class Record> LONG record(PswHandle h, LONG index, Record* out, std::vector<Record> psw::CPSWDeviceInfo::*list) {
    return withInfo(h, out, [&](psw::CPSWDeviceInfo& info) {
        const auto& v = info.*list;
        if (index < 0 || size_t(index) >= v.size()) return LONG(PSW_OUT_OF_RANGE);
        *out = v[size_t(index)];
        return LONG(PSW_OK);
    });
}

template <class T> LONG option(PswHandle h, const char* name, SHORT index, T* value) {
    if (!h || !value) return PSW_BAD_ARGUMENT;
    if (!h->device) return PSW_NO_DEVICE;
    return guarded([&] { return LONG(h->device->get_option(name, value, index)); });
}

}  // namespace

PSWAPI LONG PSWInit(PswHandle* handle) {
    if (!handle) return PSW_BAD_ARGUMENT;
    *handle = nullptr;
    auto* h = new (std::nothrow) PswHandleData;
    // A handle that cannot be made is a failure like the search object's.
    if (!h) return PSW_NO_MEMORY;
    h->find = new (std::nothrow) psw::CPSWFindDevice;
    if (!h->find) {
        delete h;
        return PSW_NO_MEMORY;
    }
    *handle = h;
    return PSW_OK;
}

PSWAPI void PSWUnInit(PswHandle handle) {
    if (!handle) return;
    dropDevice(handle);
    delete handle->find;
    delete handle;
}

PSWAPI LONG PSWCommandString(PswHandle handle, const char* command, const char* text) {
    if (!handle || !command || !text) return PSW_BAD_ARGUMENT;
    if (!std::strcmp(command, "CmdSetCommunityGetOption"))
        psw::copyText(handle->optionCommunity, sizeof handle->optionCommunity, text);
    else if (!std::strcmp(command, "CmdSetCommunityFind"))
        psw::copyText(handle->searchCommunity, sizeof handle->searchCommunity, text);
    else
        return PSW_UNRECOGNISED;
    return PSW_OK;
}

PSWAPI LONG PSWCommandInteger(PswHandle handle, const char* command, const LONG* value) {
    if (!handle || !command || !value) return PSW_BAD_ARGUMENT;
    return PSW_UNRECOGNISED;
}

PSWAPI LONG PSWFindDeviceSNMP(PswHandle handle, const char* address, LONG protocol, DWORD timeout, DWORD retries,
                              LONG* count) {
    if (!handle || !count) return PSW_BAD_ARGUMENT;
    if (!address) protocol = PSW_PROTOCOL_TCPIP, address = kBroadcast;
    if (protocol != PSW_PROTOCOL_TCPIP && protocol != PSW_PROTOCOL_IPX) return PSW_UNRECOGNISED;
    if (psw::addressKind(address) != protocol) return PSW_BAD_ARGUMENT;
    return guarded([&] {
        if (handle->searchCommunity[0]) handle->find->setCommunity(handle->searchCommunity);
        return LONG(handle->find->search(address, protocol, timeout, retries, *count));
    });
}

PSWAPI LONG PSWFindAddFilter(PswHandle handle, const char* prefix) {
    if (!handle || !prefix) return PSW_BAD_ARGUMENT;
    return handle->find->addFilter(prefix);
}

PSWAPI LONG PSWFindClearFilter(PswHandle handle) {
    if (!handle) return PSW_BAD_ARGUMENT;
    handle->find->clearFilters();
    return PSW_OK;
}

PSWAPI LONG PSWFindResetPosition(PswHandle handle) {
    if (!handle) return PSW_BAD_ARGUMENT;
    handle->find->resetPosition();
    return PSW_OK;
}

PSWAPI SHORT PSWGetDeviceNext(PswHandle handle, char* address, char* modelName, BYTE* flag, char* sysObjectID) {
    if (!handle || !address || !modelName || !flag || !sysObjectID) return 0;
    const psw::FoundDevice* d = handle->find->next();
    if (!d) return 0;
    std::memcpy(address, d->address, sizeof d->address);
    std::memcpy(modelName, d->modelName, sizeof d->modelName);
    std::memcpy(sysObjectID, d->sysObjectID, sizeof d->sysObjectID);
    *flag = 0;
    return 1;
}

PSWAPI LONG PSWInitDevice(PswHandle handle, const char* address, LONG protocol, DWORD timeout, DWORD retries) {
    if (!handle || !address) return PSW_BAD_ARGUMENT;
    const LONG kind = psw::addressKind(address);
    if (kind == 0 || kind != protocol) return PSW_BAD_ARGUMENT;
    return guarded([&] {
        dropDevice(handle);
        handle->device = new (std::nothrow) CPSWHalvoCorOption;
        if (!handle->device) return LONG(PSW_NO_MEMORY);
        if (handle->optionCommunity[0]) handle->device->SetCommunityStr(handle->optionCommunity);
        const auto p = ISondNetworkAddress::EProtocol(protocol);
        if (const NSondResult::ECode code = handle->device->Init(p, address, timeout, retries, 0)) return LONG(code);
        handle->info = new (std::nothrow) psw::CPSWDeviceInfo;
        if (!handle->info) return LONG(PSW_NO_MEMORY);
        if (handle->optionCommunity[0]) handle->info->SetCommunityStr(handle->optionCommunity);
        return LONG(handle->info->Init(p, address, timeout, retries, 0));
    });
}

PSWAPI SHORT PSWIsSupportedOID(PswHandle handle, const char* prefix) {
    if (!handle) return PSW_BAD_ARGUMENT;
    if (!handle->device) return 0;
    if (!prefix || !prefix[0]) return 1;
    return handle->device->is_supported_OID(prefix) ? 1 : 0;
}

PSWAPI LONG PSWRefreshOptions(PswHandle handle) {
    if (!handle) return PSW_BAD_ARGUMENT;
    if (!handle->device) return PSW_NO_DEVICE;
    return guarded([&] { return LONG(handle->device->refresh_options()); });
}

PSWAPI LONG PSWGetOptionValueBoolean(PswHandle handle, const char* name, SHORT index, SHORT* value) {
    if (!value) return PSW_BAD_ARGUMENT;
    bool b = false;
    const LONG code = option(handle, name, index, &b);
    if (code == PSW_OK) *value = b ? 1 : 0;
    return code;
}

PSWAPI LONG PSWGetOptionValueInteger(PswHandle handle, const char* name, SHORT index, LONG* value) {
    return option(handle, name, index, value);
}

PSWAPI LONG PSWGetOptionValueUInteger(PswHandle handle, const char* name, SHORT index, DWORD* value) {
    return option(handle, name, index, value);
}

PSWAPI LONG PSWGetOptionValueString(PswHandle handle, const char* name, SHORT index, char* text) {
    if (!text) return PSW_BAD_ARGUMENT;
    const char* value = nullptr;
    const LONG code = option(handle, name, index, &value);
    if (code == PSW_OK) psw::copyText(text, 256, value);
    return code;
}

PSWAPI SHORT PSWTransportAvailable(LONG protocol) {
    NSondNetAddress::EProtocol p;
    if (protocol == PSW_PROTOCOL_TCPIP) p = NSondNetAddress::eTcpIp;
    else if (protocol == PSW_PROTOCOL_IPX) p = NSondNetAddress::eIpx;
    else return 0;
    psw::SondOwner<ISondDataGramSocket> socket;
    return sond_create_data_gram_socket(p, socket.out()) == NSondResult::eOk && socket ? 1 : 0;
}

PSWAPI LONG PSWGetNumberOfStorageInfo(PswHandle h, LONG* count) {
    return counted(h, count, &psw::CPSWDeviceInfo::readStorage, &psw::CPSWDeviceInfo::storage);
}
PSWAPI LONG PSWGetNumberOfDeviceInfo(PswHandle h, LONG* count) {
    return counted(h, count, &psw::CPSWDeviceInfo::readDevices, &psw::CPSWDeviceInfo::devices);
}
PSWAPI LONG PSWGetNumberOfInputTrayInfo(PswHandle h, LONG* count) {
    return counted(h, count, &psw::CPSWDeviceInfo::readInputTrays, &psw::CPSWDeviceInfo::inputTrays);
}
PSWAPI LONG PSWGetNumberOfOutputTrayInfo(PswHandle h, LONG* count) {
    return counted(h, count, &psw::CPSWDeviceInfo::readOutputTrays, &psw::CPSWDeviceInfo::outputTrays);
}
PSWAPI LONG PSWGetNumberOfTonerInfo(PswHandle h, LONG* count) {
    return counted(h, count, &psw::CPSWDeviceInfo::readSupplies, &psw::CPSWDeviceInfo::supplies);
}
PSWAPI LONG PSWGetNumberOfAlertInfo(PswHandle h, LONG* count) {
    return counted(h, count, &psw::CPSWDeviceInfo::readAlerts, &psw::CPSWDeviceInfo::alerts);
}
PSWAPI LONG PSWGetNumberOfJobInfo(PswHandle h, LONG selection, LONG* count) {
    if (selection < 0 || selection > 2) return PSW_BAD_ARGUMENT;
    return withInfo(h, count, [&](psw::CPSWDeviceInfo& info) {
        const NSondResult::ECode code = info.readJobs(selection);
        if (code == NSondResult::eOk) *count = LONG(info.jobs.size());
        return code;
    });
}

PSWAPI LONG PSWGetStorageInfo(PswHandle h, LONG i, PswStorageInfo* r) { return record(h, i, r, &psw::CPSWDeviceInfo::storage); }
PSWAPI LONG PSWGetDeviceInfo(PswHandle h, LONG i, PswDeviceInfo* r) { return record(h, i, r, &psw::CPSWDeviceInfo::devices); }
PSWAPI LONG PSWGetInputTrayInfo(PswHandle h, LONG i, PswInputTrayInfo* r) {
    return record(h, i, r, &psw::CPSWDeviceInfo::inputTrays);
}
PSWAPI LONG PSWGetOutputTrayInfo(PswHandle h, LONG i, PswOutputTrayInfo* r) {
    return record(h, i, r, &psw::CPSWDeviceInfo::outputTrays);
}
PSWAPI LONG PSWGetTonerInfo(PswHandle h, LONG i, PswTonerInfo* r) { return record(h, i, r, &psw::CPSWDeviceInfo::supplies); }
PSWAPI LONG PSWGetAlertInfo(PswHandle h, LONG i, PswAlertInfo* r) { return record(h, i, r, &psw::CPSWDeviceInfo::alerts); }
PSWAPI LONG PSWGetJobInfo(PswHandle h, LONG i, PswJobInfo* r) { return record(h, i, r, &psw::CPSWDeviceInfo::jobs); }

PSWAPI LONG PSWGetPrinterInfo(PswHandle h, BYTE* info) {
    return withInfo(h, info, [&](psw::CPSWDeviceInfo& reader) { return reader.readPrinter(info); });
}

PSWAPI LONG PSWGetCharSet(PswHandle h, LONG selection, LONG* number) {
    if (selection < 0 || selection > 1) return PSW_BAD_ARGUMENT;
    return withInfo(h, number, [&](psw::CPSWDeviceInfo& info) { return info.readCharacterSet(selection, *number); });
}
