// The selection of TZZADC_SelectDevice: first silently from the printer's port (and in mode 2
// from the try address), each read under its progress dialog.
#include "adc_select.h"

#include "adc_wizard.h"
#include "adc_worker.h"

#include <cstring>

namespace adc {

namespace {

constexpr LONG kTransportTcpIp = 1;
constexpr LONG kTransportIpx = 2;

// Tells whether the silent selection selected the printer; `result` is the interface's answer
// when it is final without the wizard.
enum class Silent { Selected, Final, Wizard };

Silent selectForOptions(AdcDevice& device, HWND parent, LONG& result) {
    LONG protocol = kProtocolTcpIp;
    if (device.options().transportAvailable(kTransportTcpIp)) {
        protocol = kProtocolTcpIp;
    } else if (device.options().transportAvailable(kTransportIpx)) {
        protocol = kProtocolIpx;
    } else {
        device.error(parent, kMsgNoNetwork);
        result = kAdcNoTransport;
        return Silent::Final;
    }
    char address[kResolverAnswerBytes];
    if (!device.resolver().addressFromPort(device.port, address, &protocol)) return Silent::Wizard;
    return readUnderDialog(device, nullptr, address, protocol, kNoFailureMessage) ? Silent::Selected : Silent::Wizard;
}

bool threeDots(const char* text) {
    int dots = 0;
    for (; *text; ++text) dots += *text == '.';
    return dots == 3;
}

Silent selectForAddress(AdcDevice& device, HWND parent, LONG& result) {
    if (!device.options().transportAvailable(kTransportTcpIp)) {
        device.error(parent, kMsgNoNetworkStatus);
        result = kAdcNoTransport;
        return Silent::Final;
    }
    char address[kResolverAnswerBytes];
    if (device.resolver().ipAddressFromPort(device.port, address) &&
        readUnderDialog(device, nullptr, address, kProtocolTcpIp, kNoFailureMessage))
        return Silent::Selected;
    if (threeDots(device.tryAddress) &&
        readUnderDialog(device, nullptr, device.tryAddress, kProtocolTcpIp, kNoFailureMessage))
        return Silent::Selected;
    return Silent::Wizard;
}

}  // namespace

LONG runSelection(AdcDevice& device, HWND parent) {
    LONG result = kAdcOk;
    const Silent silent =
        device.mode == 1 ? selectForOptions(device, parent, result) : selectForAddress(device, parent, result);
    if (silent == Silent::Selected) return kAdcOk;
    if (silent == Silent::Final) return result;
    // Finished or cancelled, the wizard's end is no selection: the value readers tell that.
    AdcWizard* wizard = heapNew<AdcWizard>(device, parent);
    if (!wizard) {
        device.error(parent, kMsgNoMemory);
        return device.lastError;
    }
    const bool ran = wizard->run();
    heapDelete(wizard);
    return ran ? kAdcOk : device.lastError;
}

}  // namespace adc
