// The selection of TZZADC_SelectDevice: the silent selection from the printer's port.
#include "adc_select.h"

namespace adc {

namespace {

constexpr LONG kTransportTcpIp = 1;
constexpr LONG kTransportIpx = 2;

}  // namespace

LONG runSelection(AdcDevice& device, HWND parent) {
    if (device.mode == 1) {
        if (!device.options().transportAvailable(kTransportTcpIp) &&
            !device.options().transportAvailable(kTransportIpx)) {
            device.error(parent, kMsgNoNetwork);
            return kAdcNoTransport;
        }
    } else if (!device.options().transportAvailable(kTransportTcpIp)) {
        device.error(parent, kMsgNoNetworkStatus);
        return kAdcNoTransport;
    }
    // The reads under their progress dialogs and the wizard are not built yet: nothing selected.
    return device.lastError;
}

void destroyKeptWorkers(AdcDevice&) {}

}  // namespace adc
